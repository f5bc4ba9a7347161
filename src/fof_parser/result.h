/*
 * Holds either a T or an ErrorText in one variant. Callers test ok() or the bool first, as reading
 * the side that is not held throws std::bad_variant_access.
 */
#pragma once
// A value or one human-readable error text: every step of an import answers one of the two.
#include <string>
#include <utility>
#include <variant>

namespace pacewise::fof {

// A type of its own, so that a Result<std::string> can tell an error from a value.
struct ErrorText {
  std::string text;
};

template <typename T>
class Result {
 public:
  // Both constructors are implicit, so a step can return either one directly.
  Result(T value) : state_(std::move(value)) {}
  Result(ErrorText error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const T& value() const& { return std::get<0>(state_); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const { return std::get<1>(state_).text; }
  ErrorText take_error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, ErrorText> state_;
};

}  // namespace pacewise::fof
