// What the sensor database makes of hand-made ".drk" measures: coded unit fields (TAB with
// digits, VT with a binary unit key), the polynomial of a sensor type with the unit conversion
// of its key, the unit texts by sensor code, the temperature compensation; then the loader's
// result texts and the session-type names. The values are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "parsers/drk/parser/tests/support/drk_open_fixture.h"
#include "parsers/drk/parser/tests/support/hand_made_drk.h"

using namespace drk_open_test;
using namespace hand_drk;

namespace {

// a0 + a1 r + a2 r^2 + a3 r^3 + a4 r^4 with the coefficients of a sensor type.
double Polynomial(double r, double a4, double a3, double a2, double a1, double a0) {
  return a0 + a1 * r + a2 * r * r + a3 * r * r * r + a4 * r * r * r * r;
}
double Pressure52(double r) {
  return Polynomial(r, -2.34896e-14, 2.08466e-10, -5.03418e-7, 0.001825642, -0.35);
}
double Temperature5(double r) {
  return Polynomial(r, 1.6037e-13, 1.6454e-9, -1.189e-5, 0.31, -2.22);
}

std::string Field(std::initializer_list<uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_F(DrkOpenFile, SensorTypesConvertByTheirCodedUnits) {
  // TAB form: key 304 (psi), 2 decimals, unit override 43: sensor type 52 comes out in psi
  // (its own unit 40 is bar) and keeps the override for the rest of the parse, so the next
  // measure of type 52 converts from 43 to the key's 43 (x 1) rather than from 40 (x 14.5).
  const std::string psiOverride = "\t03042043";
  const std::string psi = "\t03042";
  // VT form: the key in the low 12 bits of the word at 1 (100: degrees Celsius), decimals above.
  const std::string celsius = Field({11, 0x64, 0x10, 0, 0, 0, 0, 0, 0, 0});
  std::vector<HandMeasure> measures = {
      {"PressA", psiOverride, 52, 13, 1.0f, 0.0f, {1000, 2000}},
      {"PressB", psi, 52, 13, 1.0f, 0.0f, {1000, 2000}},
      {"PressC", "bar", 52, 13, 1.0f, 0.0f, {2048}},
      {"Water", celsius, 5, 13, 1.0f, 0.0f, {300, 600}},
      {"Yaw", "dps", 42, 13, 1.0f, 0.0f, {600, 600, 600, 600}},
      {"AccX", "m", 10, 13, 1.0f, 0.0f, {2516, 2516}},
      {"Count", "n", 67, 13, 1.0f, 0.0f, {-1}},
      {"Batt", "volt", 68, 13, 1.0f, 0.0f, {2048}},
      {"Temp4", "C", 4, 13, 1.0f, 0.0f, {100, 200}},
      {"Temp45", "C", 45, 13, 1.0f, 0.0f, {2253, 2333}},
      {"Odd", psi, 998, 13, 1.0f, 0.0f, {-20000, 5}},
      {"Manifold", "\t03031", 140, 13, 1.0f, 0.0f, {40}},
      {"ManifoldPsi", psi, 140, 13, 1.0f, 0.0f, {40}},
  };
  std::vector<Bytes> records;
  for (const HandMeasure& m : measures) records.push_back(MeasureRecord(m));
  At<float>(records[4], 92, 100.0f);   // Yaw: P0
  At<float>(records[5], 92, 2079.0f);  // AccX: P0
  const std::string path = data_.File("sensors.drk");
  Write(path, Version400(measures, records));
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  const double v = 2048 * 5.0 / 4096;  // the sample in volts
  ExpectChannels(Channels(opened),
                 {
                     {"PressA", "psi", 0.1, {Pressure52(1000), Pressure52(2000)}},
                     {"PressB", "psi", 0.1, {Pressure52(1000), Pressure52(2000)}},
                     // A plain unit: the formula of type 52 on the volts, in the user's pressure unit.
                     {"PressC",
                      "bar",
                      0.1,
                      {1.4955662 * v - 0.3501648 - 0.3378383 * v * v + 0.1146052 * v * v * v -
                       0.0105788 * v * v * v * v}},
                     // Unit kind 20: the user's temperature unit (Celsius, factor 1), named by the database;
                     // type 5 also takes the compensation of Temp45 below (0, then 10).
                     {"Water", "C", 0.1, {Temperature5(300), Temperature5(600) + 10}},
                     {"Yaw", "\u00B0/sec", 0.1, std::vector<double>(4, 500 * 0.0012207031 / 0.028082998)},
                     {"AccX", "g", 0.1, {1, 1}},
                     {"Count", "#", 0.1, {65535}},
                     {"Batt", "V", 0.1, {2048 * 22.5 / 4096}},
                     // Types 3 to 6 add the first measure of type 45 or 75, converted by its type:
                     // (r - 2173) x 0.125 - 10 gives 0 and 10.
                     {"Temp4", "\u00B0C", 0.1, {100, 210}},
                     {"Temp45", "\u00B0C", 0.1, {0, 10}},
                     // A coded unit on a sensor code the database lacks: its default entry (type
                     // 0, the sample unsigned, no-data samples 0) converts; the field is the text.
                     {"Odd", psi, 0.1, {0, 5}},
                     // Type 140 (mbar): 1.25 r + 760; to key 303 (mbar) x 1, to psi x 0.01: the
                     // table marks that row as a reciprocal, as it does identities, and only a
                     // pace is taken as one.
                     {"Manifold", "mbar", 0.1, {1.25 * 40 + 760}},
                     {"ManifoldPsi", "psi", 0.1, {(1.25 * 40 + 760) * 0.01}},
                 },
                 1e-5f);
}

// The loader's checks in their order, each with its text.
TEST_F(DrkOpenFile, HandMadeHeadersFailWithTheTextsOfTheirCodes) {
  const std::vector<HandMeasure> one = {{"Speed", "km/h", 1, 13, 1.0f, 0.0f, {1, 2}}};
  struct Case {
    const char* name;
    void (*damage)(Bytes&);
    const char* text;
  };
  const Case cases[] = {
      {"version", [](Bytes& f) { At<uint16_t>(f, 2, 300); }, "File has an unknown version."},
      {"signature", [](Bytes& f) { At<uint16_t>(f, 0, 0x5244); }, "File has an unknown signature."},
      {"length", [](Bytes& f) { At<uint32_t>(f, 84, static_cast<uint32_t>(f.size() + 1)); },
       "File has a wrong length stored."},
      {"laps", [](Bytes& f) { At<int16_t>(f, 98, 0); },
       "It's impossible to open test as it doesn't include any lap."},
      {"measures", [](Bytes& f) { At<int16_t>(f, 96, 0); },
       "It's impossible to open test as it doesn't include any measure."},
      {"raw", [](Bytes& f) { At<uint32_t>(f, 121, 0); },
       "It's impossible to open test as it doesn't include any data."},
      {"float", [](Bytes& f) { At<uint32_t>(f, 92, 0); },
       "It's impossible to open test as it doesn't include any data."},
  };
  for (const Case& c : cases) {
    Bytes file = Version400(one, {MeasureRecord(one[0])}, 450);
    c.damage(file);
    const std::string path = data_.File(std::string(c.name) + ".drk");
    Write(path, file);
    EXPECT_EQ(library_->OpenFile(path), 0) << c.name;
    EXPECT_EQ(library_->LastOpenError(), c.text) << c.name;
  }
}

namespace {

// Version 600 with the session-type code at 596 of the championship block; `runs` at 18 of the
// session block, `textSumOff` puts the second group's sum off by one.
Bytes Version600(int32_t sessionType, uint16_t runs = 1, bool textSumOff = false, bool withMeasure = true) {
  std::vector<HandMeasure> measures;
  if (withMeasure) measures.push_back({"Speed", "km/h", 1, 2, 1.0f, 0.0f, {10, 20}});
  const Bytes header = Header(600, measures, 1);
  Bytes session(874, 0);
  At<uint16_t>(session, 18, runs);
  Bytes championship(664, 0);
  At<int32_t>(championship, 596, sessionType);
  const Bytes text = TextBlock();
  const Bytes device(128, 0);
  Bytes file;
  Summed(file, {&header, &session}, 600);
  const size_t group2 = file.size();
  Summed(file, {&text, &championship});
  if (textSumOff) At<uint32_t>(file, group2 + 4, Sum(text) + Sum(championship) + 1);
  Summed(file, {&device});
  for (const HandMeasure& m : measures) {
    const Bytes record = MeasureRecord(m), sensor(356, 0);
    Summed(file, {&record, &sensor});
  }
  const Bytes lap = LapRecord(200, 1, 0, 1), extra(122, 0);
  Summed(file, {&lap, &extra});
  for (uint16_t r = 0; r < runs; ++r) {
    Bytes run(4096, 0);
    At<uint16_t>(run, 0, 1);
    Summed(file, {&run});
  }
  Append(file, RawBlock(measures));
  return file;
}

}  // namespace

TEST_F(DrkOpenFile, Version600GroupAndRunChecksAnswerTheirTexts) {
  Write(data_.File("sum.drk"), Version600(0, 1, true));
  EXPECT_EQ(library_->OpenFile(data_.File("sum.drk")), 0);
  EXPECT_EQ(library_->LastOpenError(), "Checksum error while reading the drk file. Impossible to open it.");
  Write(data_.File("norun.drk"), Version600(0, 0));
  EXPECT_EQ(library_->OpenFile(data_.File("norun.drk")), 0);
  EXPECT_EQ(library_->LastOpenError(), "It's impossible to open test as it doesn't include any run.");
  // From version 600 on a file of runs without measures is not refused: it has no channels.
  Write(data_.File("nomeasure.drk"), Version600(0, 1, false, false));
  const int opened = library_->OpenFile(data_.File("nomeasure.drk"));
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  EXPECT_EQ(library_->Count("get_channels_count", opened), 0);
  EXPECT_EQ(library_->LapsCount(opened), 1);
}

TEST_F(DrkOpenFile, SessionTypeCodesGiveTheirNames) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "Generic testing"}, {2, "Warm-up"}, {20, "Top-Six"}, {21, "Test "}, {29, "3rd Race"},
      {38, "A-Main"},         {41, "Dyno"},   {42, ""},        {-1, ""},      {1000, ""}};
  for (const auto& [code, name] : cases) {
    const std::string path = data_.File("type" + std::to_string(code) + ".drk");
    Write(path, Version600(code));
    const int opened = library_->OpenFile(path);
    ASSERT_GT(opened, 0) << code << ": " << library_->LastOpenError();
    EXPECT_EQ(SessionText(opened, "session_type"), name) << code;
    library_->CloseFile(opened);
  }
}

