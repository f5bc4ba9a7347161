#pragma once
// No exception may leave a C export: each body runs through Guarded, which answers the
// export's error value instead.
#include <utility>

template <typename Result, typename Body>
Result Guarded(Result onException, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return onException;
  }
}
