#pragma once
// The server's connections, shared out among a few threads. Each runs an epoll loop that
// accepts from the one listening socket, reads request heads as they arrive, sends answers
// with sendfile and lets connections go at their deadlines: no thread ever waits on one
// client, so a thousand slow ones cost memory, not threads.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>

#include "platform/unique_fd.h"
#include "video_server/video_connection.h"

namespace pacewise {

struct VideoServerShared {
  VideoConnectionContext context;
  std::size_t max_connections = 1024;
  platform::UniqueFd listener;  // non-blocking
  std::atomic<std::size_t> open_connections{0};

  // After an accept error (out of descriptors, say) every loop leaves the listener alone
  // until `resume_accepts_at`, and the pause doubles while the errors go on: retrying at
  // once would spin.
  std::mutex accept_mutex;
  std::chrono::steady_clock::time_point resume_accepts_at{};
  std::chrono::milliseconds accept_pause{5};
  std::atomic<bool> accept_failing{false};
};

// Serves until the process ends; `epoll` is this loop's own instance.
[[noreturn]] void run_connection_loop(std::shared_ptr<VideoServerShared> shared, platform::UniqueFd epoll);

}  // namespace pacewise
