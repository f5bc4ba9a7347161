// ".drk" files written byte by byte in the test, without the repo's builders, and the values
// worked out by hand: a version-400 file (header, text block, measures, laps, raw samples) and a
// version-600 file (summed groups and records, sensor records, a run).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "parsers/drk/parser/tests/support/drk_open_fixture.h"
#include "parsers/drk/parser/tests/support/hand_made_drk.h"

using namespace drk_open_test;
using namespace hand_drk;

class DrkHandMadeFile : public DrkOpenFile {
 protected:
  void ExpectChannels(const std::string& file, const std::vector<Expected>& expected) {
    const int opened = library_->OpenFile(file);
    ASSERT_GT(opened, 0) << library_->LastOpenError();
    hand_drk::ExpectChannels(Channels(opened), expected);
    EXPECT_EQ(library_->LapsCount(opened), 2);
    EXPECT_EQ(SessionText(opened, "racer"), "Ann Example");
    EXPECT_EQ(SessionText(opened, "vehicle"), "Kart 125");
    EXPECT_EQ(SessionText(opened, "track"), "Lonato");
    last_ = opened;
  }
  int last_ = 0;
};

// Version 400: header, text block, measure records, lap records, then the raw samples to the
// end of the file. Sensor code 1 reads the raw value unsigned over 10, code 77 as it is; both
// then x scale + offset. Rate code 13 is 10 Hz, rate code 12 is 8 Hz (125 ms).
TEST_F(DrkHandMadeFile, Version400FromItsLayout) {
  const std::vector<HandMeasure> measures = {
      {" \tSpeed  ", "C", 1, 13, 2.0f, 1.0f, {0, 100, 250, 35}},
      {"    ", "RPM", 77, 12, 0.5f, -3.0f, {8000, -200, 12, 7, 6}},
  };
  Bytes file = Header(400, measures, 2);
  Append(file, TextBlock());
  for (const HandMeasure& m : measures) Append(file, MeasureRecord(m));
  Append(file, LapRecord(300, 0, 0xCB3434CB, 9));
  Append(file, LapRecord(200, 0, 150, 4));
  Append(file, RawBlock(measures));
  At<uint32_t>(file, 84, static_cast<uint32_t>(file.size()));
  const std::string path = data_.File("hand400.drk");
  Write(path, file);
  ExpectChannels(path, {
                           // Trimmed at both ends; "C" gains the degree sign.
                           {"Speed", "\u00B0C", 0.1, {1, 21, 51, 8}},
                           // A blank name takes "ch_" and the measure index; a channel name
                           // shows its underscores as blanks.
                           {"ch 1", "rpm", 0.125, {3997, -103, 3, 0.5, 0}},
                       });
}

// Version 600: three summed groups (header and session block; text and championship blocks;
// device block), then per measure a summed record header with the measure and sensor records,
// per lap the same with the lap record and its extra, per run one with the run record, then the
// raw samples. Sensor record byte 108 negates the measure.
TEST_F(DrkHandMadeFile, Version600FromItsLayout) {
  std::vector<HandMeasure> measures = {
      {"Speed", "km/h", 1, 2, 1.0f, 0.0f, {10, 20, 30}},
      {"Engine\t", "x", 77, 12, 2.0f, 5.0f, {100, -7, 0, 1}},
  };
  measures[1].negate = true;
  const Bytes header = Header(600, measures, 2);
  Bytes session(874, 0);
  At<uint16_t>(session, 18, 1);  // one run
  Bytes championship(664, 0);
  Text(championship, 0, "Winter Cup");
  At<int32_t>(championship, 596, 21);
  const Bytes text = TextBlock();
  const Bytes device(128, 0);
  Bytes file;
  Summed(file, {&header, &session}, 600);
  Summed(file, {&text, &championship});
  Summed(file, {&device});
  for (const HandMeasure& m : measures) {
    const Bytes record = MeasureRecord(m);
    Bytes sensor(356, 0);
    sensor[108] = m.negate ? 1 : 0;
    Summed(file, {&record, &sensor});
  }
  const Bytes extra(122, 0);
  const Bytes lap1 = LapRecord(300, 1, 0, 1), lap2 = LapRecord(200, 2, 0, 1);
  Summed(file, {&lap1, &extra});
  Summed(file, {&lap2, &extra});
  Bytes run(4096, 0);
  At<uint16_t>(run, 0, 1);
  Summed(file, {&run});
  Append(file, RawBlock(measures));
  const std::string path = data_.File("hand600.drk");
  Write(path, file);
  ExpectChannels(path, {
                           {"Speed", "km/h", 0.1, {1, 2, 3}},
                           {"Engine", "rpm", 0.125, {-205, 9, -5, -7}},
                       });
  EXPECT_EQ(SessionText(last_, "championship"), "Winter Cup");
  // The name of session type 21 ends in a blank.
  EXPECT_EQ(SessionText(last_, "session_type"), "Test ");
}

// Version 320: 98-byte measure records (sensor code at 36, old rate code at 46) and the values
// as floats, each measure (duration / period) of them. The old rate code + 1 is the rate code,
// an old code of 6 or more counting as 1. The values go back to raw samples by sensor type and
// are decoded again: type 7 becomes type 70 with a step of 0.01 (truncated), type 1 keeps
// tenths, type 0 whole numbers.
TEST_F(DrkHandMadeFile, Version320FromItsLayout) {
  struct Old {
    std::string name, unit;
    int16_t sensorCode, oldRate;
    std::vector<float> values;
  };
  const std::vector<Old> old = {
      {"Volt", "bar", 7, 1, {12.345f, 0.5f, 1.25f, 3.999f, 7, 8, 9, 10, 11, 12}},
      {"Wheel", "km/h", 1, 7, {5.55f, 10, 20.26f, 30, 40, 50, 60, 70, 80, 90.99f}},
      {"Engine", "", 0, 0, {3000, 4500}},
  };
  Bytes header(150, 0);
  At<uint16_t>(header, 0, 0x4452);
  At<uint16_t>(header, 2, 320);
  At<uint32_t>(header, 88, 1000);  // 10 samples at 10 Hz, 2 at 2 Hz
  At<uint32_t>(header, 92, 4 * 22);
  At<int16_t>(header, 96, 3);
  At<int16_t>(header, 98, 2);
  At<int16_t>(header, 100, 3);
  Bytes file = header;
  Append(file, TextBlock());
  for (const Old& m : old) {
    Bytes r(98, 0);
    Text(r, 0, m.name);
    Text(r, 20, m.unit);
    At<int16_t>(r, 36, m.sensorCode);
    At<int16_t>(r, 46, m.oldRate);
    Append(file, r);
  }
  Append(file, LapRecord(600, 0, 0, 0));
  Append(file, LapRecord(400, 0, 0, 0));
  for (const Old& m : old) {
    for (float v : m.values) {
      Bytes f(4, 0);
      At<float>(f, 0, v);
      Append(file, f);
    }
  }
  At<uint32_t>(file, 84, static_cast<uint32_t>(file.size()));
  const std::string path = data_.File("hand320.drk");
  Write(path, file);
  std::vector<double> volt, wheel;
  for (float v : old[0].values) volt.push_back(static_cast<float>(static_cast<int32_t>(v / 0.01f)) * 0.01f);
  for (float v : old[1].values) wheel.push_back(static_cast<float>(static_cast<int32_t>(v * 10.0f)) / 10.0f);
  ExpectChannels(path, {
                           {"Volt", "bar", 0.1, volt},
                           {"Wheel", "km/h", 0.1, wheel},
                           {"Engine", "rpm", 0.5, {3000, 4500}},
                       });
}
