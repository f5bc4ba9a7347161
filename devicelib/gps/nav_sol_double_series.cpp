// The per-fix series of the double-precision source, with its pairwise accelerations and filter.
#include <cmath>
#include <limits>
#include <map>

#include "gps/fix_series.h"
#include "gps/nav_sol_samples_double.h"
#include "gps/pair_accelerations.h"

// Besides the mean, this sets validFixCount_, which ComputeDerivedSeries uses to size its output.
// With no counted fix the mean is 0 / 0, so NaN, and the count of 0 is what tells callers.
void CNavSolSamplesDouble::ComputeMeanPosition() {
  meanEcefCm_ = {};
  validFixCount_ = 0;
  double sx = 0, sy = 0, sz = 0;
  for (const auto& fix : acceptedFixes_) {
    if (!IsCountedDoubleFix(fix.GpsFix())) continue;
    ++validFixCount_;
    sx += fix.EcefCm(0);
    sy += fix.EcefCm(1);
    sz += fix.EcefCm(2);
  }
  const double n = validFixCount_;
  meanEcefCm_ = {sx / n, sy / n, sz / n};
  const GeodeticPosition mean =
      EcefToGeodetic(meanEcefCm_.x * 0.01, meanEcefCm_.y * 0.01, meanEcefCm_.z * 0.01);
  meanLatitude_ = mean.latitude;
  meanLongitude_ = mean.longitude;
  meanHeight_ = mean.height;
}

// Takes the middle of the box around the counted fixes, so a long stop in one place does not pull
// the point toward it as it pulls the mean.
void CNavSolSamplesDouble::ComputeReferencePoint() {
  referenceEcefM_ = {};
  double low[3], high[3];
  for (int axis = 0; axis < 3; ++axis) {
    low[axis] = std::numeric_limits<double>::max();
    // The negated maximum is needed because min() of a double is the smallest positive value, not
    // the lowest one.
    high[axis] = -std::numeric_limits<double>::max();
  }
  bool any = false;
  for (const auto& fix : acceptedFixes_) {
    if (!IsCountedDoubleFix(fix.GpsFix())) continue;
    any = true;
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], fix.EcefCm(axis));
      high[axis] = std::max(high[axis], fix.EcefCm(axis));
    }
  }
  if (any) {
    // The factor halves the sum and turns centimetres into metres: 1000 and 3000 give 20 m.
    referenceEcefM_ = {(low[0] + high[0]) * 0.005, (low[1] + high[1]) * 0.005, (low[2] + high[2]) * 0.005};
  }
  const GeodeticPosition reference = EcefToGeodetic(referenceEcefM_.x, referenceEcefM_.y, referenceEcefM_.z);
  referenceLatitude_ = reference.latitude;
  referenceLongitude_ = reference.longitude;
  referenceHeight_ = reference.height;
}

void CNavSolSamplesDouble::ComputeDerivedSeries() {
  // A zero latitude or longitude stands for "not computed yet"; otherwise the earlier mean is
  // reused, together with the count set alongside it.
  if (meanLatitude_ == 0 || meanLongitude_ == 0) ComputeMeanPosition();
  if (referenceLatitude_ == 0 || referenceLongitude_ == 0) ComputeReferencePoint();
  series_.Clear();
  if (validFixCount_ == 0) return;
  series_.Size(validFixCount_);
  const size_t records = std::min<size_t>(validFixCount_, acceptedFixes_.size());
  ComputeFixSeriesDouble(acceptedFixes_.data(), records, referenceLatitude_, referenceLongitude_,
                         OutputOf(series_));
  ComputePairAccelerations(series_.fixTimesS.data(), series_.enuVelocitiesMps.data(),
                           series_.fixDynamics.data(), series_.fixTimesS.size(),
                           series_.fixAccelerations.data());
  series_.fixTimesUs.reserve(validFixCount_);
  for (const auto& fix : acceptedFixes_) {
    // Stops at the size given to the series, even if more counted fixes are in the list.
    if (series_.fixTimesUs.size() == validFixCount_) break;
    const float ms = fix.LoggerTimeMs();
    if (IsCountedDoubleFix(fix.GpsFix())) {
      // A time outside the unsigned range is entered as 0 rather than skipped, so there is still
      // one time per counted fix.
      series_.fixTimesUs.push_back(ms >= 0 && ms < 4294967296.0f ? uint64_t{static_cast<uint32_t>(ms)} * 1000
                                                                 : 0);
    }
  }
  if (accelerationFilter_) FilterAccelerations();
}

// Works in three steps: pull the inline value toward the slope of the 3D speed, compress extremes,
// then smooth over neighbours. Short series and series of unequal length are left as they are.
void CNavSolSamplesDouble::FilterAccelerations() {
  auto& acc = series_.fixAccelerations;
  const auto& dynamics = series_.fixDynamics;
  const auto& seconds = series_.fixTimesS;
  const size_t n = acc.size();
  if (n <= 10 || n != dynamics.size() || n != seconds.size()) return;
  // Only a tenth of the excess over the limit survives, and the offset makes the curve meet at the
  // limit: with 5 and 4.5, an input of 5 maps to 5 and 15 to 6.
  auto compress = [](double& v, double limit, double offset) {
    if (v < -limit) v = 0.1 * v - offset;
    if (v > limit) v = 0.1 * v + offset;
  };
  for (size_t j = 0; j + 1 < n; ++j) {
    if (seconds[j] == seconds[j + 1]) continue;
    // Speed change in g, the factor being 1 / 9.80665: 20 to 21 m/s in 0.1 s gives about 1.02. The
    // check above keeps the divisor from being zero.
    const double l =
        (dynamics[j + 1].speed3d - dynamics[j].speed3d) * 0.10197162129779283 / (seconds[j + 1] - seconds[j]);
    const double m = acc[j].inlineG;
    // On a disagreement of more than 0.2 g the speed slope gets nine tenths of the weight: l = 0.5
    // and m = 1.5 give 0.6.
    if (l > -5 && l < 5 && (m > l + 0.2 || m < l - 0.2)) acc[j].inlineG = 0.9 * l + 0.1 * m;
    compress(acc[j].inlineG, 5, 4.5);
    compress(acc[j].lateral, 5, 4.5);
    compress(acc[j].gyro, 180, 162);
  }
  // Runs in place, so entry j - 1 is already smoothed while j + 1 is not. Both ends keep their
  // values.
  for (size_t j = 1; j + 1 < n; ++j) {
    acc[j].gyro = 0.2 * acc[j - 1].gyro + 0.6 * acc[j].gyro + 0.2 * acc[j + 1].gyro;
    acc[j].lateral = 0.2 * acc[j - 1].lateral + 0.6 * acc[j].lateral + 0.2 * acc[j + 1].lateral;
    acc[j].inlineG = 0.3 * acc[j - 1].inlineG + 0.4 * acc[j].inlineG + 0.3 * acc[j + 1].inlineG;
  }
}

void CNavSolSamplesDouble::DetectSampleRate() {
  if (acceptedFixes_.size() < 2) return;
  auto whole = [](float ms) { return ms >= 0 && ms < 4294967296.0f ? static_cast<uint32_t>(ms) : 0u; };
  std::map<uint32_t, uint32_t> counts;
  for (size_t i = 1; i < acceptedFixes_.size(); ++i) {
    // Both times are cut to whole milliseconds before subtracting, so 10.2 and 10.9 count as a
    // step of 0.
    ++counts[whole(acceptedFixes_[i].LoggerTimeMs()) - whole(acceptedFixes_[i - 1].LoggerTimeMs())];
  }
  SetRateFromIntervals(counts, true);
}
