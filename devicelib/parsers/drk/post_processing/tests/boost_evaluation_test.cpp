// The per-sample boost-limit evaluation on plain series: the table and the scalers, the
// integral and its resets, the accumulator and its decay, the counters and the latched flag.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/numeric/scalers.h"
#include "parsers/drk/post_processing/boost_evaluation.h"
#include "parsers/drk/post_processing/boost_table.h"

using namespace drk_post;

namespace {

struct Phase {
  size_t steps;
  float boost;  // the filtered boost, mbar
  float rpm;
  float throttle;
};

// One run from 0 at 10 ms steps over the phases; the table allows 1000 mbar at every speed and
// the pressure of 1010 mbar makes the difference scaler change nothing.
class Evaluation {
 public:
  explicit Evaluation(const std::vector<Phase>& phases, uint32_t flagRateHz = 100) {
    for (const Phase& p : phases) {
      for (size_t k = 0; k < p.steps; ++k) {
        boost_.push_back(p.boost);
        rpm_.push_back(p.rpm);
        throttle_.push_back(p.throttle);
      }
    }
    const size_t n = boost_.size();
    for (auto* v : {&flag_, &limit_, &value_, &integral_, &low_, &high_}) v->assign(n, -1.0f);
    out_.flag = Series(flag_);
    out_.flagRateHz = flagRateHz;
    out_.limit = Series(limit_);
    out_.value = Series(value_);
    out_.integral = Series(integral_);
    out_.lowCrossings = Series(low_);
    out_.highCrossings = Series(high_);
  }
  Evaluation& Run(const BoostTuning& tuning = {}, const CScaler* scaler = nullptr) {
    static const std::vector<float> kRpm = {1000, 9000};
    static const std::vector<float> kBoost = {1000, 1000};
    const CPBoostLimit table(&kRpm, &kBoost);
    const CScalerDifference difference(1010);
    FiaRunInputs in;
    in.runDurationMs = boost_.size() * 10;
    in.rpm = Series(rpm_);
    in.throttle = Series(throttle_);
    in.filtered = &boost_;
    in.boostPeriodMs = 10;
    in.scaler = scaler ? scaler : &difference;
    in.table = &table;
    in.tuning = tuning;
    EvaluateFiaRun(in, out_);
    return *this;
  }
  std::vector<float> flag_, limit_, value_, integral_, low_, high_;

 private:
  static MeasureSeries Series(std::vector<float>& v) {
    return MeasureSeries{v.data(), static_cast<uint32_t>(v.size()), 10};
  }
  std::vector<float> boost_, rpm_, throttle_;
  FiaMeasures out_;
};

}  // namespace

TEST(BoostTable, LookupAtTheEndsAndBetween) {
  const std::vector<float> rpm = {2000, 4000, 8000};
  const std::vector<float> boost = {1200, 1600, 2000};
  const CPBoostLimit table(&rpm, &boost);
  struct Case {
    float rpm;
    float expected;
  };
  for (const Case& c : std::vector<Case>{{0, 1200},
                                         {1999, 1200},
                                         {2000, 1200},
                                         {3000, 1400},
                                         {4000, 1600},
                                         {6000, 1800},
                                         {7999, 1999.9f},
                                         {8000, 2000},
                                         {20000, 2000}}) {
    EXPECT_FLOAT_EQ(table.MaxBoostAt(c.rpm), c.expected) << c.rpm;
  }
  // Points out of order still bracket every speed between the first and the last; only a
  // speed that compares with nothing (no number) falls through to 0.
  const std::vector<float> unordered = {5000, 3000, 9000};
  const CPBoostLimit bad(&unordered, &boost);
  EXPECT_FLOAT_EQ(bad.MaxBoostAt(6000), 1600 + 400 * 3000.0f / 6000);
  EXPECT_EQ(table.MaxBoostAt(std::nanf("")), 0.0f);
}

TEST(BoostTable, ParsedFromRpmEqualsBarLines) {
  const BoostTablePoints t = ParseBoostTable(
      {"comment", "1000=1.5", "bad=2", "3000=0", "-1=2", "4000 = 2.25 bar", "x=", "9000=1e999", ""});
  EXPECT_EQ(t.rpm, (std::vector<float>{1000, 4000}));
  EXPECT_EQ(t.boostMbar, (std::vector<float>{1500, 2250}));
  std::vector<std::string> many(5000, "1000=1");
  EXPECT_EQ(ParseBoostTable(many).rpm.size(), kLargestBoostTable);
}

TEST(BoostEvaluation, ScalersAtPoint95Bar) {
  const float p = 950;
  struct Case {
    const char* what;
    std::unique_ptr<CScaler> scaler;
    float allowed;
  };
  std::vector<Case> cases;
  cases.push_back({"difference: the table value - 60", std::make_unique<CScalerDifference>(p), 940});
  cases.push_back({"percent: p / 1010 of it", std::make_unique<CScalerPercent1>(p), 950.0f / 1010.0f * 1000});
  cases.push_back({"percent 2: 0.95 of it", std::make_unique<CScalerPercent2>(p / 1000), 950});
  for (const Case& c : cases) {
    Evaluation e({{5, 900, 5000, 100}});
    e.Run({}, c.scaler.get());
    for (float v : e.limit_) EXPECT_FLOAT_EQ(v, c.allowed) << c.what;
    for (float v : e.value_) EXPECT_EQ(v, 900) << c.what;
  }
}

