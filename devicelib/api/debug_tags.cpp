#include "api/debug_tags.h"

namespace {

// The side file goes beside the opened file: a suffix that is empty would name the opened
// file itself (which the copy would overwrite), and one with a separator a file elsewhere.
bool NamesAFileBeside(const std::string& suffix) {
  return !suffix.empty() && suffix.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

}  // namespace

DebugTagMap BuildDebugTagMap(bool xlogExtraction, const std::vector<std::string>& optionLines) {
  static const std::string kPrefix = "vantor-dbg-info";
  DebugTagMap tags;
  if (xlogExtraction) tags.emplace("XLOG", ".xlog");
  for (const std::string& line : optionLines) {
    if (!line.starts_with(kPrefix)) continue;
    // One character (the options file writes '=') lies between the prefix and the '+'.
    const size_t plus = line.find('+');
    if (plus != kPrefix.size() + 1) continue;
    const size_t semicolon = line.find(';');
    if (semicolon == std::string::npos || semicolon <= plus || semicolon - plus > 5) continue;
    std::string suffix = line.substr(semicolon + 1);
    if (!NamesAFileBeside(suffix)) continue;
    tags.emplace(line.substr(plus + 1, semicolon - plus - 1), std::move(suffix));
  }
  return tags;
}
