#include "lib/media/avi_conversion.h"

namespace pacewise {

void convert_avi_to_mp4_command(CommandCall call) {
  auto avi_path = take_text_argument(call, "aviPath");
  if (!avi_path) return;
  call.reply.reject("AVI conversion is not available yet");
}

}  // namespace pacewise
