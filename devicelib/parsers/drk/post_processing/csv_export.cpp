// The export of the listed channels of one run to "<drk path>.export.csv", written in blocks to
// a new file that takes the old one's place only when whole.
#include <string>
#include <vector>

#include "foundation/text/encoding.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/measure_object.h"
#include "parsers/drk/post_processing/output_text.h"
#include "parsers/drk/post_processing/post_processing.h"
#include "parsers/drk/post_processing/settings_files.h"

namespace drk_post {

namespace {

std::string UnitTextOf(const CDRK& file, int32_t index) {
  for (const auto& object : file.MeasureList())
    if (object && object->Index() == index) return WStrToUtf8(object->UnitText());
  const char* unit = reinterpret_cast<const char*>(file.Measure(index) + drk::measure::kUnit);
  return std::string(unit, strnlen(unit, drk::measure::kUnitSize));
}

// The end of the recording: the latest time any measure holds a sample for.
uint64_t RecordingEndMs(const CDRK& file) {
  uint64_t end = 0;
  for (int32_t i = 0; i < file.MeasureCount(); ++i) {
    const MeasureSeries s = SeriesOf(file, i);
    end = std::max<uint64_t>(end, uint64_t{s.count} * s.periodMs);
  }
  return end;
}

}  // namespace

bool ExportChannelsCsv(const CDRK& file, const RunWindow& run) {
  ExporterSettings settings;
  const std::u16string settingsPath = LibraryFile(file, kExporterSettingsFile);
  const int32_t loaded = LoadExporterSettings(settingsPath, file.RacerText(), settings);
  BlockFileWriter csv(file.GetFilePath() + kExportSuffix);
  if (loaded == kNoSectionForKey) {
    csv.Write("Please doublecheck parameters for racer [" + file.RacerText() +
              "] in file: " + WStrToUtf8(settingsPath));
    return false;
  }
  std::vector<int32_t> columns;
  for (const std::string& name : settings.channels) {
    const int32_t index = FindMeasure(file, name);
    if (index >= 0) columns.push_back(index);
  }
  if (columns.empty()) {
    csv.Write("No valid channel name for racer [" + file.RacerText() +
              "] in file: " + WStrToUtf8(settingsPath));
    csv.Write(kLineEnd);
    csv.Write("Please notice that channels names are case sensitive");
    return false;
  }
  std::vector<MeasureSeries> series;
  std::string line;
  for (int32_t index : columns) {
    series.push_back(SeriesOf(file, index));
    line += MeasureName(file, index) + ", ";
  }
  line += kLineEnd;
  csv.Write(line);
  line.clear();
  for (int32_t index : columns) line += UnitTextOf(file, index) + ", ";
  line += kLineEnd;
  csv.Write(line);
  if (settings.periodMs <= 0) return true;
  const uint64_t period = static_cast<uint64_t>(settings.periodMs);
  // Past the end of the recording every channel repeats its last sample, for the run's length
  // but no longer than the recording again: a damaged lap table could otherwise ask for billions
  // of rows.
  const uint64_t end = 2 * RecordingEndMs(file);
  const uint64_t rows = run.durationMs / period;
  for (uint64_t r = 0; r < rows; ++r) {
    const uint64_t t = run.startMs + r * period;
    if (t >= end) break;
    line.clear();
    for (const MeasureSeries& s : series) {
      line += FloatText(ValueAt(s, t));
      line += ", ";
    }
    line += kLineEnd;
    csv.Write(line);
  }
  return true;
}

}  // namespace drk_post
