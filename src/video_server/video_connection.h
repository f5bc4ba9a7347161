#pragma once
// Serving the one request of one client connection.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "video_server/byte_range.h"
#include "video_server/request_head.h"

namespace pacewise {

using VideoLogSink = std::function<void(std::string_view line)>;

struct VideoConnectionContext {
  std::uint16_t port = 0;  // the Host a request must name
  RequestLimits limits;
  std::chrono::milliseconds write_timeout{5000};
  std::uint64_t open_range_cap = kOpenRangeCap;
  VideoLogSink log;
};

// Reads the request, answers it and closes `fd` in every case. Fails with the error that
// ended the request early (nothing more was sent then).
Result<void> handle_video_connection(int fd, const VideoConnectionContext& context);

// Closes a client connection without destroying an answer that the client has not read.
void close_connection(int fd);

// True when a Host value names this server on the loopback address: a page that reaches
// the port under another name (DNS rebinding) is refused.
bool is_allowed_host(std::string_view host, std::uint16_t port);

// Copies `count` bytes of the file from `offset` to the connection through one 64 KiB
// buffer. A failed write ends the copy quietly (the client went away); a read error is
// answered. Answers how many bytes were missing when the file ended early.
Result<std::uint64_t> copy_range_to_stream(int file_fd, int socket_fd, std::uint64_t offset,
                                           std::uint64_t count);

}  // namespace pacewise
