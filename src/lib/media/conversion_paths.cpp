/*
 * Derives the output names of a conversion from the AVI path as plain text, without touching the
 * disk, and cuts a tool's output down to its last lines for an error message.
 */
#include "lib/media/conversion_paths.h"

#include "common/utf8_text.h"

namespace pacewise {

namespace {

std::string with_extension(std::string_view path, std::string_view extension) {
#ifdef _WIN32
  auto slash = path.find_last_of("/\\");
#else
  auto slash = path.rfind('/');
#endif
  std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  auto dot = path.rfind('.');
  // A dot before the name belongs to a folder: in /a.b/lap the last dot is at 2 and the name
  // starts at 5, so the whole path is kept and becomes /a.b/lap.mp4.
  std::string out(dot == std::string_view::npos || dot < name_start ? path : path.substr(0, dot));
  out.push_back('.');
  out.append(extension);
  return out;
}

}  // namespace

ConversionPaths conversion_paths_for(std::string_view avi_path) {
  return {with_extension(avi_path, "mp4"), with_extension(avi_path, "mp4.tmp")};
}

std::string last_output_lines(std::string_view output, std::size_t count) {
  // The views collected below point into this copy, so it has to outlive them.
  std::string text = utf8_lossy(output);
  std::vector<std::string_view> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    auto lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  std::size_t first = lines.size() > count ? lines.size() - count : 0;
  std::string joined;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (i > first) joined.push_back('\n');
    joined.append(lines[i]);
  }
  return joined;
}

}  // namespace pacewise
