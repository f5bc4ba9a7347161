#pragma once
// The GPS source of 73-byte double-precision fixes. No reader on the import road feeds it; it
// counts a fix by the wider 3-to-249 rule.
#include <cstdint>
#include <vector>

#include "gps/gps_samples.h"

class CNavSolSamplesDouble : public CGPSSamples {
 public:
  explicit CNavSolSamplesDouble(const void* recordBase = nullptr) : CGPSSamples(recordBase) {}

  void ComputeReferencePoint() override;
  void GetRawFixes(std::vector<GpsFixRecord>& fixes) override;
  void GetDerivedSamples(std::vector<GpsDerivedSample>& samples) override;
  void ResampleFixes(uint64_t periodUs, uint64_t startUs, uint64_t endUs,
                     std::vector<GpsFixRecord>& out) override;
  double GetQuality() override { return 10.0; }
  bool GetFirstFixDateTime(std::tm& dateTime) override;
  int64_t GetGpsClockOffset() override;
  void DetectSampleRate() override;
  // Keeps every late fix, repaired or not; true only when it came on time.
  bool AddFix(uint64_t callerTimeUs, const GpsFixRecordDouble& fix) override;
  using CGPSSamples::AddFix;
  void ShiftTimes(uint64_t fromUs, uint64_t toUs) override;
  uint32_t RebuildGpsTime(uint32_t referenceMs, int16_t week, uint32_t towMs) override;
  uint64_t GetFirstTime() override;
  uint64_t GetLastTime() override;
  void GetLastGpsTime(int16_t& week, uint32_t& towMs) override;
  bool HasData() override { return !acceptedFixes_.empty(); }
  void ComputeMeanPosition() override;
  void ComputeDerivedSeries() override;

  const std::vector<GpsFixRecordDouble>& AcceptedFixes() const { return acceptedFixes_; }
  const std::vector<GpsFixRecordDouble>& ReceivedFixes() const { return receivedFixes_; }

 private:
  void FilterAccelerations();

  GpsFixRecordDouble lastFix_{};
  std::vector<GpsFixRecordDouble> acceptedFixes_;
  std::vector<GpsFixRecordDouble> receivedFixes_;
};
