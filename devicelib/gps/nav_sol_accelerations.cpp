// Turn rate and accelerations of a 56-byte source: the ENU velocities are put on the fix-rate grid,
// smoothed by a sliding degree-4 polynomial, differenced and brought back to the fixes' times.
#include <algorithm>
#include <cmath>

#include "core/numeric/channel_transform.h"
#include "core/numeric/cubic_spline.h"
#include "core/series/data_stream_slice.h"
#include "core/series/sample_series.h"
#include "core/series/series_search.h"
#include "foundation/log/log.h"
#include "gps/fix_series.h"
#include "gps/nav_sol_samples.h"

namespace {

constexpr char kAccelerationsName[] = "CNavSolSamples::ComputeAccelerations";

SampleSeries<double> Smoothed(const SampleSeries<double>& raw, uint32_t periodMs, uint32_t window) {
  SampleSeries<double> resampled;
  raw.ResampleWhole(periodMs, resampled, true);
  SampleSeries<double> smoothed;
  if (resampled.Empty()) return smoothed;
  DataStreamSlice<double> slice;
  slice.SetRange(resampled, resampled[0].time, resampled[resampled.Size() - 1].time);
  const CPolyFitParameters parameters(window, 4);
  CPolyFitTransform(&parameters).Apply(slice, smoothed);
  return smoothed;
}

}  // namespace

bool CNavSolSamples::ComputeAccelerations(const uint64_t* timesUs, const Vec3* enuVelocities, size_t count,
                                          GpsFixAccelerations* out) {
  DetectSampleRate();
  if (samplePeriodMs_ == 0) return false;
  const double rate = 1000.0 / samplePeriodMs_;
  SampleSeries<double> east, north, up;
  east.Reserve(count);
  north.Reserve(count);
  up.Reserve(count);
  for (size_t i = 0; i < count; ++i) {
    east.Append(timesUs[i], enuVelocities[i].x);
    north.Append(timesUs[i], enuVelocities[i].y);
    up.Append(timesUs[i], enuVelocities[i].z);
  }
  const uint32_t window = sampleRateHz_ < 10 ? 7 : static_cast<uint32_t>(sampleRateHz_ + 1);
  const SampleSeries<double> e = Smoothed(east, samplePeriodMs_, window);
  const SampleSeries<double> n = Smoothed(north, samplePeriodMs_, window);
  const SampleSeries<double> u = Smoothed(up, samplePeriodMs_, window);
  if (e.Empty() || e.Size() != n.Size() || e.Size() != u.Size()) return false;

  SampleSeries<double> gyro, lateral, inlineG;
  gyro.Reserve(e.Size());
  lateral.Reserve(e.Size());
  inlineG.Reserve(e.Size());
  gyro.Append(e[0].time, 0);
  lateral.Append(e[0].time, 0);
  inlineG.Append(e[0].time, 0);
  double lastLateral = 0, lastInline = 0;
  for (size_t k = 1; k < e.Size(); ++k) {
    const double ek = e[k].value, nk = n[k].value, uk = u[k].value;
    const double ep = e[k - 1].value, np = n[k - 1].value;
    const double h = std::sqrt(ek * ek + nk * nk);
    const double s = std::sqrt(ek * ek + nk * nk + uk * uk);
    double inlineValue = 0, lateralValue = 0;
    if (s > 0.3) {
      const double aE = (ek - ep) * rate, aN = (nk - np) * rate, aU = (uk - u[k - 1].value) * rate;
      inlineValue = (aE * ek + aN * nk + aU * uk) / (s * kStandardGravity);
      lateralValue = (aE * nk - aN * ek) / (h * kStandardGravity);
      lastLateral = lateralValue;
      lastInline = inlineValue;
    }
    if (lastLateral > 3 || lastLateral < -3) {
      DEVICELIB_LOG(kLogModuleParsers, kLogDebug, kAccelerationsName,
                    u" *** OUTLIER Lateral index: %lld time: %lld value: %f", static_cast<long long>(k),
                    static_cast<long long>(e[k].time), lastLateral);
    }
    if (lastInline > 2 || lastInline < -4) {
      DEVICELIB_LOG(kLogModuleParsers, kLogDebug, kAccelerationsName,
                    u" *** OUTLIER Inline index: %lld time: %lld value: %f", static_cast<long long>(k),
                    static_cast<long long>(e[k].time), lastInline);
    }
    double gyroValue = 0;
    const double p = std::sqrt(ep * ep + np * np) * h;
    if (p > 1) {
      const double c = std::min(p, ep * ek + np * nk) / p;
      const double sign = ep * nk > ek * np ? -1.0 : 1.0;
      gyroValue = std::acos(c) * sign * rate * kRadToDeg;
    }
    gyro.Append(e[k].time, gyroValue);
    lateral.Append(e[k].time, lateralValue);
    inlineG.Append(e[k].time, inlineValue);
  }
  for (auto* series : {&gyro, &lateral, &inlineG}) series->UpdateExtremes();

  SampleSeries<double> gyroAtFixes, lateralAtFixes, inlineAtFixes;
  east.UpdateExtremes();
  east.KeepCommonTimes(gyro, gyroAtFixes, true);
  east.KeepCommonTimes(lateral, lateralAtFixes, true);
  east.KeepCommonTimes(inlineG, inlineAtFixes, true);
  const size_t m = std::min({count, gyroAtFixes.Size(), lateralAtFixes.Size(), inlineAtFixes.Size()});
  for (size_t j = 0; j < m; ++j)
    out[j] = {gyroAtFixes[j].value, lateralAtFixes[j].value, inlineAtFixes[j].value};
  return true;
}

