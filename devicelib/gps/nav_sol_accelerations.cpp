// Turn rate and accelerations of a 56-byte source: the ENU velocities are put on the fix-rate grid,
// smoothed by a sliding degree-4 polynomial, differenced and brought back to the fixes' times.
// All of it runs in one walk along the grid with a window of velocities in hand, so no series
// of the length of the fixes is built on the way.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/numeric/cubic_spline.h"
#include "core/numeric/window_fit.h"
#include "core/series/sample_series.h"
#include "core/series/series_search.h"
#include "foundation/log/log.h"
#include "gps/fix_series.h"
#include "gps/nav_sol_samples.h"
#include "gps/work_ranges.h"

namespace {

constexpr char kAccelerationsName[] = "CNavSolSamples::ComputeAccelerations";
constexpr uint32_t kSmoothingDegree = 4;

// The grid of a resampling from the first time to the last, rounded up to a whole step: between
// fixes the line through the two around, from the last time on the last velocity held. The
// points are the ones SampleSeries::ResampleWhole lays out, one at a time.
class VelocityGrid {
 public:
  VelocityGrid(const uint64_t* timesUs, const Vec3* velocities, size_t count, uint64_t step)
      : times_(timesUs), velocities_(velocities), count_(count), step_(step), t_(timesUs[0]) {
    end_ = timesUs[count - 1];
    const uint64_t remainder = (end_ - t_) % step;
    if (remainder != 0) end_ = end_ > kNoTime - (step - remainder) ? kNoTime : end_ + (step - remainder);
  }

  // With ascending times, the points from `first` on (first below LengthIfAscending()): a point's
  // place among the fixes is then a binary search away.
  void StartAt(size_t first) {
    if (first == 0) return;
    t_ = times_[0] + first * step_;
    i_ = static_cast<size_t>(std::upper_bound(times_ + 1, times_ + count_, t_) - times_);
  }

  // The number of points, when the times ascend: every point up to the end, each one step on,
  // none past the last that fits below the largest time.
  size_t LengthIfAscending() const { return static_cast<size_t>((end_ - times_[0]) / step_) + 1; }

  // The next grid point's time and velocity; false after the last.
  bool Next(uint64_t& time, Vec3& velocity) {
    if (!more_) return false;
    while (i_ < count_ && t_ >= times_[i_]) ++i_;
    if (i_ < count_) {
      velocity = {Between(i_, &Vec3::x), Between(i_, &Vec3::y), Between(i_, &Vec3::z)};
    } else if (t_ <= end_) {
      velocity = velocities_[count_ - 1];
    } else {
      return more_ = false;
    }
    time = t_;
    if (t_ > kNoTime - step_) {
      more_ = false;
    } else {
      t_ += step_;
    }
    return true;
  }

 private:
  static constexpr uint64_t kNoTime = std::numeric_limits<uint64_t>::max();

  double Between(size_t i, double Vec3::*axis) const {
    return InterpolatePair(MakeTimeValuePair(times_[i - 1], velocities_[i - 1].*axis),
                           MakeTimeValuePair(times_[i], velocities_[i].*axis), t_)
        .value;
  }

  const uint64_t* times_;
  const Vec3* velocities_;
  size_t count_;
  uint64_t step_;
  uint64_t t_;
  uint64_t end_;
  size_t i_ = 1;
  bool more_ = true;
};

size_t GridLength(const uint64_t* timesUs, const Vec3* velocities, size_t count, uint64_t step) {
  VelocityGrid grid(timesUs, velocities, count, step);
  size_t length = 0;
  uint64_t time;
  Vec3 velocity;
  while (grid.Next(time, velocity)) ++length;
  return length;
}

// The last `length` grid points, each kept twice over so that any `length` in a row lie one
// after another in memory, as the window fit reads them.
struct GridWindow {
  explicit GridWindow(size_t length) : length(length), times(length), axes{} {
    for (auto& axis : axes) axis.resize(2 * length);
  }
  void Put(size_t m, uint64_t time, const Vec3& v) {
    const size_t slot = m % length;
    times[slot] = time;
    const double values[3] = {v.x, v.y, v.z};
    for (size_t a = 0; a < 3; ++a) axes[a][slot] = axes[a][slot + length] = values[a];
  }
  uint64_t Time(size_t m) const { return times[m % length]; }
  double Value(size_t axis, size_t m) const { return axes[axis][m % length]; }
  // The `length` values of the axis from point m on.
  const double* From(size_t axis, size_t m) const { return axes[axis].data() + m % length; }

