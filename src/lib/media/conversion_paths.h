#pragma once
// The files a conversion of one AVI involves, and the text helpers of its answers.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pacewise {

struct ConversionPaths {
  std::string mp4;        // the AVI path with its extension replaced by "mp4"
  std::string temporary;  // ... replaced by "mp4.tmp": ffmpeg writes here, then it is renamed
};

// The extension is what follows the last "." of the last path component, in any case;
// a path without one gets the new extension added.
ConversionPaths conversion_paths_for(std::string_view avi_path);

// The last `count` lines of a tool's output (line feeds split, a carriage return before
// one dropped, no empty line after a final line feed), joined by line feeds, as UTF-8.
std::string last_output_lines(std::string_view output, std::size_t count);

}  // namespace pacewise