void CNavSolSamples::SmoothFixes() {
  std::vector<const GpsFixRecord*> valid;
  for (const auto& fix : acceptedFixes_) {
    if (!IsInvalidFix(fix)) valid.push_back(&fix);
  }
  if (valid.size() <= 2) return;
  const uint32_t t0 = valid.front()->ITowMs();
  const uint32_t l0 = valid.front()->LoggerTimeMs();
  SampleSeries<double> loggerOffset;
  constexpr int kFields = 9;
  std::vector<double> x;
  std::vector<double> y[kFields];
  for (const GpsFixRecord* fix : valid) {
    const double xi = static_cast<double>(fix->ITowMs()) - t0;
    // Splines need strictly increasing knots; a repeated GPS time adds nothing.
    if (!x.empty() && xi <= x.back()) continue;
    x.push_back(xi);
    loggerOffset.Append(static_cast<uint64_t>(xi), static_cast<double>(fix->LoggerTimeMs() - l0));
    const double fields[kFields] = {
        double(fix->FTowNs()),    double(fix->EcefXCm()),   double(fix->EcefYCm()),
        double(fix->EcefZCm()),   double(fix->PAccCm()),    double(fix->EcefVxCms()),
        double(fix->EcefVyCms()), double(fix->EcefVzCms()), double(fix->SAccCms())};
    for (int f = 0; f < kFields; ++f) y[f].push_back(fields[f]);
  }
  if (x.size() <= 2) return;
  CCubicSpline splines[kFields];
  for (int f = 0; f < kFields; ++f) splines[f].Build(x, y[f], CCubicSpline::kCubic);

  auto toInt32 = [](double v) -> int32_t {
    return v > -2147483649.0 && v < 2147483648.0 ? static_cast<int32_t>(v) : 0;
  };
  auto toUint32 = [](double v) -> uint32_t {
    return v >= 0 && v < 4294967296.0 ? static_cast<uint32_t>(v) : 0;
  };
  std::vector<GpsFixRecord> smoothed;
  for (double xi = 0; xi <= x.back(); xi += 100) {
    const double offset = ValueAt(loggerOffset.Data(), loggerOffset.Size(), static_cast<uint64_t>(xi), true);
    const uint32_t loggerMs = l0 + toUint32(offset);
    GpsFixRecord fix = FindFixAtTime(acceptedFixes_.data(), acceptedFixes_.size(), uint64_t{loggerMs} * 1000);
    fix.SetLoggerTimeMs(loggerMs);
    fix.SetITowMs(t0 + static_cast<uint32_t>(xi));
    fix.Write(8, toInt32(splines[0].Evaluate(xi)));
    fix.Write(16, toInt32(splines[1].Evaluate(xi)));
    fix.Write(20, toInt32(splines[2].Evaluate(xi)));
    fix.Write(24, toInt32(splines[3].Evaluate(xi)));
    fix.Write(28, toUint32(splines[4].Evaluate(xi)));
    fix.Write(32, toInt32(splines[5].Evaluate(xi)));
    fix.Write(36, toInt32(splines[6].Evaluate(xi)));
    fix.Write(40, toInt32(splines[7].Evaluate(xi)));
    fix.Write(44, toUint32(splines[8].Evaluate(xi)));
    smoothed.push_back(fix);
  }
  acceptedFixes_ = std::move(smoothed);
  validFixCount_ = 0;
  meanEcefCm_ = {};
  meanLatitude_ = meanLongitude_ = meanHeight_ = 0;
  referenceEcefM_ = {};
  referenceLatitude_ = referenceLongitude_ = referenceHeight_ = 0;
  series_.Clear();
  sampleRateHz_ = 10;
  samplePeriodMs_ = 100;
}
