// Each step of a measure's processing on loaded files, raw and converted, and the math
// measures added, replaced and dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/measure_object.h"
#include "parsers/drk/loader/speed_steps.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"
#include "parsers/drk/sensors/sensor_database.h"
#include "parsers/drk/sensors/sensori.h"
#include "parsers/drk/sensors/smoothing.h"
#include "parsers/drk/sensors/tests/unit_fields.h"
#include "units/units_manager.h"

using namespace drk_test;
namespace fs = std::filesystem;

namespace {

// Fills a formula measure with 1, 2, 3, ... as the formula engine would fill it.
class CountingMath : public CDRKGestMathChan {
 public:
  bool EvaluateChannel(CDRK& file, int32_t index) override {
    float* samples = file.Samples(index);
    for (uint32_t k = 0; samples && k < file.SampleCount(index); ++k) samples[k] = static_cast<float>(k + 1);
    ++calls;
    return true;
  }
  int calls = 0;
};

DrkMathDefinition Definition(const char* name, int16_t rateCode, int32_t replace = 0) {
  DrkMathDefinition d;
  d.Init();
  std::snprintf(d.name, sizeof d.name, "%s", name);
  d.enabled = 1;
  d.rateCode = rateCode;
  d.replace = replace;
  return d;
}

std::vector<float> SeriesOf(const CDRK& drk, int32_t i) {
  const float* s = drk.Samples(i);
  return s ? std::vector<float>(s, s + drk.SampleCount(i)) : std::vector<float>{};
}

class MeasureProcessing : public ::testing::Test {
 protected:
  MeasureProcessing() { database_.Build(); }
  // Loads with the body; mode 1 keeps the raw values.
  int Load(CDRK& drk, const Bytes& bytes, int mode) {
    const std::string path = folder_.File("m.drk");
    DrkFileBuilder::WriteBytes(path, bytes);
    int code = -1;
    drk.ReadDrackFile(fs::path(path).u16string(), 1, 1, mode, code, nullptr, -1);
    return code;
  }
  ScopedTempFolder folder_;
  CDBSensori database_;
  CSensori sensors_{&database_};
};

}  // namespace

TEST_F(MeasureProcessing, RawModeScaleOffsetNegationAndStatistics) {
  struct Case {
    const char* what;
    float scale, offset;
    uint8_t negate;
    int16_t flags;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {"as read", 1, 0, 0, 0x400, {100, 101, 102, 103}},
      {"scale and offset", 2, 1, 0, 0x400, {201, 203, 205, 207}},
      {"negated after scaling", 2, 1, 1, 0x400, {-201, -203, -205, -207}},
  };
  for (const Case& c : cases) {
    DrkFileBuilder file(450);
    Measure m;
    m.sensorCode = 7;
    m.raw = {100, 101, 102, 103};
    m.scale = c.scale;
    m.offset = c.offset;
    m.filterFlags = c.flags;
    file.Add(m).Add(Lap{400});
    Bytes bytes = file.Build();
    CDRK drk(u"", u"", nullptr, &sensors_, nullptr, -1);
    ASSERT_EQ(Load(drk, bytes, 1), 0) << c.what;
    if (c.negate) {
      // Version 450 has no sensor records: the negate byte is set as a later version stores it.
      drk.Sensor(0)[108] = 1;
      drk.ProcessMeasure(0, true);
    }
    EXPECT_EQ(SeriesOf(drk, 0), c.expected) << c.what;
    const DrkMeasureInfo& info = drk.Info(0);
    EXPECT_FLOAT_EQ(info.minimum, *std::min_element(c.expected.begin(), c.expected.end())) << c.what;
    EXPECT_FLOAT_EQ(info.maximum, *std::max_element(c.expected.begin(), c.expected.end())) << c.what;
    EXPECT_FLOAT_EQ(info.mean, (c.expected[0] + c.expected[1] + c.expected[2] + c.expected[3]) / 4) << c.what;
  }
}

