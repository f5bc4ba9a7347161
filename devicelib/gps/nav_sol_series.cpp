// The per-fix series of a 56-byte source: mean, reference point, fix rate and the derived pass.
#include <cmath>
#include <limits>
#include <map>

#include "gps/fix_series.h"
#include "gps/nav_sol_samples.h"

// Averages the valid fixes in ECEF centimetres and converts the result to geodetic coordinates
// afterwards, which avoids averaging angles. It also sets validFixCount_, on which
// ComputeDerivedSeries relies.
void CNavSolSamples::ComputeMeanPosition() {
  meanEcefCm_ = {};
  validFixCount_ = 0;
  double sx = 0, sy = 0, sz = 0;
  for (const auto& fix : acceptedFixes_) {
    if (IsInvalidFix(fix)) continue;
    ++validFixCount_;
    sx += fix.EcefXCm();
    sy += fix.EcefYCm();
    sz += fix.EcefZCm();
  }
  const double n = validFixCount_;
  meanEcefCm_ = {sx / n, sy / n, sz / n};  // NaN without a valid fix
  const GeodeticPosition mean =
      EcefToGeodetic(meanEcefCm_.x * 0.01, meanEcefCm_.y * 0.01, meanEcefCm_.z * 0.01);
  meanLatitude_ = mean.latitude;
  meanLongitude_ = mean.longitude;
  meanHeight_ = mean.height;
}

void CNavSolSamples::ComputeReferencePoint() {
  referenceEcefM_ = {};
  // 64 bits, because the sum of two int32 coordinates taken below may not fit in 32. The int32
  // extremes as start values let the first valid fix replace them.
  int64_t low[3], high[3];
  for (int axis = 0; axis < 3; ++axis) {
    low[axis] = std::numeric_limits<int32_t>::max();
    high[axis] = std::numeric_limits<int32_t>::min();
  }
  for (const auto& fix : acceptedFixes_) {
    if (IsInvalidFix(fix)) continue;
    const int64_t c[3] = {fix.EcefXCm(), fix.EcefYCm(), fix.EcefZCm()};
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], c[axis]);
      high[axis] = std::max(high[axis], c[axis]);
    }
  }
  // The centre of the bounding box; with no valid fix the sum of the two start values, -1 cm.
  auto centre = [&](int axis) { return static_cast<double>(low[axis] + high[axis]) * 0.005; };
  // The factor 0.005 in centre halves the sum and converts to metres: 400000000 and 400002000 cm
  // give 4000010 m.
  referenceEcefM_ = {centre(0), centre(1), centre(2)};
  const GeodeticPosition reference = EcefToGeodetic(referenceEcefM_.x, referenceEcefM_.y, referenceEcefM_.z);
  referenceLatitude_ = reference.latitude;
  referenceLongitude_ = reference.longitude;
  referenceHeight_ = reference.height;
}

// The order matters: the mean supplies the count that sizes the series, and the reference point
// supplies the origin of the fix series, from whose times and velocities the accelerations follow.
void CNavSolSamples::ComputeDerivedSeries() {
  if (meanLatitude_ == 0 || meanLongitude_ == 0) ComputeMeanPosition();
  if (referenceLatitude_ == 0 || referenceLongitude_ == 0) ComputeReferencePoint();
  series_.Clear();
  if (validFixCount_ == 0) return;
  series_.Size(validFixCount_);
  // The vector must have its full size before its data pointer goes into out, since growing it
  // later could move the buffer.
  series_.fixTimesUs.resize(validFixCount_);
  FixSeriesOutput out = OutputOf(series_);
  out.timesUs = series_.fixTimesUs.data();
  const size_t written = ComputeFixSeries(acceptedFixes_.data(), acceptedFixes_.size(), referenceLatitude_,
                                          referenceLongitude_, out);
  // Cuts the times to the entries really written; the acceleration pass below then takes the
  // shorter of the two time series as its length.
  series_.fixTimesUs.resize(written);
  ComputeAccelerations(series_.fixTimesUs.data(), series_.enuVelocitiesMps.data(),
                       std::min(series_.fixTimesS.size(), series_.fixTimesUs.size()),
                       series_.fixAccelerations.data());
}

void CNavSolSamples::DetectSampleRate() {
  if (acceptedFixes_.size() < 2) return;
  std::map<uint32_t, uint32_t> counts;
  for (size_t i = 1; i < acceptedFixes_.size(); ++i) {
    // Tallies how often each step occurs, invalid fixes included: times 1000, 1100, 1200 and 1400
    // give 100 twice and 200 once.
    ++counts[acceptedFixes_[i].LoggerTimeMs() - acceptedFixes_[i - 1].LoggerTimeMs()];
  }
  SetRateFromIntervals(counts, false);
}
