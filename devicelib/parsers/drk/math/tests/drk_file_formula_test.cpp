// Formulas and built-in channels through the real loader on files built from the format.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"
#include "parsers/drk/sensors/sensor_database.h"
#include "parsers/drk/sensors/sensori.h"

using namespace drk_test;
namespace fs = std::filesystem;

namespace {

class DrkFileFormulas : public ::testing::Test {
 protected:
  DrkFileFormulas() { database_.Build(); }
  int Load(CDRK& drk, const Bytes& bytes) {
    const std::string path = folder_.File("f.drk");
    DrkFileBuilder::WriteBytes(path, bytes);
    int code = -1;
    drk.ReadDrackFile(fs::path(path).u16string(), 1, 1, 0, code, nullptr, -1);
    return code;
  }
  std::vector<std::string> Names(const CDRK& drk) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < drk.MeasureCount(); ++i)
      names.emplace_back(reinterpret_cast<const char*>(drk.Measure(i)));
    return names;
  }
  ScopedTempFolder folder_;
  CDBSensori database_;
  CSensori sensors_{&database_};
};

DrkFileBuilder V600(uint32_t deviceCode, const char* formula, bool withCode0 = true) {
  DrkFileBuilder file(600);
  Measure engine;
  engine.name = "Engine";
  engine.sensorCode = 77;
  engine.raw = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000};
  file.Add(engine);
  Measure other;
  other.name = "Speed";
  other.sensorCode = withCode0 ? 0 : 5;
  other.raw = {10, 500, 500, 1000, 2000, 2500, 3000, 7000, 0, 9000};
  file.Add(other);
  Measure math;
  math.name = "Ratio";
  math.math = true;
  math.sensorCode = 99;
  math.mathSamples = 10;
  math.formula = formula;
  file.Add(math);
  Lap lap;
  lap.durationMs = 1000;
  file.Add(lap);
  file.Run(1);
  file.DeviceCode(deviceCode);
  return file;
}

}  // namespace

TEST_F(DrkFileFormulas, StoredFormulaAndTheBuiltInChannelsOfDevice48) {
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  ASSERT_EQ(Load(drk, V600(48, "(1 - ((Engine - Speed) / Engine)) * 100").Build()), 0);
  // "Speed" exists, so no kind 1; the code-0 measure is "Speed".
  EXPECT_EQ(Names(drk), (std::vector<std::string>{"Engine", "Speed", "Ratio", "CVT", "Drive", "Linear"}));
  const float* e = drk.Samples(0);
  const float* s = drk.Samples(1);
  const float* r = drk.Samples(2);
  ASSERT_TRUE(e && s && r);
  for (uint32_t k = 0; k < drk.SampleCount(2); ++k) {
    const float expected = e[k] == 0 ? 100.0f : (1 - ((e[k] - s[k]) / e[k])) * 100;
    EXPECT_FLOAT_EQ(r[k], expected) << k;
  }
  EXPECT_STREQ(reinterpret_cast<const char*>(drk.Measure(4) + drk::measure::kFormula),
               "(1 - ((Speed - Engine) / Speed)) * 100");
  // CVT is computed by the formula engine: code-0 measure over engine speed.
  const float* cvt = drk.Samples(3);
  ASSERT_TRUE(cvt);
  EXPECT_FLOAT_EQ(cvt[3], s[3] / e[3]);
}

TEST_F(DrkFileFormulas, Device60WithoutACode0MeasureAddsSpeedAndLinear) {
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  DrkFileBuilder file = V600(60, "Engine*2", false);
  ASSERT_EQ(Load(drk, file.Build()), 0);
  // The file's "Speed" measure exists: kind 1 stops; without a code-0 measure only Linear.
  EXPECT_EQ(Names(drk), (std::vector<std::string>{"Engine", "Speed", "Ratio", "Linear"}));
  EXPECT_FLOAT_EQ(drk.Samples(2)[4], drk.Samples(0)[4] * 2);
}

TEST_F(DrkFileFormulas, BadFormulasGiveZeros) {
  for (const char* formula : {"a$b", "max(Engine)", "(Engine", ""}) {
    CDRKGestMathChan math;
    CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
    ASSERT_EQ(Load(drk, V600(0, formula).Build()), 0) << formula;
    ASSERT_EQ(drk.MeasureCount(), 3);
    for (uint32_t k = 0; k < drk.SampleCount(2); ++k) EXPECT_EQ(drk.Samples(2)[k], 0.0f) << formula;
  }
}