TEST_F(MeasureProcessing, ConvertedSamplesAreTheSensorConversion) {
  DrkFileBuilder file(600);
  Measure m;
  m.sensorCode = 70;
  m.parameters[0] = 0.5f;
  m.raw = {10, 20, 30, 40, 50};
  m.filterFlags = 0x400;
  file.Add(m).Add(Lap{500}).Run(1);
  CDRK drk(u"", u"", nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file.Build(), 0), 0);
  std::vector<float> expected(5);
  const float parameters[5] = {0.5f, 0, 0, 0, 0};
  sensors_.ConvertSamples(70, DrkSensorParameters(parameters, 5), DrkUnitField("", 0), m.raw.data(), 5,
                          expected.data());
  EXPECT_EQ(SeriesOf(drk, 0), expected);
  ASSERT_EQ(drk.MeasureList().size(), 1u);
  EXPECT_TRUE(CMeasureDisplayEntry::IsRegistered(drk.MeasureList()[0].get()));
}

// A VT unit field keeps its unit override in byte 9, behind NUL bytes, and its decimals in a
// binary word that may hold a NUL byte: the file's whole field reaches the conversion and the
// display texts.
TEST_F(MeasureProcessing, VtUnitFieldsAreReadWhole) {
  DrkFileBuilder file(600);
  // Sensor 70 (r x P0) counts a number; key 304 asks for psi and the override 40 makes the
  // sensor read bar, so the values go through bar to psi (x 14.5).
  Measure overridden;
  overridden.name = "Pressure";
  overridden.sensorCode = 70;
  overridden.parameters[0] = 0.5f;
  overridden.unit = VtUnitField(304, 2, 40);
  overridden.raw = {10, 20};
  overridden.filterFlags = 0x400;
  // A later measure of the same sensor without an override keeps the one of the parse.
  Measure later = overridden;
  later.name = "Pressure 2";
  later.unit = VtUnitField(304, 2, 0);
  // Key 256 with 3 decimals: the word's low byte is 0.
  Measure decimals = overridden;
  decimals.name = "Count";
  decimals.sensorCode = 7;
  decimals.unit = VtUnitField(256, 3, 0);
  file.Add(overridden).Add(later).Add(decimals).Add(Lap{500}).Run(1);
  CDRK drk(u"", u"", nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file.Build(), 0), 0);
  EXPECT_EQ(database_.FindSensorType(70)->unit, 40);
  const std::vector<float> psi{5.0f * 14.5f, 10.0f * 14.5f};
  EXPECT_EQ(SeriesOf(drk, 0), psi);
  EXPECT_EQ(SeriesOf(drk, 1), psi);
  ASSERT_EQ(drk.MeasureList().size(), 3u);
  EXPECT_EQ(drk.MeasureList()[0]->UnitText(), u"psi");
  EXPECT_EQ(drk.MeasureList()[2]->Format(), u"%.3f");
  EXPECT_EQ(drk.MeasureList()[2]->Decimals(), 3);
}

TEST_F(MeasureProcessing, BitListsAndSmoothingPasses) {
  DrkFileBuilder file(600);
  Measure bits;
  bits.bitList = 1;
  bits.raw = {0x03, 0x81, 0x80, 0};
  bits.filterFlags = 0x400;
  Measure smooth;
  smooth.sensorCode = 7;
  smooth.filterFlags = 2;
  for (int k = 0; k < 40; ++k) smooth.raw.push_back(static_cast<int16_t>(k % 5 == 0 ? 50 : 10));
  file.Add(bits).Add(smooth).Add(Lap{4000}).Run(1);
  CDRK drk(u"", u"", nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file.Build(), 0), 0);
  EXPECT_EQ(SeriesOf(drk, 0), (std::vector<float>{12, 18, 8, 0}));
  CDRK raw(u"", u"", nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(raw, file.Build(), 1), 0);
  std::vector<float> twice(smooth.raw.begin(), smooth.raw.end());
  PhaseCompensatedSmoothing(twice.data(), twice.size());
  PhaseCompensatedSmoothing(twice.data(), twice.size());
  EXPECT_EQ(SeriesOf(raw, 1), twice);
}

