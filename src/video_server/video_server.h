#pragma once
#include <cstdint>

namespace pacewise {

// Starts the local video server on 127.0.0.1 (a port the system picks) with its accept
// thread. Called once, from setup_app; a socket that cannot be opened is fatal.
void start_video_server();

// 0 until the server listens, then its port for the rest of the process.
std::uint16_t video_stream_port();

}  // namespace pacewise
