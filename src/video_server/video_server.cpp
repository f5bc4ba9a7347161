#include "video_server/video_server.h"

#include <atomic>

namespace pacewise {

namespace {
std::atomic<std::uint16_t> g_port{0};
}

// Placeholder until the server lands: it keeps the start-up order observable.
void start_video_server() {}

std::uint16_t video_stream_port() { return g_port.load(std::memory_order_acquire); }

}  // namespace pacewise