  size_t length;
  std::vector<uint64_t> times;
  std::array<std::vector<double>, 3> axes;
};

struct GridAccelerations {
  uint64_t time;
  double values[3];  // gyro, lateral, inline
};

// Each fix time takes the value of the grid accelerations there: the grid point at that time,
// the first or last grid values outside the grid, else the line between the two grid points
// around it. The walk follows the union of both time sets as SampleSeries::KeepCommonTimes does.
class AtFixTimes {
 public:
  AtFixTimes(const uint64_t* timesUs, size_t count, GpsFixAccelerations* out)
      : times_(timesUs), count_(count), out_(out) {}

  // Carries on after `point` as if every grid point up to it had been added, when the times
  // ascend: the fixes up to its time are another walk's.
  void ResumeAfter(const GridAccelerations& point) {
    i_ = static_cast<size_t>(std::upper_bound(times_, times_ + count_, point.time) - times_);
    previous_ = point;
    have_ = true;
  }

  void Add(const GridAccelerations& point) {
    while (i_ < count_ && times_[i_] < point.time) {
      Write(i_, have_ ? Between(previous_, point, times_[i_]) : point);
      ++i_;
    }
    if (i_ < count_ && times_[i_] == point.time) Write(i_++, point);
    previous_ = point;
    have_ = true;
  }

  void Finish() {
    for (; i_ < count_; ++i_) Write(i_, previous_);
  }

 private:
  static GridAccelerations Between(const GridAccelerations& k, const GridAccelerations& next, uint64_t t) {
    GridAccelerations at{t, {}};
    for (size_t c = 0; c < 3; ++c) {
      double slope = 0.0;
      if (next.values[c] != k.values[c])
        slope = (next.values[c] - k.values[c]) / static_cast<double>(next.time - k.time);
      at.values[c] = k.values[c] + static_cast<double>(t - k.time) * slope;
    }
    return at;
  }

  void Write(size_t i, const GridAccelerations& point) {
    out_[i] = {point.values[0], point.values[1], point.values[2]};
  }

  const uint64_t* times_;
  size_t count_;
  GpsFixAccelerations* out_;
  GridAccelerations previous_{};
  bool have_ = false;
  size_t i_ = 0;
};

// The smoothing and differencing of one grid, run over ranges of its points. A range holds the
// window of raw points it needs from before its start and works out the two points before it
// again, so each range's values are those of one walk along the whole grid.
class GridSmoothing {
 public:
  GridSmoothing(const uint64_t* timesUs, const Vec3* velocities, size_t count, GpsFixAccelerations* out,
                uint64_t step, size_t gridLength, double rate, size_t window)
      : times_(timesUs),
        velocities_(velocities),
        count_(count),
        out_(out),
        step_(step),
        gridLength_(gridLength),
        rate_(rate),
        window_(window),
        half_((window + 1) / 2),
        ahead_(window - 1 - half_),
        fits_(window < gridLength && kSmoothingDegree + 1 < window),
        x_(window) {
    // On the even grid every window has the same abscissae.
    for (size_t k = 0; k < window; ++k) x_[k] = static_cast<double>(k * step) * 1e-6;
  }