TEST(SeriesRepairs, SpeedStepsAndMovingAverage) {
  // 500 ms period: 4 samples in 2 s.
  std::vector<float> steps = {5, 5, 5, 9, 9, 9, 9, 9, 0, 0, 0, 0};
  RepairSpeedSteps(steps.data(), static_cast<uint32_t>(steps.size()), 500);
  // A stretch shorter than 2 s becomes a ramp; of a longer one (five 9s) only its last
  // min(5, n - 1) - 1 samples do.
  const std::vector<float> expected = {5, 5 + 4.0f / 3, 5 + 8.0f / 3, 9, 9, 9, 6, 3, 0, 0, 0, 0};
  EXPECT_EQ(steps, expected);
  std::vector<float> shortSeries = {1, 1, 2};
  RepairSpeedSteps(shortSeries.data(), 3, 500);
  EXPECT_EQ(shortSeries, (std::vector<float>{1, 1, 2}));
  std::vector<float> average = {0, 3, 6, 0, 3, 9};
  MovingAverage(average.data(), 6, 1);
  EXPECT_EQ(average, (std::vector<float>{0, 3, 3, 3, 4, 9}));
}

TEST(SeriesRepairs, AMovingAverageIsTheMeanOfEachWindowWhateverTheValues) {
  // The sum slides along the series; each window must still read as its own fresh sum does.
  struct Case {
    const char* what;
    std::function<float(uint32_t)> value;
  };
  const Case cases[] = {
      {"engine speed", [](uint32_t i) { return 800.0f + static_cast<float>((i * 7919) % 12000); }},
      {"scaled sensor", [](uint32_t i) { return static_cast<float>(i % 997) * 0.001f - 0.3f; }},
      {"tiny beside huge", [](uint32_t i) { return i == 500 ? 3e30f : 1e-20f * static_cast<float>(i % 5); }},
      {"a NaN", [](uint32_t i) { return i == 700 ? std::nanf("") : static_cast<float>(i % 13); }},
  };
  for (const Case& c : cases) {
    for (uint32_t k : {0u, 1u, 333u}) {
      std::vector<float> series(3000);
      for (uint32_t i = 0; i < series.size(); ++i) series[i] = c.value(i);
      std::vector<float> expected = series;
      for (uint32_t i = k; i + k < series.size(); ++i) {
        double sum = 0;
        for (uint32_t j = i - k; j <= i + k; ++j) sum += series[j];
        expected[i] = static_cast<float>(sum / (2 * k + 1));
      }
      MovingAverage(series.data(), static_cast<uint32_t>(series.size()), k);
      for (size_t i = 0; i < series.size(); ++i) {
        if (std::isnan(expected[i])) {
          EXPECT_TRUE(std::isnan(series[i])) << c.what << " k " << k << " at " << i;
        } else {
          ASSERT_EQ(series[i], expected[i]) << c.what << " k " << k << " at " << i;
        }
      }
    }
  }
}

