#pragma once
#include <cstdint>
#include <memory>

#include "common/picked_names.h"

namespace pacewise {

// Starts the local video server on 127.0.0.1 (a port the system picks) with its accept
// thread. Called once, from setup_app; a socket that cannot be opened is fatal. `picked_names`
// finds picked videos whose names are not UTF-8 from the names the page was shown.
void start_video_server(std::shared_ptr<const PickedNames> picked_names = nullptr);

// 0 until the server listens, then its port for the rest of the process.
std::uint16_t video_stream_port();

}  // namespace pacewise
