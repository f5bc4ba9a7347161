/*
 * Checks splines, scalers and the polynomial smoothing of sample series. The spline tests mostly
 * sample a known polynomial at uneven knots and require the curve to follow it between them. The
 * smoothing tests build a series from a function of the sample index, wrap it whole in a slice,
 * apply the transform and compare pair by pair. They treat the ends separately from the middle,
 * since the ends are copied from the input and only the middle is fitted.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "core/numeric/channel_transform.h"
#include "core/numeric/cubic_spline.h"
#include "core/numeric/scalers.h"

namespace {

TEST(CCubicSpline, NaturalSplineThroughThreePoints) {
  CCubicSpline spline;
  spline.SetEndConditions(CCubicSpline::kSecondDerivative, 0, CCubicSpline::kSecondDerivative, 0);
  spline.Build({0, 1, 2}, {0, 1, 0}, CCubicSpline::kCubic);
  EXPECT_DOUBLE_EQ(spline.Evaluate(1), 1);
  // The middle second derivative follows from 4m = 6 * (0 - 2 + 0), so m = -3. The left piece is
  // then 1.5x - 0.5x^3, which gives 0.75 - 0.0625 = 0.6875 at 0.5.
  EXPECT_DOUBLE_EQ(spline.Evaluate(0.5), 0.6875);
  EXPECT_DOUBLE_EQ(spline.Evaluate(1.5), 0.6875);
  EXPECT_DOUBLE_EQ(spline.Evaluate(0), 0);
  EXPECT_DOUBLE_EQ(spline.Evaluate(2), 0);
  // Outside the knots: a quadratic through the end with the end's coefficients
  // (slope 1.5 and no curvature at the left end, slope -1.5 at the right).
  EXPECT_DOUBLE_EQ(spline.Evaluate(-1), -1.5);
  EXPECT_DOUBLE_EQ(spline.Evaluate(3), -1.5);
}

TEST(CCubicSpline, KnotsGiveTheirValuesForEveryKind) {
  // Gaps between 0.25 and 2 make a slip in the interval widths show up, which equal spacing could
  // hide.
  const std::vector<double> x = {0, 0.5, 1.75, 2, 4, 4.5};
  const std::vector<double> y = {1, -2, 0.25, 3, 3, -1};
  for (int kind : {CCubicSpline::kLinear, CCubicSpline::kCubic, CCubicSpline::kHermite}) {
    CCubicSpline spline;
    spline.Build(x, y, kind);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(spline.Evaluate(x[i]), y[i], 1e-12) << kind << " " << i;
  }
}

double Cubic(double x) {
  return 1 - 2 * x + 0.5 * x * x + 0.3 * x * x * x;
}
// The derivative of Cubic, used as the clamped end slopes; the two must change together.
double CubicSlope(double x) {
  return -2 + x + 0.9 * x * x;
}

// The cubic itself passes through the knots and meets both kinds of end condition, and the
// interpolating spline is unique, so the curves must coincide everywhere between the end knots.
TEST(CCubicSpline, ClampedAndNotAKnotSplinesReproduceACubic) {
  const std::vector<double> x = {-1, 0, 0.5, 2, 3};
  std::vector<double> y;
  for (double v : x) y.push_back(Cubic(v));
  CCubicSpline clamped;
  clamped.SetEndConditions(CCubicSpline::kFirstDerivative, CubicSlope(-1), CCubicSpline::kFirstDerivative,
                           CubicSlope(3));
  clamped.Build(x, y, CCubicSpline::kCubic);
  CCubicSpline notAKnot;
  notAKnot.SetEndConditions(CCubicSpline::kNotAKnot, 0, CCubicSpline::kNotAKnot, 0);
  notAKnot.Build(x, y, CCubicSpline::kCubic);
  // The step 0.125 is exact in binary, so v lands on 3 and the last knot is tested too.
  for (double v = -1; v <= 3; v += 0.125) {
    EXPECT_NEAR(clamped.Evaluate(v), Cubic(v), 1e-12) << v;
    EXPECT_NEAR(notAKnot.Evaluate(v), Cubic(v), 1e-12) << v;
  }
}

double Quadratic(double x) {
  return 2 + 3 * x - 0.75 * x * x;
}

TEST(CCubicSpline, HermiteReproducesAQuadratic) {
  // Three-point slopes are exact for a quadratic; so are the not-a-knot end slopes.
  const std::vector<double> x = {0, 1, 1.5, 3, 4};
  std::vector<double> y;
  for (double v : x) y.push_back(Quadratic(v));
  CCubicSpline hermite;
  hermite.SetEndConditions(CCubicSpline::kNotAKnot, 0, CCubicSpline::kNotAKnot, 0);
  hermite.Build(x, y, CCubicSpline::kHermite);
  for (double v = 0; v <= 4; v += 0.25) EXPECT_NEAR(hermite.Evaluate(v), Quadratic(v), 1e-12) << v;

  CCubicSpline given;
  // The slope of Quadratic is 3 - 1.5x, which is 3 at the first knot and -3 at the last.
  given.SetEndConditions(CCubicSpline::kFirstDerivative, 3, CCubicSpline::kFirstDerivative, 3 - 1.5 * 4);
  given.Build(x, y, CCubicSpline::kHermite);
  for (double v = 0; v <= 4; v += 0.25) EXPECT_NEAR(given.Evaluate(v), Quadratic(v), 1e-12) << v;
}

TEST(CCubicSpline, LinearKindAndShortKnotLists) {
  CCubicSpline linear;
  linear.Build({0, 2, 4}, {0, 4, 0}, CCubicSpline::kLinear);
  EXPECT_DOUBLE_EQ(linear.Evaluate(1), 2);
  EXPECT_DOUBLE_EQ(linear.Evaluate(3), 2);
  EXPECT_DOUBLE_EQ(linear.Evaluate(5), -2);  // the last slope continues

  CCubicSpline two;  // too few knots for a cubic: built linear
  two.Build({0, 1}, {1, 3}, CCubicSpline::kCubic);
  EXPECT_DOUBLE_EQ(two.Evaluate(0.5), 2);
  CCubicSpline one;
  one.Build({5}, {7}, CCubicSpline::kCubic);
  EXPECT_DOUBLE_EQ(one.Evaluate(-3), 7);
  CCubicSpline none;
  none.Build({}, {}, CCubicSpline::kCubic);
  EXPECT_DOUBLE_EQ(none.Evaluate(1), 0);
  EXPECT_TRUE(std::isnan(linear.Evaluate(std::nan(""))));
}

TEST(Scalers, ValuesAndNames) {
  EXPECT_FLOAT_EQ(CScalerDifference(1000).Scale(25), 15);
  EXPECT_FLOAT_EQ(CScalerPercent1(505).Scale(10), 5);
  EXPECT_FLOAT_EQ(CScalerPercent2(0.5f).Scale(10), 5);
  EXPECT_EQ(CScalerDifference(0).GetName(), "subtract");
  EXPECT_EQ(CScalerPercent1(0).GetName(), "percent");
  EXPECT_EQ(CScalerPercent2(0).GetName(), "percent 2");
  // Binding the temporary to a const reference keeps it alive to the end of the test, and the call
  // goes through the virtual function of the base.
  const CScaler& scaler = CScalerPercent2(2);
  EXPECT_FLOAT_EQ(scaler.Scale(-3), -6);
}

template <typename T>
SampleSeries<T> MakeSeries(size_t n, double (*f)(size_t)) {
  SampleSeries<T> series;
  // Times rise evenly by 100000 per sample, the same spacing that OnQuadratic and OnQuartic count
  // as 0.1.
  for (size_t i = 0; i < n; ++i) series.Append(1000000 + i * 100000, static_cast<T>(f(i)));
  series.UpdateExtremes();
  return series;
}

template <typename T>
DataStreamSlice<T> Whole(const SampleSeries<T>& series) {
  DataStreamSlice<T> slice;
  slice.SetRange(series, series.FirstTime(), series.LastTime());
  return slice;
}

// A sine plus a repeating 0, 1, 2 step: no low-degree polynomial follows it, so smoothing has to
// move the values.
double Noisy(size_t i) {
  return std::sin(0.7 * double(i)) * 10 + double(i % 3);
}
double OnQuadratic(size_t i) {
  const double t = double(i) * 0.1;
  return 3 - t + 0.5 * t * t;
}
double OnQuartic(size_t i) {
  const double t = double(i) * 0.1;  // seconds
  return 3 - t + 0.5 * t * t - 0.02 * t * t * t + 0.001 * t * t * t * t;
}

TEST(CPolyFitTransform, SmoothsTheMiddleAndCopiesTheEnds) {
  const auto input = MakeSeries<double>(100, Noisy);
  const auto slice = Whole(input);
  // Getting the full 100 pairs shows that the range includes its last time.
  ASSERT_EQ(slice.Count(), 100u);
  CPolyFitParameters params(7, 4);
  SampleSeries<double> out;
  CPolyFitTransform(&params).Apply(slice, out);
  ASSERT_EQ(out.Size(), 100u);
  for (size_t i = 0; i < 100; ++i) EXPECT_EQ(+out[i].time, +input[i].time) << i;
  // With a window of 7 over 100 samples, the first five pairs and the last seven keep their input
  // values; pairs 5 to 92 are fitted.
  for (size_t i : {0, 1, 2, 3, 4, 93, 94, 95, 96, 97, 98, 99}) EXPECT_EQ(+out[i].value, +input[i].value) << i;
  size_t changed = 0;
  for (size_t i = 5; i <= 92; ++i) changed += out[i].value != input[i].value;
  // There are 88 fitted pairs; the limit of 80 leaves room for a few that happen to equal their
  // input.
  EXPECT_GT(changed, 80u);
}

TEST(CPolyFitTransform, DataOnAPolynomialOfTheDegreeIsKept) {
  // A degree 4 fit reproduces a quartic in any window, so fitted and copied pairs alike must match
  // the input.
  const auto input = MakeSeries<double>(60, OnQuartic);
  CPolyFitParameters params(7, 4);
  SampleSeries<double> out;
  CPolyFitTransform(&params).Apply(Whole(input), out);
  ASSERT_EQ(out.Size(), 60u);
  for (size_t i = 0; i < 60; ++i) EXPECT_NEAR(+out[i].value, +input[i].value, 1e-9) << i;
}

TEST(CPolyFitTransform, LineFitOverThreeSamplesByHand) {
  // N = 3, D = 1: half = 2, so pair i + 2 takes the line of window i..i+2 at its last point:
  // mean + slope, with slope (y[i+2] - y[i]) / 2 per sample. i runs while i < n - N - 1 = 4
  // (pairs 3, 4, 5), then the last N pairs (5, 6, 7) are copied over.
  static const double y[] = {0, 6, 0, 3, 9, 0, 3, 6};
  // The array is static so that the lambda can use it without a capture; a capturing lambda would
  // not convert to the function pointer MakeSeries takes.
  auto input = MakeSeries<double>(8, [](size_t i) { return y[i]; });
  CPolyFitParameters params(3, 1);
  SampleSeries<double> out;
  CPolyFitTransform(&params).Apply(Whole(input), out);
  ASSERT_EQ(out.Size(), 8u);
  // Window 6, 0, 3 has mean 3 and slope -1.5, giving 1.5; the next one, 0, 3, 9, has mean 4 and
  // slope 4.5, giving 8.5.
  EXPECT_NEAR(+out[3].value, (6 + 0 + 3) / 3.0 + (3 - 6) / 2.0, 1e-12);
  EXPECT_NEAR(+out[4].value, (0 + 3 + 9) / 3.0 + (9 - 0) / 2.0, 1e-12);
  for (size_t i : {0, 1, 2, 5, 6, 7}) EXPECT_EQ(+out[i].value, y[i]) << i;
}

TEST(CPolyFitTransform, WindowsThatDoNotFitCopyTheInput) {
  const auto seven = MakeSeries<double>(7, Noisy);
  SampleSeries<double> out;
  // The window is as long as the series, so no position is left to fit.
  CPolyFitParameters tooLong(7, 4);
  CPolyFitTransform(&tooLong).Apply(Whole(seven), out);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(+out[i].value, +seven[i].value);
  const auto many = MakeSeries<double>(50, Noisy);
  // Five samples for the five coefficients of a quartic: the same case that CPolyFit::Fit refuses,
  // as it needs a spare point.
  CPolyFitParameters degreeTooHigh(5, 4);
  CPolyFitTransform(&degreeTooHigh).Apply(Whole(many), out);
  ASSERT_EQ(out.Size(), 50u);
  for (size_t i = 0; i < 50; ++i) EXPECT_EQ(+out[i].value, +many[i].value);

  auto two = MakeSeries<double>(2, Noisy);
  CPolyFitTransform(&tooLong).Apply(Whole(two), out);
  EXPECT_EQ(out.Size(), 2u);
  EXPECT_EQ(+out[1].value, +two[1].value);

  DataStreamSlice<double> unbound;
  // The stale pair shows that Apply clears the output even when the slice is bound to no series.
  out.Append(1, 1.0);
  CPolyFitTransform(&tooLong).Apply(unbound, out);
  EXPECT_TRUE(out.Empty());
}

TEST(CPolyFitTransform, OtherParametersThrowBadCast) {
  const auto input = MakeSeries<double>(20, Noisy);
  CChannelTransformParams other;
  SampleSeries<double> out;
  // The constructor accepts either parameter type, so the mismatch surfaces as an exception at run
  // time; std::bad_cast is what a failed dynamic_cast to a reference throws.
  EXPECT_THROW(CPolyFitTransform(&other).Apply(Whole(input), out), std::bad_cast);
}

TEST(CPolyFitTransform, IntegerAndFloatSeries) {
  const auto bytes = MakeSeries<uint8_t>(40, [](size_t i) { return double(100 + (i % 2) * 10); });
  CPolyFitParameters params(5, 2);
  SampleSeries<uint8_t> outBytes;
  CPolyFitTransform(&params).Apply(Whole(bytes), outBytes);
  ASSERT_EQ(outBytes.Size(), 40u);
  // The bounds leave out the copied ends, which for a window of 5 are the first four pairs and the
  // last five.
  for (size_t i = 4; i < 35; ++i) {
    EXPECT_GE(+outBytes[i].value, 100) << i;
    EXPECT_LE(+outBytes[i].value, 110) << i;
  }
  const auto floats = MakeSeries<float>(40, OnQuadratic);
  SampleSeries<float> outFloats;
  CPolyFitTransform(&params).Apply(Whole(floats), outFloats);
  ASSERT_EQ(outFloats.Size(), 40u);
  for (size_t i = 0; i < 40; ++i) EXPECT_NEAR(+outFloats[i].value, +floats[i].value, 1e-3) << i;
  const auto big = MakeSeries<uint64_t>(40, [](size_t i) { return double(i) * 1000.0; });
  SampleSeries<uint64_t> outBig;
  CPolyFitTransform(&params).Apply(Whole(big), outBig);
  // The input is a straight line, which a quadratic fits exactly; the tolerance of 1 allows for
  // converting the fitted value back to an integer.
  for (size_t i = 0; i < 40; ++i) EXPECT_NEAR(double(outBig[i].value), double(big[i].value), 1.0) << i;
}

TEST(CPolyFitTransform, NonFiniteValuesPassThroughAndOutputMayBeTheInput) {
  auto input = MakeSeries<double>(30, OnQuadratic);
  input[15].value = std::nan("");
  CPolyFitParameters params(5, 2);
  SampleSeries<double> out;
  CPolyFitTransform(&params).Apply(Whole(input), out);
  ASSERT_EQ(out.Size(), 30u);
  EXPECT_TRUE(std::isnan(out[15].value));
  // Pair 3 belongs to the copied front end, so the NaN at 15 cannot reach it through a window.
  EXPECT_FALSE(std::isnan(out[3].value));

  auto clean = MakeSeries<double>(30, OnQuadratic);
  // The copy is taken first because Apply then overwrites the very series its slice refers to. A
  // quadratic input makes the expected result equal to the original.
  const auto expected = clean;
  const auto slice = Whole(clean);
  CPolyFitTransform(&params).Apply(slice, clean);
  ASSERT_EQ(clean.Size(), 30u);
  for (size_t i = 0; i < 30; ++i) EXPECT_NEAR(+clean[i].value, +expected[i].value, 1e-9);
}

}  // namespace
