#pragma once
// The GPS source of 56-byte fixes, the kind every file parser feeds.
#include <cstdint>
#include <vector>

#include "gps/gps_samples.h"

class CNavSolSamples : public CGPSSamples {
 public:
  explicit CNavSolSamples(const void* recordBase = nullptr) : CGPSSamples(recordBase) {}

  void ComputeReferencePoint() override;
  void GetRawFixes(std::vector<GpsFixRecord>& fixes) override;
  void GetDerivedSamples(std::vector<GpsDerivedSample>& samples) override;
  void ResampleFixes(uint64_t periodUs, uint64_t startUs, uint64_t endUs,
                     std::vector<GpsFixRecord>& out) override;
  // Mean position accuracy (cm) of the valid accepted fixes; 0 with none.
  double GetQuality() override;
  void GetTimeSyncPairs(std::vector<TimeSyncPair>& pairs) override;
  bool GetFirstFixDateTime(std::tm& dateTime) override;
  int64_t GetGpsClockOffset() override;
  void DetectSampleRate() override;
  void SmoothFixes() override;
  // Accepts, replaces, repairs or discards the fix by the logger clock and the GPS clock; true only
  // when it was accepted on time.
  bool AddFix(uint64_t callerTimeUs, const GpsFixRecord& fix) override;
  using CGPSSamples::AddFix;
  void ShiftTimes(uint64_t fromUs, uint64_t toUs) override;
  uint32_t RebuildGpsTime(uint32_t referenceMs, int16_t week, uint32_t towMs) override;
  uint64_t GetFirstTime() override;
  uint64_t GetLastTime() override;
  void GetLastGpsTime(int16_t& week, uint32_t& towMs) override;
  bool HasData() override { return !acceptedFixes_.empty() || !receivedFixes_.empty(); }
  size_t GetFixCount() const override { return acceptedFixes_.size(); }
  size_t GetReceivedFixCount() const override { return receivedFixes_.size(); }
  void CountInvalidFixIntervals(std::map<std::string, int>& itowSteps,
                                std::map<std::string, int>& loggerSteps) override;
  void ComputeMeanPosition() override;
  void ComputeDerivedSeries() override;

  // Gyro, lateral and inline acceleration per fix from the smoothed ENU velocities.
  bool ComputeAccelerations(const uint64_t* timesUs, const Vec3* enuVelocities, size_t count,
                            GpsFixAccelerations* out);

  const GpsFixRecord& LastFix() const { return lastFix_; }
  const std::vector<GpsFixRecord>& AcceptedFixes() const { return acceptedFixes_; }
  const std::vector<GpsFixRecord>& ReceivedFixes() const { return receivedFixes_; }

 private:
  void Accept(GpsFixRecord fix);

  GpsFixRecord lastFix_{};
  std::vector<GpsFixRecord> acceptedFixes_;
  std::vector<GpsFixRecord> receivedFixes_;
};
