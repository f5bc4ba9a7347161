#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "formula_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

VectorSource TwoMeasures(std::vector<float> a, std::vector<float> b) {
  VectorSource s;
  s.measures.push_back({u"Engine", std::move(a)});
  s.measures.push_back({u"Speed", std::move(b)});
  return s;
}

// The value at every sample of a formula without inputs.
float Constant(const std::u16string& formula) {
  const Evaluation e = EvaluateFormula(formula, VectorSource{}, 3, 100, {{0, 1000000}}, -99.0f);
  EXPECT_TRUE(e.evaluated) << std::string(formula.begin(), formula.end());
  if (!std::isnan(e.out[0])) {
    EXPECT_EQ(e.out[0], e.out[2]);
  }
  return e.out[0];
}

TEST(MathInterpreter, DriveFormulaOverTwoMeasures) {
  const VectorSource s = TwoMeasures({1000, 0, 4000, 2000}, {500, 300, 1000, 2000});
  const Evaluation e = EvaluateFormula(u"(1 - ((Engine - Speed) / Engine)) * 100", s, 4);
  ASSERT_TRUE(e.evaluated);
  EXPECT_FLOAT_EQ(e.out[0], 50.0f);
  EXPECT_FLOAT_EQ(e.out[1], 100.0f);  // a division by 0 gives 0
  EXPECT_FLOAT_EQ(e.out[2], 25.0f);
  EXPECT_FLOAT_EQ(e.out[3], 100.0f);
}

TEST(MathInterpreter, PrecedenceSignsAndOperators) {
  struct Case {
    const char16_t* formula;
    float value;
  };
  const Case cases[] = {
      {u"2^3^2", 64},
      {u"-2^2", -4},
      {u"-2*3", -6},
      {u"10-4-3", 3},
      {u"2*3+4*5", 26},
      {u"12/3/2", 2},
      {u"7/0", 0},
      {u"(1+2)*3", 9},
      {u"sqrt(16)", 4},
      {u"abs(-2.5)", 2.5f},
      {u"log(1000)", 3},
      {u"ln(1)", 0},
      {u"exp(0)", 1},
      {u"min(3,2)", 2},
      {u"max(3,2)", 3},
      {u"med(3,2)", 2.5f},
      {u"high_pass(5,4)", 5},
      {u"high_pass(4,4)", 0},
      {u"low_pass(3,4)", 3},
      {u"low_pass(4,4)", 0},
      {u"band_pass(5,4,6)", 5},
      {u"band_pass(6,4,6)", 0},
      {u"bit_and(6,3)", 2},
      {u"bit_or(6,3)", 7},
      {u"bit_xor(6,3)", 5},
      {u"bit_and(-1,255)", 255},
      {u"GT(2,1)", 1},
      {u"GE(1,1)", 1},
      {u"LT(1,1)", 0},
      {u"LE(1,1)", 1},
      {u"EQ(1,1)", 1},
      {u"NE(1,1)", 0},
      {u"IF(0,2,3)", 3},
      {u"IF(0.5,2,3)", 2},
      {u"1+sqrt(4)*2", 5},
  };
  for (const Case& c : cases) {
    const std::u16string f(c.formula);
    EXPECT_FLOAT_EQ(Constant(f), c.value) << std::string(f.begin(), f.end());
  }
}

TEST(MathInterpreter, NotANumberInComparisonsAndBitFunctions) {
  // 0/0 is 0 here (division by zero), so NaN comes from sqrt of a negative number.
  EXPECT_EQ(Constant(u"EQ(sqrt(-1),sqrt(-1))"), 0.0f);
  EXPECT_EQ(Constant(u"NE(sqrt(-1),1)"), 1.0f);
  EXPECT_EQ(Constant(u"IF(sqrt(-1),2,3)"), 2.0f);
  EXPECT_TRUE(std::isnan(Constant(u"sqrt(-1)")));
  EXPECT_TRUE(std::isinf(Constant(u"log(0)")));
  // Non-finite and out-of-range operands count as 0 in the bit functions.
  EXPECT_EQ(Constant(u"bit_or(sqrt(-1),5)"), 5.0f);
  EXPECT_EQ(Constant(u"bit_or(-log(0),5)"), 5.0f);
  EXPECT_EQ(Constant(u"bit_or(10^30,5)"), 5.0f);
  EXPECT_EQ(Constant(u"bit_or(2^33,3)"), 3.0f);  // the low 32 bits count
}

