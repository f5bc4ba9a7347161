#pragma once
// Owners for GLib's reference-counted objects and allocated texts, so that every path out of
// a GTK or WebKit call drops what it holds.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace pacewise::platform {

// Holds one reference to a GObject (or a subclass) and drops it when it goes.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" answer).
  explicit GObjectPtr(T* object) noexcept : object_(object) {}
  ~GObjectPtr() { reset(); }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(other.release()) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;

  // Adds a reference of its own to an object borrowed from elsewhere ("transfer none").
  static GObjectPtr share(T* object) {
    if (object) g_object_ref(object);
    return GObjectPtr(object);
  }

  T* get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  T* release() noexcept { return std::exchange(object_, nullptr); }
  void reset(T* object = nullptr) noexcept {
    if (object_) g_object_unref(object_);
    object_ = object;
  }

 private:
  T* object_ = nullptr;
};

// A text (or any block) GLib allocated for the caller, freed with g_free.
struct GFreeDeleter {
  void operator()(void* block) const noexcept { g_free(block); }
};
using GlibText = std::unique_ptr<char, GFreeDeleter>;

// A GError the caller owns.
struct GErrorDeleter {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

}  // namespace pacewise::platform
