/*
 * Implements the GPS source interface over a plain list of fixes, so that parser and channel code
 * can be tested with results worked out by hand. MakeFix lays out a raw record, the source stores
 * it, and ComputeChannels samples the list at a fixed period through Held and Interpolate. Nothing
 * here sorts: first and last time are those of the front and back fix, so fixes must be given in
 * time order. Calls to ComputeChannels and RebuildGpsTime are recorded for the tests to check.
 */
#pragma once
// FakeGpsSource stands in for the GPS processing's sources until they exist: it keeps fixes as
// given, answers a set quality figure and resamples a few channels simply.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/parser/gps_trace.h"

// Tests fill this by position, as in {1500, 100000, 2300}, so the order of the members matters;
// omitted ones stay 0.
struct FixFields {
  uint32_t loggerMs = 0;
  uint32_t iTowMs = 0;
  int16_t week = 0;
  int32_t x = 0, y = 0, z = 0;     // cm
  int32_t vx = 0, vy = 0, vz = 0;  // cm/s
  uint8_t numSv = 0;
};

// A fix with each field at its offset of the record.
inline GpsFixRecord MakeFix(const FixFields& f) {
  GpsFixRecord fix{};
  // The type of the value sets the number of bytes written: the 16-bit week fills bytes 12 and 13
  // and leaves byte 14 for the fix type.
  auto put = [&](size_t offset, const auto& value) { std::memcpy(fix.bytes + offset, &value, sizeof value); };
  put(0, f.loggerMs);
  put(4, f.iTowMs);
  put(12, f.week);
  put(16, f.x);
  put(20, f.y);
  put(24, f.z);
  put(32, f.vx);
  put(36, f.vy);
  put(40, f.vz);
  fix.bytes[14] = 3;  // gpsFix: 3D
  fix.bytes[51] = f.numSv;
  return fix;
}

inline GpsChannelInfo FakeInfo(const char16_t* name, const char16_t* units) {
  GpsChannelInfo row;
  row.name = name;
  row.units = units;
  return row;
}

// The GPS channel table as the sources declare it: 11 described float entries, then two without
// description, then the two double entries.
inline const std::vector<GpsChannelInfo>& FakeGpsChannelTable() {
  // Built once and kept for the whole run, because channel entries hold pointers to its rows. Rows
  // 0 to 10 are the float channels, 11 and 12 latitude and longitude; the two entries without
  // description have no row.
  static const std::vector<GpsChannelInfo> table = [] {
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"GPS Speed", u"m/s"},      {u"GPS Nsat", u"#"},     {u"GPS LatAcc", u"g"},
        {u"GPS LonAcc", u"g"},       {u"GPS Slope", u"deg"},  {u"GPS Heading", u"deg"},
        {u"GPS Gyro", u"deg/s"},     {u"GPS Altitude", u"m"}, {u"GPS PosAccuracy", u"cm"},
        {u"GPS SpdAccuracy", u"cm"}, {u"GPS Radius", u"m"},   {u"GPS Latitude", u"deg"},
        {u"GPS Longitude", u"deg"},
    };
    std::vector<GpsChannelInfo> made;
    for (const auto& [name, units] : rows) made.push_back(FakeInfo(name, units));
    return made;
  }();
  return table;
}

template <typename T>
GpsChannelEntry<T> FakeEntry(const GpsChannelInfo* info, T low, T high, std::vector<T> samples = {}) {
  GpsChannelEntry<T> entry;
  entry.info = info;
  entry.rangeLow = low;
  entry.rangeHigh = high;
  entry.samples = std::move(samples);
  return entry;
}

class FakeGpsSource : public IRkGpsTrace {
 public:
  explicit FakeGpsSource(double quality, std::vector<GpsFixRecord> fixes = {})
      : quality_(quality), fixes_(std::move(fixes)) {}

  double GetQuality() override { return quality_; }

