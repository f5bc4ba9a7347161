/*
 * Turns the lines of the three settings files into settings structs. A load function reads the
 * file, selects the section of one racer or logger id and hands its lines to the matching key
 * reader, which also works alone on any lines. Keys are matched on a lower-cased copy, while
 * values are cut from the original line and keep their case. The structs are filled in place: an
 * absent key leaves what the caller passed in, and list entries are added to those already there.
 */
#include "parsers/drk/post_processing/settings_files.h"

#include <algorithm>

#include "foundation/text/encoding.h"
#include "parsers/drk/post_processing/settings_text.h"

namespace drk_post {

namespace {

// The lines of the section whose key line equals wanted, or the whole file when it has no
// sections; false when it has sections and none is wanted. The first such section wins.
bool SelectRacerLines(const std::vector<std::string>& lines, const std::string& wanted,
                      std::vector<std::string>& selected) {
  const std::vector<SettingsSection> sections = FindSections(lines);
  // Also true for a missing or unreadable file, which gives no lines: the selection is then empty,
  // and the caller reports kSettingsApplied with the settings as they were.
  if (sections.empty()) {
    selected = lines;
    return true;
  }
  for (const SettingsSection& s : sections) {
    // Without the key line test an empty section would have its "}" compared. The match is exact:
    // for racer "R1", neither "Racer=R1" nor "racer=R1" with a trailing blank is found.
    if (s.HasKeyLine() && lines[s.first] == wanted) {
      selected.assign(lines.begin() + static_cast<std::ptrdiff_t>(s.first),
                      lines.begin() + static_cast<std::ptrdiff_t>(s.end));
      return true;
    }
  }
  return false;
}

// Call it only after HasKey has matched: substr throws when the line is shorter than the key.
// Lower-casing keeps the length, so the key's length is the right offset in the original line.
std::string ValueAfter(const std::string& line, const char* key) {
  return line.substr(std::char_traits<char>::length(key));
}

}  // namespace

// A repeated single-value key overwrites the earlier one, while a repeated list key adds another
// candidate.
void ReadFiaKeys(const std::vector<std::string>& lines, FiaSettings& settings) {
  struct ListKey {
    const char* key;
    const char* list;
  };
  // The "=" belongs to each key, so "pboost=" does not also catch a "pboost2nd=" line and the
  // order of the table does not matter.
  static const ListKey kLists[] = {
      {"pboost=", "Pboost"}, {"pboost2nd=", "Pboost2nd"}, {"rpm=", "RPM"}, {"throttle=", "Throttle"}};
  for (const std::string& line : lines) {
    const std::string lowered = LowerAscii(line);
    if (HasKey(lowered, "barometricpressure=")) {
      settings.barometricPressure = ValueAfter(line, "barometricpressure=");
      continue;
    }
    bool listed = false;
    for (const ListKey& k : kLists) {
      if (!HasKey(lowered, k.key)) continue;
      settings.candidates[k.list].push_back(ValueAfter(line, k.key));
      listed = true;
      break;
    }
    if (listed) continue;
    if (HasKey(lowered, "maxpboost=")) {
      std::u16string name = Utf8ToWStr(ValueAfter(line, "maxpboost="));
      std::replace(name.begin(), name.end(), u'\\', u'/');
      settings.correctionFile = name;
    } else if (lowered == "output=1") {
      // Switches compare the whole line: a trailing blank makes it match nothing, and "output=0"
      // does not undo an earlier "output=1".
      settings.output = true;
    } else if (lowered == "pct_scaling=1") {
      settings.scalingKind = 1;
    } else if (lowered == "pct_scaling=2") {
      settings.scalingKind = 2;
    } else if (lowered == "filtering=vantor_fir_50") {
      settings.filterFir = true;
    } else if (HasKey(lowered, "counter_low=")) {
      settings.counterLow = ValueAfter(line, "counter_low=");
    } else if (HasKey(lowered, "trigger_low=")) {
      settings.triggerLow = ValueAfter(line, "trigger_low=");
    } else if (HasKey(lowered, "trigger_high=")) {
      settings.triggerHigh = ValueAfter(line, "trigger_high=");
    } else if (HasKey(lowered, "decay_applied=")) {
      settings.decayApplied = ValueAfter(line, "decay_applied=");
    } else if (HasKey(lowered, "pboost_mul_to_mbar=")) {
      settings.pboostMulToMbar = ValueAfter(line, "pboost_mul_to_mbar=");
    }
  }
}

int32_t LoadFiaSettings(const std::u16string& path, const std::string& racer, FiaSettings& settings) {
  std::vector<std::string> lines;
  ReadSettingsLines(path, lines);
  std::vector<std::string> selected;
  if (!SelectRacerLines(lines, "racer=" + racer, selected)) return kNoSectionForKey;
  ReadFiaKeys(selected, settings);
  return kSettingsApplied;
}

void ReadFmiLimiterKeys(const std::vector<std::string>& lines, FmiLimiterSettings& settings) {
  for (const std::string& line : lines) {
    const std::string lowered = LowerAscii(line);
    if (HasKey(lowered, "limiter=")) {
      settings.limiterText = ValueAfter(line, "limiter=");
    } else if (HasKey(lowered, "pts_number=")) {
      settings.ptsNumberText = ValueAfter(line, "pts_number=");
    } else if (HasKey(lowered, "threshold=")) {
      settings.thresholdText = ValueAfter(line, "threshold=");
    }
  }
  // Conversion waits until the last text of each key is known. With the defaults passed in, a
  // blank "limiter=" or one too large for a float keeps 9000, but "limiter=abc" gives 0.
  ReadNumber(settings.limiterText, settings.limiter);
  ReadNumber(settings.ptsNumberText, settings.ptsNumber);
  ReadNumber(settings.thresholdText, settings.threshold);
}

int32_t LoadFmiLimiterSettings(const std::u16string& path, uint32_t loggerId, FmiLimiterSettings& settings) {
  const std::string id = std::to_string(loggerId);
  std::vector<std::string> lines;
  ReadSettingsLines(path, lines);
  for (const SettingsSection& s : FindSections(lines)) {
    if (!s.HasKeyLine()) continue;
    const std::string& key = lines[s.first];
    // The size test keeps compare from throwing on a short line. Logger 123 matches "id=123" but
    // not "id=0123", as the rest of the line is compared as text.
    if (key.size() < 3 || key.compare(3, std::string::npos, id) != 0) continue;
    const std::vector<std::string> selected(lines.begin() + static_cast<std::ptrdiff_t>(s.first),
                                            lines.begin() + static_cast<std::ptrdiff_t>(s.end));
    ReadFmiLimiterKeys(selected, settings);
    return kSettingsApplied;
  }
  return kNoSectionForKey;
}

int32_t ExportPeriodForRate(int32_t rateHz, int32_t currentPeriodMs) {
  if (rateHz == 0) return currentPeriodMs;
  // Adding 0.5 rounds to the nearest millisecond: 50 Hz gives 20, 30 Hz gives 33 and 2000 Hz gives
  // 1, while 2001 Hz falls just below 1 and is cut to 0.
  const int32_t period = static_cast<int32_t>(1000.0 / rateHz + 0.5);
  return period == 0 ? currentPeriodMs : period;
}

void ReadExporterKeys(const std::vector<std::string>& lines, ExporterSettings& settings) {
  for (const std::string& line : lines) {
    if (HasKey(LowerAscii(line), "ch=")) settings.channels.push_back(ValueAfter(line, "ch="));
  }
}

int32_t LoadExporterSettings(const std::u16string& path, const std::string& racer,
                             ExporterSettings& settings) {
  std::vector<std::string> lines;
  ReadSettingsLines(path, lines);
  // Runs before the section is chosen, so the period is set even when kNoSectionForKey is
  // returned. With several usable lines the last one wins.
  for (const std::string& line : lines) {
    if (!HasKey(LowerAscii(line), "frq=")) continue;
    // Starts at 0 for each line, so a blank or out-of-range rate stays 0 and keeps the period
    // reached so far.
    int32_t rate = 0;
    ReadNumber(ValueAfter(line, "frq="), rate);
    settings.periodMs = ExportPeriodForRate(rate, settings.periodMs);
  }
  std::vector<std::string> selected;
  if (!SelectRacerLines(lines, "racer=" + racer, selected)) return kNoSectionForKey;
  ReadExporterKeys(selected, settings);
  return kSettingsApplied;
}

}  // namespace drk_post