TEST_F(MeasureProcessing, MathMeasuresAddedReplacedAndIgnored) {
  CountingMath math;
  math.Definitions().push_back(Definition("Power", 2));
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  DrkFileBuilder file = SmallFile(600, 10);
  ASSERT_EQ(Load(drk, file.Build(), 1), 0);
  ASSERT_EQ(drk.MeasureCount(), 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(drk.Measure(1)), "Power");
  EXPECT_EQ(drk.SampleCount(1), 10u);
  EXPECT_EQ(SeriesOf(drk, 1), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(drk.MeasureList().size(), 2u);
  EXPECT_TRUE(drk.Modified());

  int32_t index = -1;
  bool created = true;
  // Same name in another case: ignored without the replace flag, replaced with it.
  EXPECT_EQ(drk.ApplyMathDefinition(Definition("POWER", 5), index, created), 0);
  EXPECT_FALSE(created);
  EXPECT_EQ(drk.SampleCount(1), 10u);
  EXPECT_EQ(drk.ApplyMathDefinition(Definition("POWER", 5, 1), index, created), 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(index, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(drk.Measure(1)), "POWER");
  EXPECT_EQ(drk.SampleCount(1), 100u);  // 100 Hz over the 1 s of the 10 Hz measure
  EXPECT_EQ(SeriesOf(drk, 1).back(), 100.0f);
  EXPECT_EQ(SeriesOf(drk, 0).size(), 10u);
  // Disabled definitions change nothing.
  DrkMathDefinition off = Definition("Off", 2);
  off.enabled = 0;
  EXPECT_EQ(drk.ApplyMathDefinition(off, index, created), -1);
  // A new name is appended; every pointer stays inside the new float block.
  EXPECT_EQ(drk.ApplyMathDefinition(Definition("Torque", 8), index, created), 0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(drk.SampleCount(2), 1000u);
  EXPECT_EQ(SeriesOf(drk, 2)[999], 1000.0f);
  EXPECT_EQ(SeriesOf(drk, 1).back(), 100.0f);
  EXPECT_EQ(drk.FloatBlockSize(), 10u + 100u + 1000u);
}

TEST_F(MeasureProcessing, RatesWithoutFrequencyAndRunWindowsStayInsideTheirSeries) {
  DrkFileBuilder file(600);
  Measure rpm;
  rpm.sensorCode = 77;
  rpm.parameters[0] = 2.0f;
  rpm.filterFlags = 0x400;
  rpm.raw = std::vector<int16_t>(10, 40);
  Measure slow;
  slow.rateCode = 10;  // 0 Hz: says nothing about the math measures' length
  slow.raw = {1};
  file.Add(rpm).Add(slow).Add(Lap{1000}).Run(1);
  CDRK drk(u"", u"", nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file.Build(), 1), 0);
  EXPECT_EQ(drk.MathSampleCount(100), 100u);
  // Ratio at 100 Hz over a run of 1 s: the rpm measure has only 10 samples.
  DrkMathDefinition ratio = Definition("Ratio", 5);
  ASSERT_TRUE(drk.AddMathMeasure(ratio, true, 5));
  const std::vector<float> values = SeriesOf(drk, 2);
  ASSERT_EQ(values.size(), 100u);
  for (size_t k = 0; k < 10; ++k) EXPECT_EQ(values[k], 20.0f) << k;
  for (size_t k = 10; k < 100; ++k) EXPECT_EQ(values[k], 0.0f) << k;
  EXPECT_EQ(drk::Load<int32_t>(drk.Measure(2), 38), 2);
}

// Three recorded measures of one 50 s recording (1000, 100 and 10 Hz) and a stored math measure
// at 1000 Hz, loaded with some of their rate codes changed after the build.
TEST_F(MeasureProcessing, MathMeasuresSpanTheLongestRecordingButNoHourLongClaimBeyondIt) {
  struct Case {
    const char* what;
    int16_t rates[3];
    uint32_t mathSamples;
  };
  const Case cases[] = {
      {"sound", {8, 5, 2}, 50000},
      // A span beyond twice the middle one and over 70 minutes, held by few of the samples, is a
      // claim: 5000 s of throttle.
      {"throttle at 1 Hz", {8, 0, 2}, 50000},
      // A shorter one is followed: the math measure takes the longest recording, 500 s of speed.
      {"speed at 1 Hz", {8, 5, 0}, 500000},
      {"throttle at 50 Hz", {8, 4, 2}, 100000},
      // Two stretched: the middle span is one of theirs, 500 s of speed; throttle's hour is not.
      {"throttle and speed at 1 Hz", {8, 0, 0}, 500000},
  };
  for (const Case& c : cases) {
    DrkFileBuilder file(450);
    const uint32_t samples[3] = {50000, 5000, 500};
    for (int i = 0; i < 3; ++i) {
      Measure m;
      m.name = "ch" + std::to_string(i);
      m.sensorCode = 70;
      m.rateCode = c.rates[i];
      m.raw.assign(samples[i], 1);
      file.Add(m);
    }
    Measure math;
    math.name = "Math";
    math.math = true;
    math.rateCode = 8;
    file.Add(math).Add(Lap{50000});
    CountingMath counting;
    CDRK drk(u"", u"", nullptr, &sensors_, &counting, -1);
    ASSERT_EQ(Load(drk, file.Build(), 1), 0) << c.what;
    ASSERT_EQ(drk.MeasureCount(), 4) << c.what;
    EXPECT_EQ(drk.SampleCount(3), c.mathSamples) << c.what;
    EXPECT_EQ(drk.MathSampleCount(1000), c.mathSamples) << c.what;
    // The recorded measures keep their own samples and rates.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(drk.SampleCount(i), samples[i]) << c.what;
  }
}

// The built-in "Speed" from engine speed: rpm / 60000 x small teeth x wheel mm x 3.6 / large
// teeth in km/h, a tooth count of 0 taking its default (18 for the smaller, 80 for the larger)
// on its own. At 6000 rpm with a 1524 mm wheel: 0.1 x 18 x 1524 x 3.6 / 50 = 197.5104.
TEST_F(MeasureProcessing, SpeedFromGearingDefaultsEachToothCountOnItsOwn) {
  const float* inverse = CUserUnitsOfMeasureMgr::Instance().GetInverseSpeedFactor();
  ASSERT_TRUE(inverse);
  ASSERT_NEAR(1.0f / *inverse, 3.6f, 1e-5);  // km/h
  struct Case {
    uint32_t teethA, teethB;
    float wheelMm;
    float expected;
  };
  const Case cases[] = {
      {0, 50, 1524, 197.5104f},  // 0.1 x 18 x 1524 x 3.6 / 50
      {50, 0, 0, 197.5104f},     // the same, the wheel defaulted too
      {0, 0, 1524, 123.444f},    // 0.1 x 18 x 1524 x 3.6 / 80
      {90, 15, 1800, 108.0f},    // 0.1 x 15 x 1800 x 3.6 / 90
  };
  for (const Case& c : cases) {
    DrkFileBuilder file(600);
    Measure rpm;
    rpm.name = "RPM";
    rpm.sensorCode = 77;
    rpm.filterFlags = 0x400;
    rpm.raw = std::vector<int16_t>(10, 6000);
    file.Add(rpm).Add(Lap{1000}).Run(1).Gearing(c.teethA, c.teethB, c.wheelMm);
    CDRK drk(u"", u"", nullptr, &sensors_, nullptr, -1);
    ASSERT_EQ(Load(drk, file.Build(), 1), 0);
    ASSERT_TRUE(drk.AddMathMeasure(Definition("GearSpeed", 2), true, 1));
    const std::vector<float> values = SeriesOf(drk, 1);
    ASSERT_EQ(values.size(), 10u);
    for (size_t k = 0; k < values.size(); ++k)
      EXPECT_NEAR(values[k], c.expected, 1e-3) << c.teethA << "/" << c.teethB << " sample " << k;
  }
}

TEST_F(MeasureProcessing, PressureCompensationStopsAtTheLastCompensationSample) {
  // 100 samples at 100 Hz, compensated by a 10 Hz measure that holds only 3 samples.
  DrkFileBuilder file(600);
  Measure pressure;
  pressure.sensorCode = 3;
  pressure.rateCode = 5;
  pressure.filterFlags = 0x400;
  pressure.raw = std::vector<int16_t>(100, 200);
  Measure compensation;
  compensation.sensorCode = 45;
  compensation.filterFlags = 0x400;
  compensation.raw = {10, 20, 30};
  file.Add(pressure).Add(compensation).Add(Lap{1000}).Run(1);
  CDRK drk(u"", u"", nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file.Build(), 0), 0);
  const std::vector<float> values = SeriesOf(drk, 0);
  const std::vector<float> own = [&] {
    std::vector<float> out(100);
    const float none[5] = {};
    sensors_.ConvertSamples(3, DrkSensorParameters(none, 5), DrkUnitField("km/h", 4), pressure.raw.data(),
                            100, out.data());
    return out;
  }();
  const std::vector<float> added = SeriesOf(drk, 1);
  ASSERT_EQ(values.size(), 100u);
  ASSERT_EQ(added.size(), 3u);
  EXPECT_FLOAT_EQ(values[0], own[0] + added[0]);
  EXPECT_FLOAT_EQ(values[15], own[15] + added[1]);
  for (size_t j = 30; j < 100; ++j) EXPECT_FLOAT_EQ(values[j], own[j] + added[2]) << j;
}
