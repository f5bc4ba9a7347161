#pragma once
// A value or one human-readable error text: every fallible step of the program answers one
// of the two. Result<void> is the form for steps that have nothing to answer but success.
#include <string>
#include <utility>
#include <variant>

namespace pacewise {

struct ErrorText {
  std::string text;
};

template <typename T>
class Result {
 public:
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

template <>
class Result<void> {
 public:
  Result() = default;
  Result(ErrorText error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }

  const std::string& error() const { return error_.text; }
  ErrorText take_error() && { return std::move(error_); }

 private:
  ErrorText error_;
  bool failed_ = false;
};

}  // namespace pacewise
