#include "core/numeric/channel_transform.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/numeric/window_fit.h"

namespace {

// A fitted double in the series' value type: narrowed for float, truncated toward zero for
// the integer types (8 bits kept for unsigned char). Values an integer cannot hold are
// clamped rather than left undefined; NaN becomes 0.
template <typename T>
T FromFitted(double v) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v);
  } else if constexpr (std::is_same_v<T, uint8_t>) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18 || v <= -9.2e18) return v > 0 ? 255 : 0;
    return static_cast<uint8_t>(static_cast<int64_t>(v));
  } else {
    if (std::isnan(v) || v <= 0.0) return 0;
    if (v >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(v);
  }
}

template <typename T>
void Smooth(const CChannelTransformParams* params, const DataStreamSlice<T>& input, SampleSeries<T>& output) {
  if (params == nullptr) throw std::bad_cast();
  const auto& fit = dynamic_cast<const CPolyFitParameters&>(*params);
  if (&output == input.Series()) {
    // Writing over the series the window reads from: smooth into a copy first.
    SampleSeries<T> result;
    Smooth(params, input, result);
    output.Swap(result);
    return;
  }
  const uint64_t N = fit.windowLength;
  const uint64_t D = fit.degree;
  const uint64_t n = input.Count();
  const uint64_t half = (N + 1) / 2;

  if (!output.Empty()) output.Clear();
  if (!input.IsBound() || n == 0) return;
  output.Resize(n);
  auto copy = [&](uint64_t from, uint64_t to) {
    for (uint64_t i = from; i < to; ++i) output[i] = input[i];
  };
  if (N >= n || D + 1 >= N) {
    copy(0, n);
    return;
  }
  copy(0, half + 1);

  std::vector<double> x(N), y(N);
  // Windows on an even grid share their abscissae: the fit solves their normal equations once.
  CWindowFit window(N, D, half);
  for (uint64_t i = 1; i + N + 1 < n; ++i) {
    const uint64_t origin = input[i].time;
    for (uint64_t k = 0; k < N; ++k) {
      x[k] = static_cast<double>(input[i + k].time - origin) * 1e-6;
      y[k] = static_cast<double>(input[i + k].value);
    }
    output[i + half] =
        MakeTimeValuePair(input[i + half].time, FromFitted<T>(window.FittedAt(x.data(), y.data())));
  }
  copy(n - N, n);
}

}  // namespace

void CPolyFitTransform::Apply(const DataStreamSlice<uint8_t>& input, SampleSeries<uint8_t>& output) const {
  Smooth(params_, input, output);
}
void CPolyFitTransform::Apply(const DataStreamSlice<uint64_t>& input, SampleSeries<uint64_t>& output) const {
  Smooth(params_, input, output);
}
void CPolyFitTransform::Apply(const DataStreamSlice<double>& input, SampleSeries<double>& output) const {
  Smooth(params_, input, output);
}
void CPolyFitTransform::Apply(const DataStreamSlice<float>& input, SampleSeries<float>& output) const {
  Smooth(params_, input, output);
}
