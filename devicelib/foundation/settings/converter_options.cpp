#include "foundation/settings/converter_options.h"

#include <algorithm>

#include "foundation/fs/app_folders.h"
#include "foundation/fs/file_system.h"
#include "foundation/fs/library_files.h"

const std::vector<std::string>& ConverterOptions::DefaultLines() {
  static const std::vector<std::string> lines = {"stat-misure=0",      "stat-lap=0",
                                                 "stat-gps=0",         "gps-samples=0",
                                                 "gps-samples-full=0", "stats-when-samples=0"};
  return lines;
}

ConverterOptions& ConverterOptions::Instance() {
  static ConverterOptions instance;
  if (!instance.loaded_) instance.Load();
  return instance;
}

ConverterOptions::ConverterOptions() {
  const std::u16string path = CAppFolders::Instance().GetRootFolder() + kFileName;
  std::string text;
  if (ReadLibraryFile(path, kLargestFile, text) == LibraryFileRead::kRead) {
    SplitTextLines(text, lines_);
    return;
  }
  // No usable options file: show the keys in a new one where there is none at all (a FIFO, a
  // link or an oversized file of that name stays as it is). This process keeps every option
  // off; a folder that cannot be written only means there is no such file.
  lines_.clear();
  std::string defaults;
  for (const std::string& line : DefaultLines()) defaults += line + "\n";
  WriteFileWhole(path, defaults, true);
}

ConverterOptions::ConverterOptions(std::vector<std::string> lines) : lines_(std::move(lines)) {
  Load();
}

bool ConverterOptions::HasLine(const char* line) const {
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void ConverterOptions::Load() {
  if (loaded_) return;
  statMisure_ = HasLine("stat-misure=1");
  statLap_ = HasLine("stat-lap=1");
  statGps_ = HasLine("stat-gps=1");
  gpsSamples_ = HasLine("gps-samples=1");
  gpsSamplesFull_ = HasLine("gps-samples-full=1");
  statsWhenSamples_ = HasLine("stats-when-samples=1");
  filterSamples_ = HasLine("filter-samples=1");
  extractXlog_ = HasLine("vantor-dbg-info=+XLOG;.xlog") || HasLine("extract_sc3_xlog=1");
  loaded_ = true;
}
