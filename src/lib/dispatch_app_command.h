#pragma once
#include "common/command_call.h"

namespace pacewise {

// The program's command handler, reading the table of its commands (kAppCommands in the .cpp:
// name, path rule, handler; adding a command is one row). Answers is_fof_supported,
// get_video_stream_port, cancel_fof_import and release_parsed_record at once, starts
// parse_fof_file and convert_avi_to_mp4 as runtime tasks that answer for themselves, and returns
// false, leaving the call unanswered, for any other name (the shell rejects it as not found).
// Runs on the main thread and never blocks.
bool dispatch_app_command(CommandCall call);

}  // namespace pacewise
