#pragma once
// The three trigger files of the post-processing, each at the same time the settings of its
// processing: "FIA.txt" (boost limit), "FMI-limiter.txt" (engine limiter) and "Exporter.txt"
// (CSV export), read again for every run that uses them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace drk_post {

inline constexpr int32_t kSettingsApplied = 0;
inline constexpr int32_t kNoSectionForKey = -2;

struct FiaSettings {
  std::u16string correctionFile;  // "maxpboost=", relative to the library folder, '/'-separated
  std::string barometricPressure;
  std::string counterLow;
  std::string triggerLow;
  std::string triggerHigh;
  std::string decayApplied;
  std::string pboostMulToMbar;
  bool output = false;
  int32_t scalingKind = 0;  // 0 difference, 1 percent, 2 percent 2
  bool filterFir = false;
  // "Pboost", "Pboost2nd", "RPM", "Throttle" to the names the file lists, in file order.
  std::map<std::string, std::vector<std::string>> candidates;
};

struct FmiLimiterSettings {
  std::string limiterText;
  std::string ptsNumberText;
  std::string thresholdText;
  float limiter = 9000;
  uint32_t ptsNumber = 4;
  float threshold = 2000;
};

struct ExporterSettings {
  std::vector<std::string> channels;
  int32_t periodMs = 20;
};

// The racer's section ("racer=" + racer, compared exactly) or, in a file without sections, the
// whole file: kSettingsApplied; a file with sections and none for the racer: kNoSectionForKey.
int32_t LoadFiaSettings(const std::u16string& path, const std::string& racer, FiaSettings& settings);
void ReadFiaKeys(const std::vector<std::string>& lines, FiaSettings& settings);

// The first section whose key line, after its first three characters, is the logger id in
// decimal: kSettingsApplied; none: kNoSectionForKey and the settings untouched.
int32_t LoadFmiLimiterSettings(const std::u16string& path, uint32_t loggerId, FmiLimiterSettings& settings);
void ReadFmiLimiterKeys(const std::vector<std::string>& lines, FmiLimiterSettings& settings);

// As LoadFiaSettings; every "frq=" line of the file sets the period first, in or outside sections.
int32_t LoadExporterSettings(const std::u16string& path, const std::string& racer,
                             ExporterSettings& settings);
void ReadExporterKeys(const std::vector<std::string>& lines, ExporterSettings& settings);

// The period of an export rate: int(1000 / rate + 0.5) ms; a rate of 0, or one above 2000 Hz
// that would give a period of 0, keeps the current period.
int32_t ExportPeriodForRate(int32_t rateHz, int32_t currentPeriodMs);

}  // namespace drk_post