// Speed sensors (unit kind 30) with a coded unit are named by the user's speed unit, whatever
// the key. A measure marked by byte 661 whose unit is in the VT form has it rewritten into the
// TAB form by its sensor code once its text is made: type 3005 converts to key 601 (degrees),
// from its own radians (x 57.29), while its text stays that of the unit as the file has it.
// On a logger of family 4 the second measure reads as type 91 (the sample as it is).
TEST_F(DrkOpenFile, SpeedUnitsRewrittenUnitsAndTheFamily4Measure) {
  const std::string radians = Field({11, 0x5B, 0x02, 0, 0, 0, 0, 0, 0, 0});  // key 603, 0 decimals
  const std::vector<HandMeasure> measures = {
      {"Wheel38", "\t02041", 38, 13, 1.0f, 0.0f, {1000}},
      {"Bank", "v", 7, 13, 1.0f, 0.0f, {-300, 40}},
      {"Roll", radians, 3005, 13, 1.0f, 0.0f, {10000, 20000}},
  };
  std::vector<Bytes> records;
  for (const HandMeasure& m : measures) records.push_back(MeasureRecord(m));
  At<float>(records[0], 96, 100.0f);
  At<float>(records[0], 100, 1000.0f);
  At<float>(records[0], 104, 2.0f);
  At<float>(records[1], 92, 1.0f);  // a divisor of type 7 that type 91 does not read
  records[2][661] = static_cast<uint8_t>(-3);
  Bytes file = Version400(measures, records);
  file[120] = 4;
  const std::string path = data_.File("speeds.drk");
  Write(path, file);
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  ExpectChannels(Channels(opened),
                 {{"Wheel38", "km/h", 0.1, {1008}},
                  {"Bank", "v", 0.1, {-300, 40}},
                  {"Roll", "rad", 0.1, {(0.0001 * 10000 - 1.57) * 57.29, (0.0001 * 20000 - 1.57) * 57.29}}},
                 1e-5f);
}

// Measures of one name: the later ones take " dup " and a number, the name compared after '_'
// and '%' have become blanks and the ends are trimmed.
TEST_F(DrkOpenFile, MeasuresOfOneNameAreTold) {
  const std::vector<HandMeasure> measures = {
      {"Speed", "km/h", 1, 13, 1.0f, 0.0f, {10}},
      {"Speed", "km/h", 1, 13, 1.0f, 0.0f, {20}},
      {"Speed_%", "km/h", 1, 13, 1.0f, 0.0f, {30}},
      {"Oil_Temp", "C", 19, 13, 1.0f, 0.0f, {40}},
  };
  const std::string path = data_.File("names.drk");
  Write(path, Version400(measures));
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  ExpectChannels(Channels(opened), {{"Speed", "km/h", 0.1, {1}},
                                    {"Speed dup 1", "km/h", 0.1, {2}},
                                    {"Speed dup 2", "km/h", 0.1, {3}},
                                    {"Oil Temp", "\u00B0C", 0.1, {0}}});
}
