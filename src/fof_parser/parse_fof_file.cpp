#include "fof_parser/parse_fof_file.h"

namespace pacewise::fof {

void parse_fof_file_command(CommandCall call) {
  auto file_path = take_text_argument(call, "filePath");
  if (!file_path) return;
  call.reply.reject("Logger-file import is not available yet");
}

}  // namespace pacewise::fof
