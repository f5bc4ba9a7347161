/*
 * Starts the local video server with the picked names it receives.
 */
#include "lib/setup_app.h"

#include "video_server/video_server.h"

namespace pacewise {

void setup_app(std::shared_ptr<const PickedNames> picked_names) {
  start_video_server(std::move(picked_names));
}

}  // namespace pacewise
