// Formulas and built-in channels through the real loader on files built from the format.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"
#include "parsers/drk/math/builtin_channels.h"
#include "parsers/drk/math/drk_math_channel.h"
#include "parsers/drk/sensors/sensor_database.h"
#include "parsers/drk/sensors/sensori.h"

using namespace drk_test;
namespace fs = std::filesystem;

namespace {

// Each test gets its own folder and sensor database. sensors_ keeps the address of database_, so
// database_ must stay declared before it. The tests likewise declare their CDRKGestMathChan ahead
// of the CDRK that is given its address, so it is destroyed later.
class DrkFileFormulas : public ::testing::Test {
 protected:
  DrkFileFormulas() { database_.Build(); }
  // Writes the bytes to a file and reads it back through the real loader. The code starts at -1 so
  // that a reader that never sets it can't pass for success, which is 0. A second call in one test
  // overwrites the same file.
  int Load(CDRK& drk, const Bytes& bytes) {
    const std::string path = folder_.File("f.drk");
    DrkFileBuilder::WriteBytes(path, bytes);
    int code = -1;
    drk.ReadDrackFile(fs::path(path).u16string(), 1, 1, 0, code, nullptr, -1);
    return code;
  }
  // The names come in index order, so comparing the list also checks each measure's position.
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

// The tests rely on these positions: 0 is "Engine", 1 is "Speed", 2 is the math measure "Ratio"
// with the given formula; built-in channels follow. Without code 0 the second measure still has
// the name "Speed", which separates the two conditions "a Speed exists" and "a code-0 measure
// exists". Engine starts with a raw 0 so that formulas dividing by it meet that case.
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

// Device code 48 asks for kinds 1 to 4, so three channels are added behind the file's own
// measures.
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
    // The 100 for an engine value of 0 shows that a division by zero counts as 0 in a formula: (1
    // - 0) * 100.
    const float expected = e[k] == 0 ? 100.0f : (1 - ((e[k] - s[k]) / e[k])) * 100;
    EXPECT_FLOAT_EQ(r[k], expected) << k;
  }
  // The code-0 measure takes the first place in this formula and the engine speed the second. Here
  // these are "Speed" and "Engine", so the text is the stored formula with the names exchanged.
  EXPECT_STREQ(reinterpret_cast<const char*>(drk.Measure(4) + drk::measure::kFormula),
               "(1 - ((Speed - Engine) / Speed)) * 100");
  // CVT is computed by the formula engine: code-0 measure over engine speed.
  const float* cvt = drk.Samples(3);
  ASSERT_TRUE(cvt);
  EXPECT_FLOAT_EQ(cvt[3], s[3] / e[3]);
}

// The "Speed" in the expected list is the file's own measure at index 1, not a built-in channel.
TEST_F(DrkFileFormulas, Device60WithoutACode0MeasureAddsSpeedAndLinear) {
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  DrkFileBuilder file = V600(60, "Engine*2", false);
  ASSERT_EQ(Load(drk, file.Build()), 0);
  // The file's "Speed" measure exists: kind 1 stops; without a code-0 measure only Linear.
  EXPECT_EQ(Names(drk), (std::vector<std::string>{"Engine", "Speed", "Ratio", "Linear"}));
  EXPECT_FLOAT_EQ(drk.Samples(2)[4], drk.Samples(0)[4] * 2);
}

// Among these are a character that is no symbol, a function with one argument instead of two, and
// a bracket left open. None of them makes the load fail: the measure stays in place with zeros.
// Device code 0 adds no channels, hence the count of 3.
TEST_F(DrkFileFormulas, BadFormulasGiveZeros) {
  for (const char* formula : {"a$b", "max(Engine)", "(Engine", ""}) {
    CDRKGestMathChan math;
    CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
    ASSERT_EQ(Load(drk, V600(0, formula).Build()), 0) << formula;
    ASSERT_EQ(drk.MeasureCount(), 3);
    for (uint32_t k = 0; k < drk.SampleCount(2); ++k) EXPECT_EQ(drk.Samples(2)[k], 0.0f) << formula;
  }
}