  // Speed (|v| interpolated), satellites (held) and, as "latitude" and "longitude", the ECEF
  // X and Y in metres (interpolated); the other described float entries hold 0 and "GPS Radius"
  // stays empty, while the two entries without description get samples.
  void ComputeChannels(uint64_t periodUs, uint64_t startUs, uint64_t endUs,
                       std::vector<GpsChannelEntry<float>>& floats,
                       std::vector<GpsChannelEntry<double>>& doubles, std::vector<uint64_t>& times) override {
    // Counted before the early return, so calls that yield nothing count too.
    ++computeCalls;
    // Held and Interpolate need at least one fix, and a period of 0 would divide by zero. The
    // outputs are left as they are.
    if (fixes_.empty() || periodUs == 0) return;
    // Start and end both 0 ask for the whole span of the fixes.
    if (startUs == 0 && endUs == 0) {
      startUs = GetFirstTime();
      endUs = GetLastTime();
    }
    const auto& table = FakeGpsChannelTable();
    // The caller's vectors may already hold entries of other sources, so the new ones are
    // addressed from this base.
    const size_t floatBase = floats.size();
    for (size_t i = 0; i < 11; ++i) floats.push_back(FakeEntry<float>(&table[i], 0, 100));
    floats.push_back(FakeEntry<float>(nullptr, 0, 1));
    floats.push_back(FakeEntry<float>(nullptr, 0, 1));
    const size_t doubleBase = doubles.size();
    doubles.push_back(FakeEntry<double>(&table[11], -90, 90));
    doubles.push_back(FakeEntry<double>(&table[12], -180, 180));

    // Both ends count if the period fits. From 1000000 to 1250000 with a period of 100000 the
    // quotient is 2, which gives samples at 1000000, 1100000 and 1200000. The end must not lie
    // before the start, as the difference is unsigned.
    for (uint64_t k = 0; k <= (endUs - startUs) / periodUs; ++k) {
      const uint64_t t = startUs + k * periodUs;
      times.push_back(t);
      // Covers the 11 described entries and the two without description.
      for (size_t i = 0; i < 13; ++i) {
        if (i == 10) continue;  // "GPS Radius"
        float value = 0;
        if (i == 0)
          value = static_cast<float>(Interpolate(t, [](const GpsFixRecord& f) { return Speed(f); }));
        // A satellite count is not interpolated, since values between two counts would make no
        // sense.
        if (i == 1) value = Held(t).NumSv();
        floats[floatBase + i].samples.push_back(value);
      }
      doubles[doubleBase].samples.push_back(
          Interpolate(t, [](const GpsFixRecord& f) { return f.EcefXCm() * 0.01; }));
      doubles[doubleBase + 1].samples.push_back(
          Interpolate(t, [](const GpsFixRecord& f) { return f.EcefYCm() * 0.01; }));
    }
  }

  void GetRawFixes(std::vector<GpsFixRecord>& fixes) override {
    fixes.insert(fixes.end(), fixes_.begin(), fixes_.end());
  }

  uint32_t RebuildGpsTime(uint32_t referenceMs, int16_t week, uint32_t towMs) override {
    // Keeps the arguments for the test; the answer does not depend on them but is the logger time
    // of the last fix.
    rebuildCalls.push_back({referenceMs, week, towMs});
    return fixes_.empty() ? 0 : fixes_.back().LoggerTimeMs();
  }

  // Whole milliseconds only: a move by 1500 microseconds shifts the fixes by 1 ms. Going from
  // 5000000 to 0 gives -5000, which turns a fix at 5500 into 500.
  void ShiftTimes(uint64_t from, uint64_t to) override {
    // Signed, so that a shift towards 0 moves the millisecond times back.
    const int64_t deltaMs =
        to >= from ? static_cast<int64_t>((to - from) / 1000) : -static_cast<int64_t>((from - to) / 1000);
    for (auto& fix : fixes_) {
      const uint32_t shifted = static_cast<uint32_t>(static_cast<int64_t>(fix.LoggerTimeMs()) + deltaMs);
      // The logger time is the first field of the record, so it is written at offset 0.
      std::memcpy(fix.bytes, &shifted, sizeof shifted);
    }
  }

