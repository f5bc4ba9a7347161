/*
 * Sends bytes to a client socket, carrying on after partial writes until everything is out or an
 * error ends it. A plain answer goes out as two such sends, head then reason, and stops if the
 * first fails.
 */
#include "video_server/socket_io.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace pacewise {

std::string system_error_text(int error_number) {
  return std::strerror(error_number);
}

Result<void> send_all(int fd, const void* data, std::size_t size, bool more) {
  const char* p = static_cast<const char*>(data);
  int flags = MSG_NOSIGNAL | (more ? MSG_MORE : 0);
  while (size > 0) {
    ssize_t n = ::send(fd, p, size, flags);
    if (n < 0) {
      // A signal came before any byte was taken, so the same bytes are tried again.
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return ErrorText{"write timed out"};
      return ErrorText{system_error_text(errno)};
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

std::string plain_response_head(int code, std::string_view reason) {
  std::string head = "HTTP/1.1 " + std::to_string(code) + " ";
  head.append(reason);
  head += "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reason.size()) +
          "\r\nConnection: close\r\n\r\n";
  return head;
}

Result<void> send_plain_response(int fd, int code, std::string_view reason) {
  // The head is marked as having more to follow, and the reason's send, without that mark, lets
  // both go.
  if (auto sent = send_all(fd, plain_response_head(code, reason), true); !sent) return sent;
  return send_all(fd, reason);
}

}  // namespace pacewise