  // Writes the accelerations of the fixes whose times fall from point `first`'s time on (from
  // the first fix for first = 0) up to point `end`'s (to the last fix when end is the grid's).
  void Run(size_t first, size_t end) const {
    // A point is fitted over the window that starts `half` points before it; the first half + 1
    // and the last `window` points keep their resampled values, and so do all of a grid no
    // longer than one window.
    auto fitted = [&](size_t m) { return fits_ && m > half_ && m + window_ < gridLength_; };
    CWindowFit fit(window_, kSmoothingDegree, half_);
    GridWindow held(window_);
    AtFixTimes atFixes(times_, count_, out_);
    double lastLateral = 0, lastInline = 0;
    Vec3 previous{};
    // Point s of the grid, smoothed, once the points up to s + ahead are held.
    auto take = [&](size_t s) {
      Vec3 v;
      if (fitted(s)) {
        const size_t from = s - half_;
        const double* windows[3] = {held.From(0, from), held.From(1, from), held.From(2, from)};
        double smoothed[3];
        fit.FittedAt(x_.data(), windows, 3, smoothed);
        v = {smoothed[0], smoothed[1], smoothed[2]};
      } else {
        v = {held.Value(0, s), held.Value(1, s), held.Value(2, s)};
      }
      const uint64_t time = held.Time(s);
      GridAccelerations point{time, {0, 0, 0}};
      if (s > 0) {
        const double ek = v.x, nk = v.y, uk = v.z;
        const double ep = previous.x, np = previous.y;
        const double h = std::sqrt(ek * ek + nk * nk);
        const double speed = std::sqrt(ek * ek + nk * nk + uk * uk);
        double inlineValue = 0, lateralValue = 0;
        if (speed > 0.3) {
          const double aE = (ek - ep) * rate_, aN = (nk - np) * rate_, aU = (uk - previous.z) * rate_;
          inlineValue = (aE * ek + aN * nk + aU * uk) / (speed * kStandardGravity);
          lateralValue = (aE * nk - aN * ek) / (h * kStandardGravity);
          lastLateral = lateralValue;
          lastInline = inlineValue;
        }
        // Logged only from one walk along the whole grid (see ComputeAccelerations).
        if (lastLateral > 3 || lastLateral < -3) {
          DEVICELIB_LOG(kLogModuleParsers, kLogDebug, kAccelerationsName,
                        u" *** OUTLIER Lateral index: %lld time: %lld value: %f", static_cast<long long>(s),
                        static_cast<long long>(time), lastLateral);
        }
        if (lastInline > 2 || lastInline < -4) {
          DEVICELIB_LOG(kLogModuleParsers, kLogDebug, kAccelerationsName,
                        u" *** OUTLIER Inline index: %lld time: %lld value: %f", static_cast<long long>(s),
                        static_cast<long long>(time), lastInline);
        }
        double gyroValue = 0;
        const double p = std::sqrt(ep * ep + np * np) * h;
        if (p > 1) {
          const double c = std::min(p, ep * ek + np * nk) / p;
          const double sign = ep * nk > ek * np ? -1.0 : 1.0;
          gyroValue = std::acos(c) * sign * rate_ * kRadToDeg;
        }
        point.values[0] = gyroValue;
        point.values[1] = lateralValue;
        point.values[2] = inlineValue;
      }
      previous = v;
      // Of the two points before the range only the last is kept, as the line to the first fixes.
      if (s + 1 == first) atFixes.ResumeAfter(point);
      if (s >= first) atFixes.Add(point);
    };

    const size_t seedFrom = first >= 2 ? first - 2 : 0;
    size_t m = seedFrom > half_ ? seedFrom - half_ : 0;
    VelocityGrid grid(times_, velocities_, count_, step_);
    grid.StartAt(m);
    size_t s = seedFrom;  // the next point to take
    uint64_t time;
    Vec3 velocity;
    for (; s < end && grid.Next(time, velocity); ++m) {
      held.Put(m, time, velocity);
      if (m >= ahead_ && m - ahead_ >= s) take(s++);
    }
    // The grid's last points have fewer than `ahead` after them.
    for (; s < std::min(end, m); ++s) take(s);
    if (end == gridLength_) atFixes.Finish();
  }

 private:
  const uint64_t* times_;
  const Vec3* velocities_;
  size_t count_;
  GpsFixAccelerations* out_;
  uint64_t step_;
  size_t gridLength_;
  double rate_;
  size_t window_;
  size_t half_;
  size_t ahead_;
  bool fits_;
  std::vector<double> x_;
};

}  // namespace

bool CNavSolSamples::ComputeAccelerations(const uint64_t* timesUs, const Vec3* enuVelocities, size_t count,
                                          GpsFixAccelerations* out) {
  DetectSampleRate();
  if (samplePeriodMs_ == 0) return false;
  // One fix, or a last time before the first, makes no grid to smooth.
  if (count < 2 || timesUs[count - 1] < timesUs[0]) return false;
  const uint64_t step = uint64_t{samplePeriodMs_} * 1000;
  // Ranges start by binary searches in the times, and the outlier log keeps the grid's order.
  const bool ranged = IsAscending(timesUs, count) && !LogIsEnabled(kLogModuleParsers, kLogDebug);
  const size_t gridLength = ranged ? VelocityGrid(timesUs, enuVelocities, count, step).LengthIfAscending()
                                   : GridLength(timesUs, enuVelocities, count, step);
  if (gridLength < 2) return false;

  const double rate = 1000.0 / samplePeriodMs_;
  const size_t window = sampleRateHz_ < 10 ? 7 : static_cast<uint32_t>(sampleRateHz_ + 1);
  const GridSmoothing smoothing(timesUs, enuVelocities, count, out, step, gridLength, rate, window);
  const RangeSplit split = ranged ? SplitIntoRanges(gridLength) : RangeSplit{{{0, 0, gridLength}}, 1};
  ForEachRange(split, [&](const WorkRange& range) { smoothing.Run(range.begin, range.end); });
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