  // Without fixes the first time is the largest value and the last time 0, so this source cannot
  // affect a minimum or maximum taken over several. The time is widened before the multiplication,
  // as 32 bits would overflow above 4294967 ms.
  uint64_t GetFirstTime() override {
    return fixes_.empty() ? std::numeric_limits<uint64_t>::max()
                          : uint64_t{fixes_.front().LoggerTimeMs()} * 1000;
  }
  uint64_t GetLastTime() override {
    return fixes_.empty() ? 0 : uint64_t{fixes_.back().LoggerTimeMs()} * 1000;
  }
  void GetLastGpsTime(int16_t& week, uint32_t& towMs) override {
    week = fixes_.empty() ? 0 : fixes_.back().GpsWeek();
    towMs = fixes_.empty() ? 0 : fixes_.back().ITowMs();
  }
  bool HasData() override { return !fixes_.empty(); }
  // Appends without looking at the time argument, so the caller has to add fixes in time order.
  bool AddFix(uint64_t, const GpsFixRecord& fix) override {
    fixes_.push_back(fix);
    return true;
  }
  bool AddFix(uint64_t, const GpsFixRecordDouble&) override { return false; }
  const std::u16string& GetName() const override { return name_; }
  void SetName(const std::u16string& name) override { name_ = name; }

  const std::vector<GpsFixRecord>& Fixes() const { return fixes_; }

  // The arguments of one RebuildGpsTime call, in the order they were passed.
  struct RebuildCall {
    uint32_t referenceMs;
    int16_t week;
    uint32_t towMs;
  };
  std::vector<RebuildCall> rebuildCalls;
  int computeCalls = 0;

 private:
  // Length of the velocity vector in m/s: components of 300, 400 and 0 cm/s give 5. The conversion
  // to double comes before the products, which could overflow as integers.
  static double Speed(const GpsFixRecord& f) {
    return std::sqrt(double(f.EcefVxCms()) * f.EcefVxCms() + double(f.EcefVyCms()) * f.EcefVyCms() +
                     double(f.EcefVzCms()) * f.EcefVzCms()) *
           0.01;
  }
  // Gives the last fix at or before t, or the first one if t lies before them all. The list must
  // not be empty.
  const GpsFixRecord& Held(uint64_t t) const {
    const GpsFixRecord* held = &fixes_.front();
    for (const auto& fix : fixes_) {
      if (uint64_t{fix.LoggerTimeMs()} * 1000 <= t) held = &fix;
    }
    return *held;
  }
  // Linear between the two fixes around t: with 10 at 1000 ms and 20 at 2000 ms, t = 1250000 gives
  // 10 + 250000 * 10 / 1000000 = 12.5.
  template <typename Field>
  double Interpolate(uint64_t t, Field field) const {
    for (size_t i = 1; i < fixes_.size(); ++i) {
      const double t0 = fixes_[i - 1].LoggerTimeMs() * 1000.0, t1 = fixes_[i].LoggerTimeMs() * 1000.0;
      if (double(t) <= t1) {
        // Two fixes with equal times would divide by zero, and a t before the first fix would
        // extrapolate; both take the earlier fix's value.
        if (t1 == t0 || double(t) <= t0) return field(fixes_[i - 1]);
        return field(fixes_[i - 1]) +
               (double(t) - t0) * (field(fixes_[i]) - field(fixes_[i - 1])) / (t1 - t0);
      }
    }
    // Reached when t lies after the last fix or when there is only one fix.
    return field(fixes_.back());
  }

  double quality_;
  std::vector<GpsFixRecord> fixes_;
  std::u16string name_;
};