TEST(MathInterpreter, Atan2Quadrants) {
  const VectorSource s = TwoMeasures({1, -1, -1, 1, 0}, {1, 1, -1, -1, 0});
  const Evaluation e = EvaluateFormula(u"atan2(Engine, Speed)", s, 5);
  ASSERT_TRUE(e.evaluated);
  EXPECT_FLOAT_EQ(e.out[0], std::atan2(1.0f, 1.0f));
  EXPECT_FLOAT_EQ(e.out[1], std::atan2(1.0f, -1.0f));
  EXPECT_FLOAT_EQ(e.out[2], std::atan2(-1.0f, -1.0f));
  EXPECT_FLOAT_EQ(e.out[3], std::atan2(-1.0f, 1.0f));
  EXPECT_GT(e.out[1], 1.57f);
  EXPECT_LT(e.out[2], -1.57f);
  EXPECT_EQ(e.out[4], 0.0f);
}

TEST(MathInterpreter, StatefulFunctionsAcrossLapBoundaries) {
  VectorSource s;
  s.measures.push_back({u"x", std::vector<float>(8, 2.0f)});
  // Laps of 300 ms at a 100 ms period: a boundary is passed at samples 3 and 6.
  const std::vector<MathLapSpan> laps{{0, 300}, {300, 300}, {600, 300}};
  const Evaluation deriv = EvaluateFormula(u"deriv(x)", s, 8, 100, laps);
  EXPECT_FLOAT_EQ(deriv.out[0], 20.0f);  // x / period at the first sample
  EXPECT_FLOAT_EQ(deriv.out[1], 0.0f);
  const Evaluation integ = EvaluateFormula(u"integ(x)", s, 8, 100, laps);
  const Evaluation lap = EvaluateFormula(u"lap_integ(x)", s, 8, 100, laps);
  const Evaluation time = EvaluateFormula(u"time()", s, 8, 100, laps);
  const float integExpected[] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f};
  const float lapExpected[] = {0, 0.2f, 0.4f, 0, 0.2f, 0.4f, 0, 0.2f};
  const float timeExpected[] = {0, 0.1f, 0.2f, 0, 0.1f, 0.2f, 0, 0.1f};
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(integ.out[i], integExpected[i], 1e-5) << i;
    EXPECT_NEAR(lap.out[i], lapExpected[i], 1e-5) << i;
    EXPECT_NEAR(time.out[i], timeExpected[i], 1e-5) << i;
  }
  // Two call sites keep two states.
  const Evaluation two = EvaluateFormula(u"integ(x) + integ(x*2)", s, 3, 100, laps);
  EXPECT_NEAR(two.out[2], 0.4f + 0.8f, 1e-5);
}

TEST(MathInterpreter, StatesCarryAcrossRunsOfManySamples) {
  // Far more samples than one run of the code takes, with lap ends that fall anywhere: every
  // sample must come out as a sample-by-sample walk gives it.
  constexpr uint32_t n = 1500;
  std::vector<float> x(n);
  for (uint32_t i = 0; i < n; ++i) x[i] = static_cast<float>(i % 17) - 3.0f;
  VectorSource s;
  s.measures.push_back({u"x", x, 20});
  const std::vector<MathLapSpan> laps{{0, 5130}, {5130, 20}, {5150, 3}, {5153, 11111}, {16264, 40}};
  const Evaluation e =
      EvaluateFormula(u"lap_integ(x) + 1000 * time() + integ(x) * 0 + deriv(x) * 0", s, n, 20, laps);
  ASSERT_TRUE(e.evaluated);
  float lap = 0, time = 0;
  uint64_t boundary = 5130, elapsed = 0;
  size_t next = 1;
  for (uint32_t i = 0; i < n; ++i) {
    elapsed += 20;
    if (boundary < elapsed && next < laps.size()) {
      boundary = uint64_t{laps[next].startMs} + laps[next].durationMs;
      lap = time = 0;
      ++next;
    }
    ASSERT_NEAR(e.out[i], lap + 1000 * time, 1e-2) << i;
    lap += x[i] * 0.02f;
    time += 0.02f;
  }
  // slip's mean counts the samples of the whole pass (at 1 Hz, where smoothing leaves inputs alone).
  VectorSource slow;
  slow.measures.push_back({u"x", x, 1000});
  const Evaluation slip = EvaluateFormula(u"slip(x * 10 + 200, 2)", slow, n, 1000);
  float mean = 0;
  for (uint32_t i = 0; i < n; ++i)
    mean = (static_cast<float>(i) * mean + (x[i] * 10 + 200) / 2) / static_cast<float>(i + 1);
  for (uint32_t i = 0; i < n; i += 97) EXPECT_FLOAT_EQ(slip.out[i], (x[i] * 10 + 200) / 2 / mean) << i;
}

