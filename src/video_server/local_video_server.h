#pragma once
// The loopback video server as an object of its own, so tests can start one with their own
// limits and log sink. The process-wide start_video_server uses it with the defaults.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "video_server/byte_range.h"
#include "video_server/video_connection.h"

namespace pacewise {

struct VideoServerOptions {
  // Far above the handful a media element opens, so that many idle or trickling connections
  // of one process leave room; the head deadline shortens past three quarters of it.
  std::size_t max_connections = 1024;
  std::size_t refusal_lines_per_second = 20;
  RequestLimits limits;
  std::chrono::milliseconds write_timeout{5000};
  // Largest answer to an open-ended range ("N-"); 0, as the program ships, serves up to the
  // end of the file (kOpenRangeCap is the option of a shortened answer).
  std::uint64_t open_range_cap = 0;
  VideoLogSink log;  // empty: standard error
  // Called with the port once it is bound, before the server's threads start.
  std::function<void(std::uint16_t port)> on_listening;
  std::shared_ptr<const PickedNames> picked_names;  // null: paths are taken as they come
};

// Binds 127.0.0.1 on a port the system picks, writes the "listening" line and starts the
// server's few detached threads, which serve until the process ends. Ignores SIGPIPE for the whole
// process: sendfile to a closed connection would raise it otherwise. Answers the port; throws
// std::system_error ("bind video stream server", ...) when the socket cannot be opened.
std::uint16_t launch_video_server(VideoServerOptions options = {});

// One line to standard error in a single write, so lines of parallel threads never mix.
void write_stderr_line(std::string_view line);

}  // namespace pacewise
