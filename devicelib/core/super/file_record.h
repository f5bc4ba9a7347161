#pragma once
// What the open-file registry keeps per open file: its parser, its super-parser and the GPS
// channel sets computed on request.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/parser/gps_trace.h"

class CParser;
class CSuperParser;

// The nine raw GPS channels: one sample per valid fix.
inline constexpr int kRawGpsChannelCount = 9;
const char* RawGpsChannelName(int k);
const char* RawGpsChannelUnits(int k);
// Channel k's value of a fix; k must lie in 0 to 8.
double RawGpsChannelValue(const GpsFixRecord& fix, int k);
inline double RawGpsFixSeconds(const GpsFixRecord& fix) {
  return fix.LoggerTimeMs() * 0.001;
}

class SFileXRK {
 public:
  SFileXRK();
  explicit SFileXRK(std::string path);
  // Deletes the parser, then the super-parser.
  virtual ~SFileXRK();
  SFileXRK(SFileXRK&&) noexcept;
  SFileXRK& operator=(SFileXRK&&) noexcept;

  // Window copies of [start, end) in microseconds, at most capacity pairs; the number written.
  virtual int CopyRawFixWindow(int k, uint64_t start, uint64_t end, double* times, double* values,
                               int capacity) const;
  virtual int CopyGpsDoubleWindow(const GpsChannelEntry<double>& channel, uint64_t start, uint64_t end,
                                  double* times, double* values, int capacity) const;
  virtual int CopyGpsFloatWindow(const GpsChannelEntry<float>& channel, uint64_t start, uint64_t end,
                                 double* times, double* values, int capacity) const;
  // Index of the first fix at or after t ms; FindRawFixBefore is one past the last fix before t.
  size_t FindRawFixFrom(uint64_t timeMs) const;
  size_t FindRawFixBefore(uint64_t timeMs) const;

  // Resamples the GPS channels of each parser's best GPS source once; later calls keep them.
  void ComputeGpsChannels(uint64_t periodUs);
  // Collects the valid fixes of each parser's best GPS source once.
  void ComputeRawFixes();
  // The exported GPS channels: entries with a description and samples, float list first.
  int GetExportedGpsChannelCount() const;
  const GpsChannelInfo* GetExportedGpsChannelInfo(int n) const;
  // Number of samples of exported channel n, or -1 outside the set.
  int64_t GetExportedGpsSampleCount(int n) const;
  // Copies at most count samples of exported channel n; -1 outside the set.
  int CopyExportedGpsSamples(int n, double* times, double* values, int count) const;

  std::string path;
  std::unique_ptr<CParser> parser;
  std::unique_ptr<CSuperParser> superParser;
  std::vector<GpsChannelEntry<float>> gpsFloatChannels;
  std::vector<GpsChannelEntry<double>> gpsDoubleChannels;
  std::vector<uint64_t> gpsTimes;
  std::vector<GpsFixRecord> rawFixes;
  bool gpsComputed = false;
  bool rawFixesComputed = false;

 private:
  template <typename T>
  int CopyGpsWindow(const GpsChannelEntry<T>& channel, uint64_t start, uint64_t end, double* times,
                    double* values, int capacity) const;
};
