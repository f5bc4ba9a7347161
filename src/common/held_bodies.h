#pragma once
// Request bodies the program keeps on the native side for the page, under a handle: a parsed
// logger record of hundreds of megabytes is never carried through the page, the page names it
// by its handle and the HTTP client streams it from here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace pacewise {

// Reads a body from its start, in pieces of any size.
class BodyReader {
 public:
  virtual ~BodyReader() = default;
  // Fills up to `capacity` bytes of `out`; 0 only at the end.
  virtual std::size_t read(char* out, std::size_t capacity) = 0;
};

class HeldBody {
 public:
  virtual ~HeldBody() = default;
  virtual std::uint64_t size() const = 0;
  virtual const char* content_type() const = 0;
  // A reader from the first byte; a body may be read any number of times (a re-sent request).
  virtual std::unique_ptr<BodyReader> open() const = 0;
  // False while the body is still being made; size() and open() wait for it.
  virtual bool ready() const { return true; }
};

class HeldBodies {
 public:
  static HeldBodies& instance();

  // Keeps `body` and answers its handle (never 0). The page has one upload form, so a new
  // body takes the place of every earlier one: a page that went away without releasing its
  // record leaves at most one behind.
  std::uint64_t hold(std::shared_ptr<const HeldBody> body);
  // Null for a handle that was released or never given. A transfer that already holds the body
  // keeps it alive past its release.
  std::shared_ptr<const HeldBody> find(std::uint64_t handle) const;
  // False when the handle names nothing.
  bool release(std::uint64_t handle);

 private:
  mutable std::mutex mutex_;
  std::uint64_t next_ = 1;
  std::unordered_map<std::uint64_t, std::shared_ptr<const HeldBody>> bodies_;
};

}  // namespace pacewise
