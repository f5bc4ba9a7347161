#pragma once
// What the parser base, the super-parser and the C interface need of a GPS source. The GPS
// processing implements these sources (56-byte and 73-byte fixes); the parsers create them.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// One fix as the logger stores it: logger time in ms followed by the NAV-SOL payload.
struct GpsFixRecord {
  uint8_t bytes[56];

  uint32_t LoggerTimeMs() const { return Read<uint32_t>(0); }
  uint32_t ITowMs() const { return Read<uint32_t>(4); }
  int16_t GpsWeek() const { return Read<int16_t>(12); }
  int32_t EcefXCm() const { return Read<int32_t>(16); }
  int32_t EcefYCm() const { return Read<int32_t>(20); }
  int32_t EcefZCm() const { return Read<int32_t>(24); }
  int32_t EcefVxCms() const { return Read<int32_t>(32); }
  int32_t EcefVyCms() const { return Read<int32_t>(36); }
  int32_t EcefVzCms() const { return Read<int32_t>(40); }
  uint8_t NumSv() const { return bytes[51]; }

  template <typename T>
  T Read(size_t offset) const {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
  }
};
static_assert(sizeof(GpsFixRecord) == 56);

// An entry of the GPS channel table: what a resampled GPS channel is called and measured in.
struct GpsChannelInfo {
  std::u16string name;
  std::u16string units;
};

// One resampled GPS channel: its table entry (null for the entries that are never exported),
// its display range and one sample per GPS time.
template <typename T>
struct GpsChannelEntry {
  const GpsChannelInfo* info = nullptr;
  T rangeLow = 0;
  T rangeHigh = 0;
  std::vector<T> samples;
};

class IRkGpsTrace {
 public:
  virtual ~IRkGpsTrace() = default;

  // Quality figure compared when a source is picked; 0 or less is never picked.
  virtual double GetQuality() = 0;
  // Declares the GPS channel entries and appends the times start + k * period (k from 0 to
  // (end - start) / period) and one value per time to each; start = end = 0 means the first
  // and last fix times. A source without a time series appends nothing.
  virtual void ComputeChannels(uint64_t periodUs, uint64_t startUs, uint64_t endUs,
                               std::vector<GpsChannelEntry<float>>& floatChannels,
                               std::vector<GpsChannelEntry<double>>& doubleChannels,
                               std::vector<uint64_t>& timesUs) = 0;
  // Appends every valid fix, in order.
  virtual void GetRawFixes(std::vector<GpsFixRecord>& fixes) = 0;
  virtual void RebuildGpsTime(uint32_t referenceMs, int16_t gpsWeek, uint32_t gpsTowMs) = 0;
  // Adds (to - from) to every time of the source.
  virtual void ShiftTimes(uint64_t fromUs, uint64_t toUs) = 0;
  // First accepted fix time in us; the largest value when there is none.
  virtual uint64_t GetFirstTime() = 0;
  // Last accepted fix time in us; 0 when there is none.
  virtual uint64_t GetLastTime() = 0;
  // Week and time of week of the last accepted fix; (0, 0) when there is none.
  virtual void GetLastGpsTime(int16_t& gpsWeek, uint32_t& gpsTowMs) = 0;
  // True when the source holds any fix, accepted or merely received.
  virtual bool HasData() = 0;
};
