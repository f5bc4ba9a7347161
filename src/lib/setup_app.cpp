#include "lib/setup_app.h"

#include "video_server/video_server.h"

namespace pacewise {

void setup_app() {
  start_video_server();
}

}  // namespace pacewise
