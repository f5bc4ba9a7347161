#pragma once
// What the post-processing reads of a loaded ".drk" file: measures by name, their series, the
// runs with their start and duration, the logger id and the files of the library folder.
#include <cstdint>
#include <string>
#include <vector>

#include "parsers/drk/post_processing/measure_series.h"

class CDRK;

namespace drk_post {

inline constexpr char16_t kFiaSettingsFile[] = u"FIA.txt";
inline constexpr char16_t kFiaOutputFile[] = u"FIA_comp_output.txt";
inline constexpr char16_t kLimiterSettingsFile[] = u"FMI-limiter.txt";
inline constexpr char16_t kLimiterOutputFile[] = u"FMI-output.txt";
inline constexpr char16_t kExporterSettingsFile[] = u"Exporter.txt";
inline constexpr char16_t kExportSuffix[] = u".export.csv";

// The header bytes at 143 (unaligned): the logger the file comes from.
inline constexpr size_t kLoggerIdOffset = 143;

struct RunWindow {
  uint16_t number = 0;
  uint64_t startMs = 0;     // the start of the run's first lap
  uint64_t durationMs = 0;  // from there to the end of its last lap
};

// The runs in run-table order, over their laps as CDRK::RunWindows finds them.
std::vector<RunWindow> RunWindowsOf(const CDRK& file);

// The library folder joined with name by '/'; an existing file whose name differs only in
// letter case stands for it.
std::u16string LibraryFile(const CDRK& file, const std::u16string& name);
// Where an output of the library folder is written: the exact name, unless only a regular file
// whose name differs in letter case is there (a link of such a name is never taken for it).
std::u16string LibraryOutputFile(const CDRK& file, const std::u16string& name);
uint32_t LoggerIdOf(const CDRK& file);
std::string MeasureName(const CDRK& file, int32_t index);
// The first measure (in index order) named exactly name; -1 when none.
int32_t FindMeasure(const CDRK& file, const std::string& name);
// The measure's samples and period; an empty series for -1.
MeasureSeries SeriesOf(const CDRK& file, int32_t index);
uint32_t RateHzOf(const CDRK& file, int32_t index);
// The last math measure of the kind; -1 when none.
int32_t LastMathMeasureOfKind(const CDRK& file, int16_t kind);

}  // namespace drk_post
