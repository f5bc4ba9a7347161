#pragma once
// What the parser base, the super-parser and the C interface need of a GPS source. The GPS
// processing implements these sources (56-byte and 73-byte fixes); the parsers create them.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// One fix as the logger stores it: logger time in ms followed by the NAV-SOL payload.
struct GpsFixRecord {
  uint8_t bytes[56];

  uint32_t LoggerTimeMs() const { return Read<uint32_t>(0); }
  uint32_t ITowMs() const { return Read<uint32_t>(4); }
  int32_t FTowNs() const { return Read<int32_t>(8); }
  int16_t GpsWeek() const { return Read<int16_t>(12); }
  uint8_t GpsFix() const { return bytes[14]; }
  uint8_t Flags() const { return bytes[15]; }
  int32_t EcefXCm() const { return Read<int32_t>(16); }
  int32_t EcefYCm() const { return Read<int32_t>(20); }
  int32_t EcefZCm() const { return Read<int32_t>(24); }
  uint32_t PAccCm() const { return Read<uint32_t>(28); }
  int32_t EcefVxCms() const { return Read<int32_t>(32); }
  int32_t EcefVyCms() const { return Read<int32_t>(36); }
  int32_t EcefVzCms() const { return Read<int32_t>(40); }
  uint32_t SAccCms() const { return Read<uint32_t>(44); }
  uint16_t PDop() const { return Read<uint16_t>(48); }
  uint8_t NumSv() const { return bytes[51]; }

  void SetLoggerTimeMs(uint32_t value) { Write(0, value); }
  void SetITowMs(uint32_t value) { Write(4, value); }
  void SetGpsWeek(int16_t value) { Write(12, value); }

  template <typename T>
  T Read(size_t offset) const {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
  }
  template <typename T>
  void Write(size_t offset, T value) {
    std::memcpy(bytes + offset, &value, sizeof value);
  }
};
static_assert(sizeof(GpsFixRecord) == 56);

// The double-precision fix: float logger time in ms, float64 ECEF position (cm) and velocity (cm/s).
struct GpsFixRecordDouble {
  uint8_t bytes[73];

  float LoggerTimeMs() const { return Read<float>(0); }
  uint32_t ITowMs() const { return Read<uint32_t>(4); }
  int32_t FTowNs() const { return Read<int32_t>(8); }
  int16_t GpsWeek() const { return Read<int16_t>(12); }
  uint8_t GpsFix() const { return bytes[14]; }
  uint8_t Flags() const { return bytes[15]; }
  double EcefCm(int axis) const { return Read<double>(16 + 8 * axis); }
  uint32_t PAccCm() const { return Read<uint32_t>(40); }
  double EcefVelocityCms(int axis) const { return Read<double>(44 + 8 * axis); }
  uint32_t SAccCms() const { return Read<uint32_t>(68); }
  uint8_t NumSv() const { return bytes[72]; }

  void SetLoggerTimeMs(float value) { Write(0, value); }
  void SetITowMs(uint32_t value) { Write(4, value); }
  void SetGpsWeek(int16_t value) { Write(12, value); }

  template <typename T>
  T Read(size_t offset) const {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
  }
  template <typename T>
  void Write(size_t offset, T value) {
    std::memcpy(bytes + offset, &value, sizeof value);
  }
};
static_assert(sizeof(GpsFixRecordDouble) == 73);

// A row of the GPS channel table: what a resampled GPS channel is called and measured in, its
// measured-object code and the field of the derived sample it describes.
struct GpsChannelInfo {
  std::u16string name;
  std::u16string secondText;
  uint32_t code = 0;
  std::u16string units;
  uint32_t flags = 0;
  int32_t dataType = 6;
  int32_t subType = 0;
  uint64_t size = 4;
  uint64_t offset = 0;
};

// One resampled GPS channel: its table row (null for the entries that are never exported), the
// extremes of the values stored so far, its display range and one sample per GPS time.
template <typename T>
struct GpsChannelEntry {
  const GpsChannelInfo* info = nullptr;
  T observedMin = std::numeric_limits<T>::max();
  T observedMax = -std::numeric_limits<T>::max();
  T rangeLow = 0;
  T rangeHigh = 0;
  std::vector<T> samples;
};
using GpsFloatChannel = GpsChannelEntry<float>;
using GpsDoubleChannel = GpsChannelEntry<double>;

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
  // Rewrites the GPS week and time of week of every accepted fix from its logger time relative to
  // referenceMs; the last fix's logger time, 0 with none.
  virtual uint32_t RebuildGpsTime(uint32_t referenceMs, int16_t gpsWeek, uint32_t gpsTowMs) = 0;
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
  // Hands one fix to the source with the caller's current time; true when it was accepted on
  // time. Each kind of source takes one of the two layouts and answers false to the other.
  virtual bool AddFix(uint64_t callerTimeUs, const GpsFixRecord& fix) = 0;
  virtual bool AddFix(uint64_t callerTimeUs, const GpsFixRecordDouble& fix) = 0;
  virtual const std::u16string& GetName() const = 0;
  virtual void SetName(const std::u16string& name) = 0;
};
