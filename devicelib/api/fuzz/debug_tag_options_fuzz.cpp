// Arbitrary bytes as the options file: read into lines as the library reads it, then into the
// options and the debug-tag requests. Every request must come from a line of the file and name
// a side file beside the opened one, never the opened file itself or one elsewhere.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "api/debug_tags.h"
#include "foundation/fs/file_system.h"
#include "foundation/settings/converter_options.h"
#include "foundation/text/encoding.h"
#include "testing/temp_folder.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// In the run's own folder, which goes with the process.
const std::string& OptionsPath() {
  static const std::string path =
      pacewise::testing::FuzzRunFolder("debug-tag-options-fuzz") + "options-converter.txt";
  return path;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::ofstream(OptionsPath(), std::ios::binary | std::ios::trunc) << text;
  std::vector<std::string> lines;
  Check(IFileSystem::LeggiFileAsTextLines(Utf8ToWStr(OptionsPath()), lines));
  Check(lines.size() == static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for (const std::string& line : lines) Check(line.find('\n') == std::string::npos);

  const ConverterOptions options(lines);
  Check(options.ExtractXlog() ==
        (Has(lines, "vantor-dbg-info=+XLOG;.xlog") || Has(lines, "extract_sc3_xlog=1")));
  Check(options.FilterSamples() == Has(lines, "filter-samples=1"));

  const DebugTagMap tags = BuildDebugTagMap(options.ExtractXlog(), options.Lines());
  if (options.ExtractXlog()) Check(tags.count("XLOG") && tags.at("XLOG") == ".xlog");
  for (const auto& entry : tags) {
    const std::string& name = entry.first;
    const std::string& suffix = entry.second;
    Check(name.size() <= 4 && !suffix.empty());
    Check(suffix.find_first_of(std::string("/\\:\0", 4)) == std::string::npos);
    if (name == "XLOG" && options.ExtractXlog()) continue;
    const bool from_a_line = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.size() == 17 + name.size() + 1 + suffix.size() && line.starts_with("vantor-dbg-info") &&
             line[16] == '+' && line.compare(17, name.size(), name) == 0 && line[17 + name.size()] == ';' &&
             line.ends_with(suffix);
    });
    Check(from_a_line);
  }
  return 0;
}