TEST(MathInterpreter, SamplesReadInPlaceOrCopiedGiveTheSame) {
  constexpr uint32_t n = 700;
  std::vector<float> a(n), b(n);
  for (uint32_t i = 0; i < n; ++i) {
    a[i] = static_cast<float>(i % 13) * 100.0f;
    b[i] = static_cast<float>(i % 7) * 30.0f;
  }
  for (const char16_t* f : {u"(1 - ((Engine - Speed) / Engine)) * 100", u"integ(Engine) - time()",
                            u"IF(GT(Engine,Speed),Engine,Speed)", u"gear(Engine,Speed,1,4)"}) {
    VectorSource s = TwoMeasures(a, b);
    const Evaluation inPlace = EvaluateFormula(f, s, n - 5);
    s.share = false;
    const Evaluation copied = EvaluateFormula(f, s, n - 5);
    EXPECT_EQ(inPlace.out, copied.out);
  }
}

TEST(MathInterpreter, FormulaOverItsOwnSamplesReadsThemAsTheyWere) {
  // The measure being computed is also the formula's input (its samples are the output): the
  // second pass of slip must still read the samples as they were before the first wrote.
  VectorSource s;
  s.measures.push_back({u"x", {100, 200, 300, 400}, 1000});
  MathMeasureTarget target;
  target.sampleCount = 4;
  target.periodMs = 1000;
  target.rateHz = 1;
  target.laps = {{0, 1000000}};
  target.output = s.measures[0].samples.data();
  FormulaEngine engine;
  ASSERT_TRUE(engine.Evaluate(u"slip(x*2, 1)", s, target));
  const float mean = (200 + 400 + 600 + 800) / 4.0f;
  EXPECT_FLOAT_EQ(s.measures[0].samples[0], 200 / mean);
  EXPECT_FLOAT_EQ(s.measures[0].samples[3], 800 / mean);
}

TEST(MathInterpreter, ParseFaultsAndWhatTheyYield) {
  const VectorSource s = TwoMeasures({1, 2}, {3, 4});
  struct Case {
    const char16_t* formula;
    bool evaluated;
    float first;  // outputs start at -99
  };
  const Case cases[] = {
      {u"2*-3", true, 0},         // 108: the multiplication lacks an operand
      {u"1 + foo", true, 0},      // 108 then a failed addition
      {u"foo + 1", true, -99},    // no code at all: the output stays as it was
      {u"sqrt-4", true, 2},       // 106 and 107; the "-" stands for the bracket
      {u"max(1 2)", false, -99},  // argument count
      {u"a$b", false, -99},         {u"(Engine", false, -99},
      {u"(Engine,2)", true, 1},      // 107 recorded, the code built so far runs
      {u"Engine Speed", true, -99},  // one unknown name
      {u"  ", false, -99},           // only the end of the formula
      {u"Engine 2", true, -99},      // one name, Engine2
  };
  for (const Case& c : cases) {
    const std::u16string f(c.formula);
    SCOPED_TRACE(std::string(f.begin(), f.end()));
    const Evaluation e = EvaluateFormula(f, s, 2, 100, {{0, 1000000}}, -99.0f);
    EXPECT_EQ(e.evaluated, c.evaluated);
    EXPECT_EQ(e.out[0], c.first);
  }
  // Empty formula: not evaluated.
  EXPECT_FALSE(EvaluateFormula(u"", s, 2).evaluated);
}

