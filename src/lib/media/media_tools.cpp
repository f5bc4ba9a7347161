/*
 * Supplies the defaults for real use: the actual lookup of ffmpeg, and a log that appends the line
 * feed first, so text and line end go out together.
 */
#include "lib/media/media_tools.h"

#include <unistd.h>

#include "lib/media/ffmpeg_locator.h"

namespace pacewise {

MediaTools default_media_tools() {
  MediaTools tools;
  tools.find_ffmpeg = [] { return find_ffmpeg(); };
  tools.log = [](std::string_view line) {
    std::string text(line);
    text.push_back('\n');
    (void)!::write(STDERR_FILENO, text.data(), text.size());  // one write: lines never mix
  };
  return tools;
}

}  // namespace pacewise
