#pragma once
// What every connection of one server shares: the port a request must name, the limits, the
// time-outs and where the log lines go.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/picked_names.h"
#include "video_server/rate_limited_log.h"
#include "video_server/request_head.h"

namespace pacewise {

using VideoLogSink = std::function<void(std::string_view line)>;

struct VideoConnectionContext {
  std::uint16_t port = 0;  // the Host a request must name
  RequestLimits limits;
  // A client that takes nothing of the answer for this long is let go.
  std::chrono::milliseconds write_timeout{5000};
  std::uint64_t open_range_cap = 0;  // 0: open ranges to the end of the file
  VideoLogSink log;
  // Refusal lines go here when set (at a bounded rate), else to `log`.
  std::shared_ptr<RateLimitedLog> refusals;
  // The user's picks: a picked video whose name is not UTF-8 is asked for by its display name.
  std::shared_ptr<const PickedNames> picked_names;

  void write_log(const std::string& line) const {
    if (log) log("[video-server] " + line);
  }
  void write_refusal(const std::string& line) const {
    if (refusals)
      refusals->write("[video-server] " + line);
    else
      write_log(line);
  }
};

// True when a Host value names this server on the loopback address: a page that reaches
// the port under another name (DNS rebinding) is refused.
bool is_allowed_host(std::string_view host, std::uint16_t port);

}  // namespace pacewise