TEST(MathInterpreter, FileWithoutLapsWritesNothing) {
  const VectorSource s = TwoMeasures({1, 2}, {3, 4});
  const Evaluation e = EvaluateFormula(u"Engine+Speed", s, 2, 100, {}, 7.0f);
  EXPECT_TRUE(e.evaluated);
  EXPECT_EQ(e.out[0], 7.0f);
}

TEST(MathInterpreter, InputNamedTwiceTakesOneSlot) {
  VectorSource s = TwoMeasures({1, 2}, {3, 4});
  FormulaEngine engine;
  const std::vector<std::u16string> names{u"Engine", u"Speed"};
  int32_t code = 0;
  ASSERT_TRUE(engine.Compile(u"Speed*Speed+Engine", names, code));
  MathMeasureTarget target;
  target.sampleCount = 2;
  target.periodMs = 100;
  std::vector<InputSlot> slots;
  uint8_t* bytes = engine.Parser().Code();
  EXPECT_EQ(PrepareInputs(bytes, engine.Parser().CodeLength(), s, target, slots), 2);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(std::vector<float>(slots[0].Samples().begin(), slots[0].Samples().end()),
            (std::vector<float>{3, 4}));
  // [3][1][slot] for Speed twice, then Engine as slot 1.
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[6], 0);
  EXPECT_EQ(bytes[11], 1);
}

TEST(MathInterpreter, BoundsOfCallSitesStackAndCode) {
  VectorSource s;
  s.measures.push_back({u"x", {1, 1}});
  auto repeat = [](const std::u16string& part, int n, const std::u16string& glue) {
    std::u16string f;
    for (int i = 0; i < n; ++i) f += (i ? glue : u"") + part;
    return f;
  };
  // 50 call sites of one stateful function work, the 51st fails the sample.
  EXPECT_NEAR(EvaluateFormula(repeat(u"time()", 50, u"+"), s, 2).out[1], 50 * 0.1f, 1e-4);
  EXPECT_EQ(EvaluateFormula(repeat(u"time()", 51, u"+"), s, 2, 100, {{0, 1000000}}, -1).out[1], 0.0f);
  EXPECT_EQ(EvaluateFormula(repeat(u"deriv(x)", 51, u"+"), s, 2, 100, {{0, 1000000}}, -1).out[0], 0.0f);
  EXPECT_EQ(EvaluateFormula(repeat(u"gear(x,x,1,2)", 51, u"+"), s, 2, 100, {{0, 1000000}}, -1).out[0], 0.0f);
  // 128 values on the stack work, 129 fail.
  auto nested = [](int depth) {
    std::u16string f;
    for (int i = 0; i < depth - 1; ++i) f += u"1+(";
    f += u"1";
    f += std::u16string(static_cast<size_t>(depth - 1), u')');
    return f;
  };
  EXPECT_EQ(EvaluateFormula(nested(128), s, 1).out[0], 128.0f);
  EXPECT_EQ(EvaluateFormula(nested(129), s, 1, 100, {{0, 1000000}}, -1).out[0], 0.0f);
  // Code beyond 2048 bytes is not written: the formula is not evaluated.
  const Evaluation big = EvaluateFormula(repeat(u"1", 400, u"+"), s, 1, 100, {{0, 1000000}}, -1);
  EXPECT_FALSE(big.evaluated);
  EXPECT_EQ(big.out[0], -1.0f);
  // Nesting far deeper than a formula field allows stops the parse, not the thread.
  EXPECT_FALSE(
      EvaluateFormula(std::u16string(100000, u'(') + u"1" + std::u16string(100000, u')'), s, 1).evaluated);
}

