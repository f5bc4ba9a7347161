#pragma once
// A GPS source: the fixes of one named GPS stream and everything derived from them. The two
// kinds are CNavSolSamples (56-byte fixes) and CNavSolSamplesDouble (73-byte fixes).
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/parser/gps_trace.h"
#include "gps/geodesy.h"
#include "gps/gps_records.h"
#include "gps/gps_statistics.h"

// The per-valid-fix series, all of one length, index k describing the same fix everywhere.
struct GpsFixSeries {
  std::vector<uint64_t> fixTimesUs;
  std::vector<double> fixTimesS;
  std::vector<Vec3> ecefPositionsM;
  std::vector<Vec3> ecefVelocitiesMps;
  std::vector<GeodeticPosition> geodeticPositions;
  std::vector<Vec3> enuPositionsM;
  std::vector<Vec3> enuVelocitiesMps;
  std::vector<GpsFixQuality> fixQualities;
  std::vector<GpsFixDynamics> fixDynamics;
  std::vector<GpsFixAccelerations> fixAccelerations;

  void Clear();
  // Every series but fixTimesUs sized to n zero entries; from this many fixes on, one series
  // per worker, so that their fresh pages are not all first touched by one thread.
  static constexpr size_t kFixesPerSizingWorker = 2048;
  void Size(size_t n);
};

// An ECEF point with its geodetic form.
struct GpsPoint {
  Vec3 ecef;
  double latitude = 0;
  double longitude = 0;
  double height = 0;
};

// (logger time in us, logger clock drift from GPS time in ms since the first fix).
using TimeSyncPair = std::pair<uint64_t, int32_t>;

class CGPSSamples : public IRkGpsTrace {
 public:
  explicit CGPSSamples(const void* recordBase);
  ~CGPSSamples() override = default;
  CGPSSamples(const CGPSSamples&) = delete;
  CGPSSamples& operator=(const CGPSSamples&) = delete;

  virtual void ComputeReferencePoint() = 0;
  void GetRawFixes(std::vector<GpsFixRecord>& fixes) override;
  // Resamples onto start, start + period, ... (start = end = 0: the first and last fix times) and
  // appends to the lists; a source without valid fixes appends nothing.
  void ComputeChannels(uint64_t periodUs, uint64_t startUs, uint64_t endUs,
                       std::vector<GpsFloatChannel>& floats, std::vector<GpsDoubleChannel>& doubles,
                       std::vector<uint64_t>& timesUs) override;
  virtual void GetDerivedSamples(std::vector<GpsDerivedSample>& samples);
  virtual void ResampleFixes(uint64_t periodUs, uint64_t startUs, uint64_t endUs,
                             std::vector<GpsFixRecord>& out);
  double GetQuality() override;
  virtual void GetTimeSyncPairs(std::vector<TimeSyncPair>& pairs);
  virtual GpsPoint GetMeanPosition() const;
  // Computed first when all three coordinates are 0.
  virtual GpsPoint GetReferencePoint();
  virtual bool GetFirstFixDateTime(std::tm& dateTime);
  virtual int64_t GetGpsClockOffset() = 0;
  virtual void SetSampleRate(float hz) { sampleRateHz_ = hz; }
  virtual float GetSampleRate() const { return sampleRateHz_; }
  virtual void DetectSampleRate() = 0;
  virtual void SmoothFixes() {}
  virtual void SetUserValue(uint32_t value) { userValue_ = value; }
  virtual uint32_t GetUserValue() const { return userValue_; }
  const std::u16string& GetName() const override { return name_; }
  void SetName(const std::u16string& name) override { name_ = name; }
  virtual void SetAccelerationFilter(bool on) { accelerationFilter_ = on; }
  bool AddFix(uint64_t callerTimeUs, const GpsFixRecord& fix) override;
  bool AddFix(uint64_t callerTimeUs, const GpsFixRecordDouble& fix) override;
  void ShiftTimes(uint64_t fromUs, uint64_t toUs) override;
  uint32_t RebuildGpsTime(uint32_t referenceMs, int16_t week, uint32_t towMs) override;
  uint64_t GetFirstTime() override { return 0; }
  uint64_t GetLastTime() override { return 0; }
  void GetLastGpsTime(int16_t& week, uint32_t& towMs) override;
  bool HasData() override { return false; }
  virtual size_t GetFixCount() const { return 0; }
  virtual size_t GetReceivedFixCount() const { return 0; }
  // Counts of the iTOW steps and logger-time steps between consecutive invalid fixes.
  virtual void CountInvalidFixIntervals(std::map<std::string, int>& itowSteps,
                                        std::map<std::string, int>& loggerSteps);
  virtual void ComputeMeanPosition() {}
  virtual void ComputeDerivedSeries() {}

  const GpsFixSeries& Series() const { return series_; }
  const SStatGPS& Stats() const { return stats_; }
  uint32_t ValidFixCount() const { return validFixCount_; }
  uint32_t SamplePeriodMs() const { return samplePeriodMs_; }
  bool AccelerationFilter() const { return accelerationFilter_; }

 protected:
  // The offset of a fix in the caller's mapped file; 0 when the caller gave no base.
  uint64_t RecordOffset(const void* fix) const;
  // The snapped rate of the most frequent interval between fixes.
  void SetRateFromIntervals(const std::map<uint32_t, uint32_t>& intervalCounts, bool doubleSource);

  uint32_t validFixCount_ = 0;
  Vec3 meanEcefCm_;
  double meanLatitude_ = 0;
  double meanLongitude_ = 0;
  double meanHeight_ = 0;
  Vec3 referenceEcefM_;
  double referenceLatitude_ = 0;
  double referenceLongitude_ = 0;
  double referenceHeight_ = 0;
  GpsFixSeries series_;
  SStatGPS stats_;
  float sampleRateHz_ = 10;
  uint32_t samplePeriodMs_ = 100;
  const void* recordBase_;
  uint32_t userValue_ = 0;
  std::u16string name_;
  bool accelerationFilter_ = false;
};
