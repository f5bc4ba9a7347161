#pragma once
// Writes to a client socket. They never raise SIGPIPE: a client that goes away only makes
// the write fail.
#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.h"

namespace pacewise {

// Writes all of `data`; fails with the error text when the connection fails or the socket's
// write time-out passes. `more` says a body follows at once (the head and the first chunk
// then leave in one segment although send coalescing is off).
Result<void> send_all(int fd, const void* data, std::size_t size, bool more = false);
inline Result<void> send_all(int fd, std::string_view text, bool more = false) {
  return send_all(fd, text.data(), text.size(), more);
}

// "HTTP/1.1 {code} {reason}" with a plain-text body that is the reason itself.
Result<void> send_plain_response(int fd, int code, std::string_view reason);

// The head of a plain-text answer, shared by the blocking and the refusing writers.
std::string plain_response_head(int code, std::string_view reason);

// The system's text for an errno value.
std::string system_error_text(int error_number);

}  // namespace pacewise