TEST(MathStatefulFunctions, GearFromLearnedRatios) {
  // One gear throughout: always the lowest gear.
  VectorSource one;
  one.measures.push_back({u"RPM", std::vector<float>(40, 5000)});
  one.measures.push_back({u"V", std::vector<float>(40, 50)});
  const Evaluation e = EvaluateFormula(u"gear(RPM,V,3,3)", one, 40);
  ASSERT_TRUE(e.evaluated);
  for (float v : e.out) EXPECT_EQ(v, 3.0f);

  // Six ratios, each held long enough for a clear peak, at 1 Hz so smoothing does nothing; a
  // standstill first and a short wheel spin last, as a run has them.
  VectorSource six;
  std::vector<float> rpm{1000, 1000}, speed{0, 0};
  const float ratios[] = {0.01f, 0.014f, 0.018f, 0.022f, 0.026f, 0.03f};
  for (int g = 0; g < 6; ++g)
    for (int k = 0; k < 20; ++k) {
      rpm.push_back(4000);
      speed.push_back(4000 * ratios[g]);
    }
  rpm.push_back(4000);
  speed.push_back(4000 * 0.032f);
  six.measures.push_back({u"RPM", rpm, 1000});
  six.measures.push_back({u"V", speed, 1000});
  const Evaluation g6 = EvaluateFormula(u"gear(RPM,V,1,6)", six, 123, 1000);
  ASSERT_TRUE(g6.evaluated);
  EXPECT_EQ(g6.out[0], 1.0f);
  for (int g = 0; g < 6; ++g) EXPECT_EQ(g6.out[2 + g * 20 + 10], static_cast<float>(g + 1)) << g;

  // Gear numbers far apart (their difference does not fit 32 bits) or reversed: a defined
  // spread, results from the lowest gear on.
  const Evaluation wide = EvaluateFormula(u"gear(RPM,V,-1900000000,1900000000)", six, 123, 1000);
  for (float v : wide.out) {
    EXPECT_GE(v, -1.9e9f);
    EXPECT_LE(v, -1.9e9f + 9);
  }
  const Evaluation reversed = EvaluateFormula(u"gear(RPM,V,1900000000,-1900000000)", six, 123, 1000);
  for (float v : reversed.out) EXPECT_EQ(v, 1.9e9f);

  // Twelve gears asked for: at most ten told apart.
  const Evaluation g12 = EvaluateFormula(u"gear(RPM,V,1,12)", six, 123, 1000);
  for (float v : g12.out) {
    EXPECT_GE(v, 1.0f);
    EXPECT_LE(v, 10.0f);
  }
  // Engine never above 1500: every ratio is 0, nothing is counted and all centres are 0, so
  // every ratio reaches every midpoint: the highest gear.
  VectorSource idle;
  idle.measures.push_back({u"RPM", std::vector<float>(10, 1000), 1000});
  idle.measures.push_back({u"V", std::vector<float>(10, 30), 1000});
  for (float v : EvaluateFormula(u"gear(RPM,V,2,5)", idle, 10, 1000).out) EXPECT_EQ(v, 5.0f);
  // Non-finite inputs: no undefined histogram index, a defined result.
  VectorSource bad;
  bad.measures.push_back({u"RPM", {2000, kInf, kNaN, 3000}, 1000});
  bad.measures.push_back({u"V", {20, 30, 40, kInf}, 1000});
  const Evaluation b = EvaluateFormula(u"gear(RPM,V,sqrt(-1),-log(0))", bad, 4, 1000);
  EXPECT_TRUE(b.evaluated);
}

TEST(MathStatefulFunctions, SlipAgainstTheMeanRatio) {
  VectorSource moving;
  moving.measures.push_back({u"RPM", std::vector<float>(10, 6000), 1000});
  moving.measures.push_back({u"V", std::vector<float>(10, 60), 1000});
  for (float v : EvaluateFormula(u"slip(RPM,V)", moving, 10, 1000).out) EXPECT_FLOAT_EQ(v, 1.0f);
  // Standstill samples enter the mean as 0: the moving samples then show more than 1.
  VectorSource stop;
  stop.measures.push_back({u"RPM", {6000, 6000, 50, 50}, 1000});
  stop.measures.push_back({u"V", {60, 60, 0, 0}, 1000});
  const Evaluation e = EvaluateFormula(u"slip(RPM,V)", stop, 4, 1000);
  EXPECT_FLOAT_EQ(e.out[0], 2.0f);
  EXPECT_EQ(e.out[2], 0.0f);
  // slip before gear: two passes, gear gives its ratio.
  const Evaluation both = EvaluateFormula(u"slip(RPM,V)*0 + gear(RPM,V,1,6)", moving, 10, 1000);
  EXPECT_FLOAT_EQ(both.out[5], 0.01f);
}

