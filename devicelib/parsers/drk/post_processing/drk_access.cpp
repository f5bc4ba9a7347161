/*
 * Gives the post-processing a narrow view of a loaded recording. Measures are found by name or
 * math kind and then handled by index, with -1 for none; SeriesOf turns such an index into samples
 * with a count and a period. The file helpers join names to the library folder and fall back to a
 * name that differs in letter case.
 */
#include "parsers/drk/post_processing/drk_access.h"

#include <algorithm>
#include <cstring>

#include "foundation/fs/file_system.h"
#include "os/wide_files.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/rate_table.h"

namespace drk_post {

std::vector<RunWindow> RunWindowsOf(const CDRK& file) {
  std::vector<RunWindow> runs;
  // The two counts can differ; the smaller one bounds the loop that indexes windows.
  const uint32_t count = std::min(file.RunCount(), file.RunTableCount());
  const std::vector<DrkRunWindow> windows = file.RunWindows();
  for (uint32_t r = 0; r < count; ++r)
    runs.push_back({windows[r].number, windows[r].startMs, windows[r].durationMs});
  return runs;
}

std::u16string LibraryFile(const CDRK& file, const std::u16string& name) {
  std::u16string path = file.LibraryFolder();
  if (path.empty() || (path.back() != u'/' && path.back() != u'\\')) path += u'/';
  path += name;
  // As a Windows file system finds it: the exact name, else one differing in letter case.
  const std::u16string found = FindFileIgnoringCase(path);
  return found.empty() ? path : found;
}

std::u16string LibraryOutputFile(const CDRK& file, const std::u16string& name) {
  std::u16string path = file.LibraryFolder();
  if (path.empty() || (path.back() != u'/' && path.back() != u'\\')) path += u'/';
  path += name;
  // The exact name is tried first, so a variant in other letter case is considered only when no
  // such entry exists.
  if (os::EntryExists(path)) return path;
  const std::u16string found = FindFileIgnoringCase(path);
  return !found.empty() && os::IsRegularEntry(found) ? found : path;
}

uint32_t LoggerIdOf(const CDRK& file) {
  return drk::Load<uint32_t>(file.Header(), kLoggerIdOffset);
}

std::string MeasureName(const CDRK& file, int32_t index) {
  const char* text = reinterpret_cast<const char*>(file.Measure(index) + drk::measure::kName);
  // The name field has a fixed size and may fill it without a terminating zero, so the length is
  // bounded by strnlen.
  return std::string(text, strnlen(text, drk::measure::kNameSize));
}

int32_t FindMeasure(const CDRK& file, const std::string& name) {
  for (int32_t i = 0; i < file.MeasureCount(); ++i)
    if (MeasureName(file, i) == name) return i;
  return -1;
}

MeasureSeries SeriesOf(const CDRK& file, int32_t index) {
  MeasureSeries series;
  if (index < 0 || index >= file.MeasureCount()) return series;
  series.samples = file.Samples(index);
  // A measure without samples gets a count of 0, so the count never promises data behind a null
  // pointer.
  series.count = series.samples ? file.SampleCount(index) : 0;
  series.periodMs = DrkRateOf(drk::Load<int16_t>(file.Measure(index), drk::measure::kRateCode)).periodMs;
  return series;
}

// The index must be valid: unlike in SeriesOf, -1 is not caught here.
uint32_t RateHzOf(const CDRK& file, int32_t index) {
  return DrkRateOf(drk::Load<int16_t>(file.Measure(index), drk::measure::kRateCode)).hz;
}

int32_t LastMathMeasureOfKind(const CDRK& file, int16_t kind) {
  int32_t found = -1;
  // Math measures follow the stored ones, so the search starts at StoredCount, with a negative
  // count taken as 0. It runs to the end without stopping, which makes the last match win.
  for (int32_t i = std::max(file.StoredCount(), 0); i < file.MeasureCount(); ++i)
    if (drk::Load<int16_t>(file.Measure(i), drk::measure::kMathKind) == kind) found = i;
  return found;
}

}  // namespace drk_post
