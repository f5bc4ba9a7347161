#pragma once
// The library's switches for diagnostics and a few processing choices, read once per process
// from "options-converter.txt" in the host program's folder. An option is on when the file
// holds a line equal to its text; a missing file leaves every option off (and is then written
// with the default lines, which switch nothing on).
#include <cstdint>
#include <string>
#include <vector>

class ConverterOptions {
 public:
  // The process-wide options, read on first use.
  static ConverterOptions& Instance();

  // Reads the options file of the host program's folder.
  ConverterOptions();
  // Options from lines already read (the file's lines in file order).
  explicit ConverterOptions(std::vector<std::string> lines);

  // Sets every option from the lines; once loaded, does nothing.
  void Load();

  // Every line of the options file, in file order.
  const std::vector<std::string>& Lines() const { return lines_; }
  bool IsLoaded() const { return loaded_; }

  bool StatMisure() const { return statMisure_; }              // "stat-misure=1"
  bool StatLap() const { return statLap_; }                    // "stat-lap=1"
  bool StatGps() const { return statGps_; }                    // "stat-gps=1"
  bool GpsSamples() const { return gpsSamples_; }              // "gps-samples=1"
  bool GpsSamplesFull() const { return gpsSamplesFull_; }      // "gps-samples-full=1"
  bool StatsWhenSamples() const { return statsWhenSamples_; }  // "stats-when-samples=1"
  bool FilterSamples() const { return filterSamples_; }        // "filter-samples=1"
  // "vantor-dbg-info=+XLOG;.xlog" or "extract_sc3_xlog=1": copy XLOG tag payloads to ".xlog".
  bool ExtractXlog() const { return extractXlog_; }

  static constexpr char16_t kFileName[] = u"options-converter.txt";
  // A longer options file is not read (its options stay off).
  static constexpr uint64_t kLargestFile = uint64_t{1} << 20;
  // What a missing options file is written with, in order.
  static const std::vector<std::string>& DefaultLines();

 private:
  bool HasLine(const char* line) const;

  std::vector<std::string> lines_;
  bool loaded_ = false;
  bool statMisure_ = false;
  bool statLap_ = false;
  bool statGps_ = false;
  bool gpsSamples_ = false;
  bool gpsSamplesFull_ = false;
  bool statsWhenSamples_ = false;
  bool filterSamples_ = false;
  bool extractXlog_ = false;
};
