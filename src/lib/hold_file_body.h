#pragma once
#include "common/command_call.h"

namespace pacewise {

// `hold_file_body {filePath, head?, tail?}`: holds the file as an upload body, framed by the
// texts before and after it, and answers {handle, fileSize}; the page sends it by its handle
// (a ".vbo" of any length never passes through the page) and releases it with
// `release_parsed_record`. A file that is missing or not a regular file answers
// "File not found: {filePath}".
void hold_file_body_command(CommandCall call);

}  // namespace pacewise