// At 10 Hz the inputs of functions 35 to 39 are smoothed in place with a half-width of 5 (an
// average over 11 samples) at the start of every pass. A spike of 11 in one sample becomes 1
// over samples 5 .. 15 after one smoothing, and a triangle 11 - |i - 10| over 11ths of it after
// two.
TEST(MathStatefulFunctions, InputsAreSmoothedAtEveryPassAtTheirRate) {
  constexpr uint32_t n = 40;
  std::vector<float> gyro(n, 0.0f), rpm(n, 1000.0f);
  gyro[10] = 11.0f;
  rpm[10] = 1000.0f + 11 * 1100.0f;
  VectorSource s;
  s.measures.push_back({u"V", std::vector<float>(n, 36.0f), 100});  // 10 m/s
  s.measures.push_back({u"G", gyro, 100});
  s.measures.push_back({u"RPM", rpm, 100});
  s.measures.push_back({u"S", std::vector<float>(n, 10.0f), 100});

  // One pass: 1 deg/s at 10 m/s over samples 5 .. 15, 1 x 6.28 / 360 x 10 / 9.80665 g.
  const Evaluation acc = EvaluateFormula(u"bike_acclat(V,G)", s, n, 100);
  ASSERT_TRUE(acc.evaluated);
  for (uint32_t i = 0; i < n; ++i) EXPECT_NEAR(acc.out[i], i >= 5 && i <= 15 ? 0.0177884f : 0.0f, 1e-6) << i;

  // Two passes. Pass 0 reads rpm smoothed once (2100 over samples 5 .. 15, else 1000): the mean
  // ratio is (11 x 210 + 29 x 100) / 40 = 130.25. Pass 1 reads it smoothed twice:
  // 1000 + 100 x (11 - |i - 10|) over samples 5 .. 20, 1000 elsewhere.
  const Evaluation slip = EvaluateFormula(u"slip(RPM,S)", s, n, 100);
  ASSERT_TRUE(slip.evaluated);
  for (uint32_t i = 0; i < n; ++i) {
    const int away = std::abs(static_cast<int>(i) - 10);
    const float twice = i >= 5 && away <= 10 ? 1000.0f + 100.0f * static_cast<float>(11 - away) : 1000.0f;
    EXPECT_NEAR(slip.out[i], twice / 10.0f / 130.25f, 1e-5) << i;
  }
  EXPECT_NEAR(slip.out[5], 1.228407f, 1e-5);
  EXPECT_NEAR(slip.out[16], 1.151631f, 1e-5);
  EXPECT_NEAR(slip.out[30], 0.767754f, 1e-5);
}

TEST(MathStatefulFunctions, BikeAngleAndLateralAcceleration) {
  // Speed in km/h (factor 3.6) and yaw rate in degrees per second giving exactly 1 g.
  const float speed = 36.0f;  // 10 m/s
  const float gyro = 9.80665f / 10.0f / (6.28f / 360.0f);
  VectorSource s;
  s.measures.push_back({u"V", {speed, 0, speed, speed}, 1000});
  s.measures.push_back({u"G", {gyro, gyro, 0, -gyro}, 1000});
  const Evaluation acc = EvaluateFormula(u"bike_acclat(V,G)", s, 4, 1000);
  EXPECT_NEAR(acc.out[0], 1.0f, 1e-5);
  const Evaluation angle = EvaluateFormula(u"bike_angle(V,G)", s, 4, 1000);
  EXPECT_NEAR(angle.out[0], 42.90f, 0.05f);
  EXPECT_EQ(angle.out[1], 0.0f);
  EXPECT_EQ(angle.out[2], 0.0f);
  EXPECT_NEAR(angle.out[3], -42.90f, 0.05f);
  const Evaluation radius = EvaluateFormula(u"bike_cornrad(V,G)", s, 4, 1000);
  EXPECT_NEAR(radius.out[0], 10.0f / (gyro * 6.28f / 360.0f), 1e-3);
  // Never beyond 70 degrees, whatever the acceleration.
  VectorSource fast;
  fast.measures.push_back({u"V", {300, 300, 300}, 1000});
  fast.measures.push_back({u"G", {500, -500, 90}, 1000});
  for (float v : EvaluateFormula(u"bike_angle(V,G)", fast, 3, 1000).out) {
    EXPECT_LE(v, 70.0f);
    EXPECT_GE(v, -70.0f);
  }
}

}  // namespace
