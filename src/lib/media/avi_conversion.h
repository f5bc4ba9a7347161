#pragma once
#include "lib/command_call.h"

namespace pacewise {

// Body of the `convert_avi_to_mp4` command; runs on a runtime worker and answers the call
// itself with the MP4 path as a JSON string, or with the conversion's error text.
void convert_avi_to_mp4_command(CommandCall call);

}  // namespace pacewise