namespace {

// Sensor code 99 and the math flag go together here as in V600. The kind keeps the builder's
// default, so a test that needs a speed sets it afterwards.
Measure MathMeasure(const char* name, const char* formula, int16_t rateCode = 2) {
  Measure m;
  m.name = name;
  m.math = true;
  m.sensorCode = 99;
  m.rateCode = rateCode;
  m.mathSamples = 10;
  m.formula = formula;
  return m;
}

// The FIA channel lands at index 3 with "Twice" behind it at 4, so a removal shows as "Twice"
// moving up. The formula "old text" lets a test see whether the definition was rewritten.
DrkFileBuilder WithFia(const char* fiaName, int16_t fiaRate) {
  DrkFileBuilder file = V600(0, "Engine*2");
  file.Add(MathMeasure(fiaName, "old text", fiaRate)).Add(MathMeasure("Twice", "Speed*2"));
  return file;
}

int16_t RateCode(const CDRK& drk, int32_t i) {
  return drk::Load<int16_t>(drk.Measure(i), drk::measure::kRateCode);
}
// Points into the measure's record, so read it again after a call that adds or removes measures.
// It also relies on a NUL, which a formula filling the whole field doesn't have.
const char* Formula(const CDRK& drk, int32_t i) {
  return reinterpret_cast<const char*>(drk.Measure(i) + drk::measure::kFormula);
}

}  // namespace

// Kind 6 wants rate code 5 and the file has the channel at 2. The name is matched ignoring case,
// the old measure goes, "Twice" moves from 4 to 3, and the new one is appended in the built-in
// spelling. One out and one in leaves the math count as it was.
TEST_F(DrkFileFormulas, FiaChannelAtAnotherRateIsReplacedAtTheEnd) {
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  ASSERT_EQ(Load(drk, WithFia("flagfia", 2).Build()), 0);
  ASSERT_EQ(Names(drk), (std::vector<std::string>{"Engine", "Speed", "Ratio", "flagfia", "Twice"}));
  const int16_t mathCount = drk::Load<int16_t>(drk.Header(), drk::header::kMathCount);
  drk.AssicuraPresenzaCanaleMatematico(6, true);
  EXPECT_EQ(Names(drk), (std::vector<std::string>{"Engine", "Speed", "Ratio", "Twice", "FlagFIA"}));
  EXPECT_EQ(drk::Load<int16_t>(drk.Header(), drk::header::kMathCount), mathCount);
  EXPECT_EQ(RateCode(drk, 4), 5);
  EXPECT_STREQ(Formula(drk, 4), "FlagFIA");
  EXPECT_EQ(drk.SampleCount(4), drk.MathSampleCount(100));
  // The float block holds exactly the measures' samples, and the math measure that moved down is
  // computed again at its new place.
  uint64_t total = 0;
  // A removal that left the old samples behind, or an addition that didn't grow the block, would
  // break this sum. The header states the same size in bytes, four per float.
  for (int32_t i = 0; i < drk.MeasureCount(); ++i) total += drk.SampleCount(i);
  EXPECT_EQ(drk.FloatBlockSize(), total);
  EXPECT_EQ(drk::Load<uint32_t>(drk.Header(), drk::header::kFloatSize), total * 4);
  ASSERT_TRUE(drk.Samples(3));
  for (uint32_t k = 0; k < drk.SampleCount(3); ++k)
    EXPECT_FLOAT_EQ(drk.Samples(3)[k], drk.Samples(1)[k] * 2) << k;
  EXPECT_TRUE(drk.Modified());
  EXPECT_EQ(drk.MeasureList().size(), 5u);
}

// With the rate code already 5 there is no need for another sample count, so the measure keeps
// index 3 and only its definition is renewed.
TEST_F(DrkFileFormulas, FiaChannelAtItsRateIsUpdatedInPlace) {
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  ASSERT_EQ(Load(drk, WithFia("LimitFIA", 5).Build()), 0);
  drk.AssicuraPresenzaCanaleMatematico(7, true);
  EXPECT_EQ(Names(drk), (std::vector<std::string>{"Engine", "Speed", "Ratio", "LimitFIA", "Twice"}));
  EXPECT_STREQ(Formula(drk, 3), "LimitFIA");
}

TEST_F(DrkFileFormulas, RemoveMeasureTakesOnlyMathMeasures) {
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  DrkFileBuilder file = WithFia("ValFIA", 2);
  Measure speed = MathMeasure("Calc", "Engine/100");
  speed.kind = 3;
  file.Add(speed);
  ASSERT_EQ(Load(drk, file.Build()), 0);
  // There are six measures, so 6 is the first index past the end; 0 and 1 are stored measures,
  // which must not be removed.
  for (int32_t index : {-1, 0, 1, 6, 99}) EXPECT_EQ(drk.RemoveMeasure(index), -1) << index;
  EXPECT_EQ(drk.MeasureCount(), 6);
  // The reference speed behind the removed measure moves down with it.
  const int32_t calc = 5;
  // Written straight into the header so that the reference points behind the measure about to be
  // removed.
  drk::Store<int16_t>(drk.Header(), drk::header::kReferenceSpeed, static_cast<int16_t>(calc));
  ASSERT_EQ(drk.RemoveMeasure(3), 0);
  EXPECT_EQ(drk.ReferenceSpeed(), calc - 1);
  EXPECT_EQ(Names(drk), (std::vector<std::string>{"Engine", "Speed", "Ratio", "Twice", "Calc"}));
  // "Calc" must bring its samples along to index 4, not just its name.
  for (uint32_t k = 0; k < drk.SampleCount(4); ++k)
    EXPECT_FLOAT_EQ(drk.Samples(4)[k], drk.Samples(0)[k] / 100) << k;
  // Removing the reference itself: the first measure of kind 3 takes its place, or none.
  ASSERT_EQ(drk.RemoveMeasure(4), 0);
  // "Calc" was the measure given kind 3, so with it gone no reference speed is left.
  EXPECT_EQ(drk.ReferenceSpeed(), -1);
  EXPECT_EQ(drk.MeasureCount(), 4);
}