TEST(BoostEvaluation, IntegralCountersAndTheLatchedFlag) {
  // 1150 against 1000 mbar: 1.5 mbar s per 10 ms step, so the accumulator reaches 30 at step 19
  // and passes 100 at step 66 (99 -> 100.5).
  Evaluation e({{80, 1150, 5000, 100}});
  e.Run();
  EXPECT_FLOAT_EQ(e.integral_[0], 1.5f);
  EXPECT_FLOAT_EQ(e.integral_[79], 120.0f);
  EXPECT_EQ(e.low_[18], 0);
  EXPECT_EQ(e.low_[19], 1);
  EXPECT_EQ(e.high_[65], 0);
  EXPECT_EQ(e.high_[66], 1);
  EXPECT_EQ(e.flag_[65], 0);
  for (size_t k = 66; k < 80; ++k) EXPECT_EQ(e.flag_[k], 1) << k;
}

TEST(BoostEvaluation, LowThrottleOrSpeedResetsTheIntegralAndTheAccumulatorFollows) {
  for (const Phase& reset : {Phase{1, 1150, 5000, 24}, Phase{1, 1150, 1999, 100}}) {
    Evaluation e({{10, 1150, 5000, 100}, reset, {2, 1150, 5000, 100}});
    e.Run();
    EXPECT_FLOAT_EQ(e.integral_[9], 15.0f);
    EXPECT_EQ(e.integral_[10], 0.0f);
    // A = 0 - I' + A' = 0; then it climbs again from there.
    EXPECT_FLOAT_EQ(e.integral_[11], 1.5f);
    EXPECT_FLOAT_EQ(e.integral_[12], 3.0f);
    EXPECT_EQ(e.low_[12], 0);
  }
}

TEST(BoostEvaluation, TheAccumulatorDecaysUnderTheLimit) {
  // 20 steps above (A = 30, one low crossing), then under the limit: A falls by
  // decay / rate per step and crosses 30 again only when it climbs back.
  Evaluation slow({{20, 1150, 5000, 100}, {10, 900, 5000, 100}, {1, 1150, 5000, 100}});
  slow.Run();
  EXPECT_EQ(slow.low_[19], 1);
  EXPECT_FLOAT_EQ(slow.integral_[29], 30.0f);  // the integral holds under the limit
  // A after 10 decays of 0.05 is 29.5; 1.5 more gives 31 >= 30 > 29.5: a second crossing.
  EXPECT_EQ(slow.low_[30], 2);

  // A flag measure at 0 Hz (rate codes 10 and 14): the decay is infinite, A drops to 0 at
  // once, and climbing back 1.5 crosses nothing.
  Evaluation zeroRate({{20, 1150, 5000, 100}, {1, 900, 5000, 100}, {1, 1150, 5000, 100}}, 0);
  zeroRate.Run();
  EXPECT_EQ(zeroRate.low_[21], 1);
  Evaluation twice({{20, 1150, 5000, 100}, {1, 900, 5000, 100}, {20, 1150, 5000, 100}}, 0);
  twice.Run();
  EXPECT_EQ(twice.low_[40], 2);  // from 0 back to 30 takes all 20 steps
  EXPECT_EQ(twice.low_[39], 1);
}

TEST(BoostEvaluation, LowSpeedForThirtySecondsResetsTheLowCounterButNotTheFlag) {
  BoostTuning tuning;
  tuning.counterLow = 1;  // one low crossing raises the flag
  Evaluation e({{25, 1150, 5000, 100}, {3000, 0, 400, 0}, {1, 0, 400, 0}});
  e.Run(tuning);
  EXPECT_EQ(e.low_[19], 1);
  EXPECT_EQ(e.flag_[19], 1);
  EXPECT_EQ(e.low_[25 + 2998], 1);  // 29.99 s below 500
  EXPECT_EQ(e.low_[25 + 2999], 0);  // 30 s
  EXPECT_EQ(e.flag_[25 + 3000], 1);
}

TEST(BoostEvaluation, ARunShorterThanOneBoostPeriodReadsZeroBoost) {
  std::vector<float> flag(10, -1.0f), value(10, -1.0f);
  FiaMeasures out;
  out.flag = {flag.data(), 10, 10};
  out.flagRateHz = 100;
  out.value = {value.data(), 10, 10};
  const std::vector<float> empty;
  const std::vector<float> rpm = {1000, 9000};
  const std::vector<float> boost = {1000, 1000};
  const CPBoostLimit table(&rpm, &boost);
  const CScalerDifference scaler(1010);
  FiaRunInputs in;
  in.runDurationMs = 50;
  in.filtered = &empty;
  in.boostPeriodMs = 100;
  in.scaler = &scaler;
  in.table = &table;
  EvaluateFiaRun(in, out);
  EXPECT_EQ(value, (std::vector<float>{0, 0, 0, 0, 0, -1, -1, -1, -1, -1}));
}

TEST(BoostEvaluation, SamplesAreWrittenOnlyInsideTheFlagMeasure) {
  std::vector<float> flag(4, -1.0f);
  FiaMeasures out;
  out.flag = {flag.data(), 4, 10};
  out.flagRateHz = 100;
  EXPECT_EQ(FiaStepCount(out, 20, 1u << 31), 2u);
  EXPECT_EQ(FiaStepCount(out, 40, 100), 0u);
  EXPECT_EQ(FiaStepCount(out, 0, 25), 2u);
}