TEST_F(DrkFileFormulas, MissingSourcesLeaveTheFileAlone) {
  // The text written through the log facade when a kind cannot be added, line feed included.
  EXPECT_EQ(kWrongMathChannelInsertion, u"VANTOR: Wrong math channel insertion attempt!\n");
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  ASSERT_EQ(Load(drk, V600(0, "Engine*2", false).Build()), 0);
  // Names, block size and the bytes of the first record are copied before the calls, since the
  // record itself could be changed in place.
  const std::vector<std::string> before = Names(drk);
  const size_t floats = drk.FloatBlockSize();
  const std::vector<uint8_t> engine(drk.Measure(0), drk.Measure(0) + drk::kMeasureSize);
  // No code-0 measure for CVT and Drive, kind 1 stopped by the file's "Speed", and kinds outside
  // 1-12.
  for (int kind : {0, 1, 2, 3, 13, -4})
    EXPECT_FALSE(drk.AssicuraPresenzaCanaleMatematico(kind, true)) << kind;
  EXPECT_EQ(Names(drk), before);
  EXPECT_EQ(drk.FloatBlockSize(), floats);
  // Kind 1 stopped by "Speed" does not touch the engine speed measure's parameters either.
  EXPECT_EQ(std::vector<uint8_t>(drk.Measure(0), drk.Measure(0) + drk::kMeasureSize), engine);
}

// Device code 18 asks for kind 5 alone. The existing channel is used under its stored spelling,
// with no second one added, and its formula is replaced.
TEST_F(DrkFileFormulas, ExistingMathChannelIsFoundIgnoringCase) {
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  DrkFileBuilder file = V600(18, "Engine*2");
  file.Add(MathMeasure("speedcalc", "old"));
  ASSERT_EQ(Load(drk, file.Build()), 0);
  EXPECT_EQ(Names(drk), (std::vector<std::string>{"Engine", "Speed", "Ratio", "speedcalc"}));
  // Searching backwards from position 0 tests for a prefix. Only the start is compared, because
  // the divisor depends on the engine measure's parameter.
  EXPECT_EQ(std::string(Formula(drk, 3)).rfind("Engine / ", 0), 0u) << Formula(drk, 3);
}

TEST_F(DrkFileFormulas, ConvertAllMeasuresRedoesTheStoredSamples) {
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  ASSERT_EQ(Load(drk, V600(0, "Engine*2").Build()), 0);
  std::vector<std::vector<float>> before;
  // StoredCount leaves out the math measures. The samples are saved and then overwritten with -1,
  // so they can match again only if the conversion writes every one of them.
  for (int32_t i = 0; i < drk.StoredCount(); ++i) {
    before.emplace_back(drk.Samples(i), drk.Samples(i) + drk.SampleCount(i));
    std::fill(drk.Samples(i), drk.Samples(i) + drk.SampleCount(i), -1.0f);
  }
  const float ratio = drk.Samples(2)[3];
  drk.ConvertAllMeasures();
  for (int32_t i = 0; i < drk.StoredCount(); ++i)
    EXPECT_EQ(std::vector<float>(drk.Samples(i), drk.Samples(i) + drk.SampleCount(i)), before[i]) << i;
  EXPECT_EQ(drk.Samples(2)[3], ratio);  // math measures are left alone

  // Without samples (a header-only load) nothing is converted and nothing breaks.
  CDRK header(u"", u"", nullptr, &sensors_, &math, -1);
  const std::string path = folder_.File("h.drk");
  DrkFileBuilder::WriteBytes(path, V600(0, "Engine*2").Build());
  int code = -1;
  // The second argument is 0 here and 1 in Load; this is what skips the samples. The test passes
  // if the conversion after it simply returns.
  header.ReadDrackFile(fs::path(path).u16string(), 0, 1, 0, code, nullptr, -1);
  header.ConvertAllMeasures();
}

// "Ratio" is input and output at once, the case in which an input slot may not share the measure's
// own samples.
TEST_F(DrkFileFormulas, FormulaNamingItsOwnMeasureReadsItsSamplesAsTheyWere) {
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  ASSERT_EQ(Load(drk, V600(0, "Ratio + Engine").Build()), 0);
  // A new math measure holds zeros when its formula runs.
  for (uint32_t k = 0; k < drk.SampleCount(2); ++k)
    EXPECT_FLOAT_EQ(drk.Samples(2)[k], drk.Samples(0)[k]) << k;
}

TEST_F(DrkFileFormulas, FormulaFieldWithoutItsNulEndsAtTheField) {
  // 256 characters fill the field; what follows in the record is no part of the formula.
  std::string formula = "Engine";
  // 6 characters and 125 times "+1" make exactly 256. If reading ran past the field, the "$$$"
  // would make the formula invalid and the samples 0 instead of Engine + 125.
  for (int i = 0; i < 125; ++i) formula += "+1";
  ASSERT_EQ(formula.size(), 256u);
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  ASSERT_EQ(Load(drk, V600(0, (formula + "$$$").c_str()).Build()), 0);
  for (uint32_t k = 0; k < drk.SampleCount(2); ++k)
    EXPECT_FLOAT_EQ(drk.Samples(2)[k], drk.Samples(0)[k] + 125) << k;
}

// 150000 samples at 1 Hz would become 150 million floats at 1000 Hz, about 600 MB. The refusal
// must come before anything is changed, so the measure count and the block size are compared
// afterwards.
TEST_F(DrkFileFormulas, MathMeasureThatWouldOvergrowTheFloatBlockIsNotAdded) {
  DrkFileBuilder file(600);
  Measure slow;
  slow.name = "Slow";
  slow.rateCode = 0;  // 1 Hz: a math measure at 1000 Hz needs 1000 floats per sample
  slow.raw.assign(150000, 7);
  file.Add(slow).Add(Lap{}).Run(1);
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  ASSERT_EQ(Load(drk, file.Build()), 0);
  DrkMathDefinition definition;
  definition.Init();
  std::strcpy(definition.name, "Fast");
  std::strcpy(definition.formula, "Slow*2");
  definition.enabled = 1;
  definition.rateCode = 8;
  const size_t floats = drk.FloatBlockSize();
  EXPECT_FALSE(drk.AddMathMeasure(definition, false, 0));
  EXPECT_EQ(drk.MeasureCount(), 1);
  EXPECT_EQ(drk.FloatBlockSize(), floats);
  // At 10 Hz it fits.
  definition.rateCode = 2;
  EXPECT_TRUE(drk.AddMathMeasure(definition, false, 0));
  EXPECT_EQ(drk.SampleCount(1), 1500000u);
  // At 10 Hz sample 1000 lies at second 100, which is sample 100 of the 1 Hz measure.
  EXPECT_FLOAT_EQ(drk.Samples(1)[1000], drk.Samples(0)[100] * 2);
}

TEST_F(DrkFileFormulas, ResampleMeasureOfALoadedFile) {
  CDRKGestMathChan math;
  CDRK drk(u"", u"", nullptr, &sensors_, &math, -1);
  ASSERT_EQ(Load(drk, V600(0, "Engine*2").Build()), 0);
  const int16_t period = drk.Info(0).periodMs;
  ASSERT_GT(period, 0);
  std::vector<float> out(4, -1.0f);
  // With the measure's own period the samples come through unchanged, here four of them from
  // sample 2 on.
  ResampleMeasure(drk, 0, 2, period, out.data(), 4);
  EXPECT_EQ(out, (std::vector<float>(drk.Samples(0) + 2, drk.Samples(0) + 6)));
  // Twice the period: every other sample, then zeros where the measure has none.
  std::vector<float> slow(6, -1.0f);
  // Ten samples at twice the period give five values, indexes 0 to 4. Value 1 falls on sample 2,
  // and index 5 is the first one zeroed.
  ResampleMeasure(drk, 0, 0, static_cast<int16_t>(period * 2), slow.data(), 6);
  EXPECT_EQ(slow[1], drk.Samples(0)[2]);
  EXPECT_EQ(slow[5], 0.0f);
  // An unknown measure, a first sample beyond the series, a period of 0: zeros.
  for (auto [index, first, periodMs] : {std::tuple<int32_t, uint32_t, int16_t>{99, 0, period},
                                        {-1, 0, period},
                                        {0, 10, period},
                                        {0, 5000, period},
                                        {0, 0, 0}}) {
    // Refilled with -1 for each case, so the zeros must have been written by the call. First
    // sample 10 is the nearest one beyond the ten samples.
    std::fill(out.begin(), out.end(), -1.0f);
    ResampleMeasure(drk, index, first, periodMs, out.data(), 4);
    EXPECT_EQ(out, std::vector<float>(4, 0.0f)) << index << " " << first << " " << periodMs;
  }
}
