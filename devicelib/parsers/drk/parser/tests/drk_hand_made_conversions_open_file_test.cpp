// The raw-sample formulas by sensor type, through the library: one hand-made version-400 file
// whose measures carry plain unit texts (so each converts by the formula of its own sensor
// code, with scale 1 and offset 0) and the five sensor parameters the formula reads. The
// values are worked out by hand from the formulas.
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

struct Conversion {
  int16_t type;
  std::vector<float> parameters;  // P0 .. P4
  std::vector<int16_t> raw;
  std::vector<double> values;
  std::string units = "u";  // the plain unit text, unless the sensor code names one
};

double V(double raw) {
  return raw * 5.0 / 4096;
}
double MilliV(double raw) {
  return raw * 5000.0 / 4096;
}
double Type12(double raw) {
  const double x = MilliV(raw);
  if (x < 120) return 1.39803 - 0.00850618 * x + 4.44224e-05 * x * x;
  if (x < 740) return 0.990601 + 0.000150707 * x - 2.59702e-07 * x * x;
  return 0.0124237 * x - 3.36867 - 8.88982e-06 * x * x;
}
double Type58(double raw) {
  const double v = V(raw);
  return v <= 3 ? 14.9779 * v - 4.94241 - 5.41755 * v * v + 0.864796 * v * v * v
                : 66.1258 - 29.3889 * v - 0.393661 * v * v + 1.48777 * v * v * v;
}
double Type55(double raw) {
  const double v = V(raw);
  return 125.782 - 58.3649 * v + 8.83473 * v * v - 0.104499 * v * v * v;
}
double Type59(double raw) {
  const double v = V(raw);
  return 154.0259 - 104.2671 * v + 46.17218 * v * v - 9.889624 * v * v * v + 0.7854 * v * v * v * v;
}
double Type89(double raw) {
  const double v = V(raw);
  return 0.48277232 * v - 0.1193169 - 0.0135828 * v * v + 0.00542116 * v * v * v;
}
// A point of a calibration table, then the 0.049 step.
double Table(double x, double x0, double y0, double x1, double y1) {
  return y0 + (x - x0) / (x1 - x0) * (y1 - y0) + 0.049;
}
// The ten 16-bit calibration values of the gear types, laid over the five parameters.
std::vector<float> GearPoints(const std::vector<uint16_t>& points) {
  std::vector<float> parameters(5);
  std::memcpy(parameters.data(), points.data(), 20);
  return parameters;
}

}  // namespace

TEST_F(DrkOpenFile, SensorTypesConvertTheirRawSamplesByTheirFormulas) {
  // Types 3 to 6 take the samples of the first measure of type 45 or 75 added: here the T75
  // below, (1040 - r) / 4.9152 + 25 at every time.
  const double t75 = 1000 / 4.9152 + 25;
  const std::vector<Conversion> conversions = {
      // u; P2 = -666 scales by T[P0] / T[P3], T = (1, 2, 3, 4, 6, 0.5, 5); no-data samples give 0.
      {0, {1, 0, -666, 4, 0}, {300, -1, -20000}, {100, 65535.0 / 3, 0}, "rpm"},
      // u / 10; P2 = -666 with P3 and P4 above 0 scales by (P1 / P4) x (P3 / P0).
      {1, {6, 8, -666, 3, 2}, {100, 55}, {20, 11}},
      // The table of type 5 on the absolute value, the sign restored after the 0.049 step; beyond
      // the last point along the last segment.
      {5, {}, {-268, 200, 5000}, {-80.049 + t75, 60.049 + t75, Table(5000, 4001, 1200, 4293, 1300) + t75}},
      // (r - P0) / ((P2 - P0) / P1).
      {7, {100, 2, 500, 0, 0}, {300, 100}, {1, 0}},
      // Two-sided through P0: towards P3 scaled to P4, towards P1 scaled to P2.
      {8, {1000, 0, -50, 2000, 100}, {1500, 500}, {50, -25}},
      {11, {2079, 0, 0, 0, 0}, {2516}, {-1}, "g"},
      {12, {}, {50, 200, 700}, {Type12(50), Type12(200), Type12(700)}},
      // P1 - P0 m + V m with m = (P3 - P1) / (P2 - P0); type 46 the same on 100 V.
      {17, {0, 0, 5, 100, 0}, {2048}, {50}},
      {46, {0, 0, 500, 100, 0}, {4096}, {100}},
      // r x P0 without the no-data rule.
      {19, {0.5f, 0, 0, 0, 0}, {-20000}, {-10000}},
      {30, {10, 3, 2, 0, 0}, {110}, {150}},
      // sqrt(max((r - P0) P1 / (P2 - P0), 0)) x P3 x 50.399998, or 0 below 15.
      {38, {0, 100, 1000, 2, 0}, {1000, 1, 0}, {1008, std::sqrt(0.1) * 2 * 50.399998, 0}},
      {55, {}, {1024}, {Type55(1024)}},
      {58, {}, {2048, 3277}, {Type58(2048), Type58(3277)}},
      {59, {}, {1500}, {Type59(1500)}},
      {68, {}, {4096}, {22.5}, "V"},
      {75, {}, {40, 40, 40, 40}, {t75, t75, t75, t75}},
      {76, {}, {4096}, {12.25}, "V"},
      // r; P2 = -666 scales by P1 / P4.
      {77, {0, 3, -666, 0, 2}, {1000}, {1500}, "rpm"},
      // Decreasing table: at a point, and between two.
      {81, {}, {2071, 1000}, {12.049, Table(1000, 1103, 41, 848, 51)}},
      {84, {}, {1410}, {Table(1410, 1148, 0, 1673, 20) / 10}, "bar"},
      {87, {}, {1911}, {(544 + 0.049) / 1000}, "bar"},
      {89, {}, {3000}, {Type89(3000)}, "bar"},
      // P0 + P1 x + ... on the millivolts.
      {86, {1, 0.01f, 0, 0, 0}, {4096}, {51}},
      // Gear: 0 for 0, 10 above 4096, else the nearest point (the lower on a tie).
      {90,
       GearPoints({100, 500, 900, 1300, 1700, 2100, 2500, 2900, 3300, 3700}),
       {0, 5000, 950, 1100},
       {0, 10, 2, 2},
       "#"},
      {91, {}, {-12289, -12288}, {0, -12288}},
      {92, {}, {123}, {12.3}},
      // Gear with hold: a point out of its band keeps the gear before.
      {99,
       GearPoints({500, 1000, 1500, 9000, 9000, 9000, 9000, 9000, 9000, 9000}),
       {520, 760, 990, -5},
       {0, 0, 1, 0},
       "#"},
      {337, {}, {-1}, {65535}},
      {998, {}, {-20000}, {45536}},
      {999, {10, 20, 0, 0, 0}, {-1, 0}, {20, 10}},
      {-1, {}, {-2}, {65534}},
      // A type no row names: the sample unsigned.
      {3, {}, {-5}, {65531 + t75}},
  };
  std::vector<HandMeasure> measures;
  std::vector<Bytes> records;
  std::vector<Expected> expected;
  for (const Conversion& c : conversions) {
    const std::string name = "T" + std::to_string(c.type);
    measures.push_back({name, "u", c.type, 13, 1.0f, 0.0f, c.raw});
    Bytes record = MeasureRecord(measures.back());
    for (size_t k = 0; k < c.parameters.size(); ++k) At<float>(record, 92 + 4 * k, c.parameters[k]);
    records.push_back(record);
    expected.push_back({name, c.units, 0.1, c.values});
  }
  const std::string path = data_.File("types.drk");
  Write(path, Version400(measures, records));
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  ExpectChannels(Channels(opened), expected, 2e-5f);
}

namespace {

struct EarlyMeasure {
  int16_t type;
  std::vector<float> parameters;  // P0 .. P4
  std::vector<float> values;      // as the file stores them
  std::vector<double> expected;   // back to raw by type, then decoded
  std::string units = "u";
};

}  // namespace

// Versions 100 to 320 store values; each measure goes back to raw samples by its type (results
// truncated towards zero, kept to their low 16 bits) and is decoded by the type it then has.
// 98-byte records: sensor code at 36, old rate code at 46, P0 to P3 at 58, P4 at 74.
TEST_F(DrkOpenFile, EarlyVersionsTurnTheirValuesBackToRawByType) {
  const std::vector<EarlyMeasure> measures = {
      // Type 5 becomes the linear type 70 with P0 = 0.1 (12.34 / 0.1 is 123.399... in floats).
      {5, {}, {12.34f, 50}, {123 * 0.1f, 50}},
      // Type 12 becomes type 70 with P0 = 0.001; in floats 0.5 / 0.001 is 499.99997.
      {12, {}, {0.5f, 1.25f}, {499 * 0.001f, 1250 * 0.001f}},
      {8, {1000, 0, -50, 2000, 100}, {50, -25}, {50, -25}},
      // Type 9 is no decoding type: its raw value comes out as it is.
      {9, {10, 2, 4, 0, 0}, {3, 1}, {16, 12}},
      {10, {2079, 0, 0, 0, 0}, {1.5f, 0}, {(2734 - 2079) / 437.0, 0}, "g"},
      {11, {2079, 0, 0, 0, 0}, {1, 0}, {1, 0}, "g"},
      {17, {0, 0, 1, 1, 0}, {2.5f, 1.25f}, {2.5, 1.25}},
      {18, {0, 0, 1, 1, 0}, {25, 12.5f}, {25, 12.5}},
      {38, {0, 100, 100, 1, 0}, {100.8f, 0}, {100.8, 0}},
      {42, {}, {10, 0}, {230 * 0.0012207031 / 0.028082998, 0}, "\u00B0/sec"},
      // Back through (v + 273.15) x 0.01 x 4096 / 5, forward through (r - 2173) x 0.125 - 10.
      {45, {}, {25, 25}, {(2442 - 2173) * 0.125 - 10, (2442 - 2173) * 0.125 - 10}},
      {46, {0, 0, 1, 1, 0}, {250, 125}, {250, 125}},
      {68, {}, {11.25f, 0}, {11.25, 0}, "V"},
      // 56 becomes 84, no row of its own: v / 0.01, then the table of type 84.
      {56,
       {},
       {12, 12},
       {((1200 - 1148) / 525.0 * 20 + 0.049) / 10, ((1200 - 1148) / 525.0 * 20 + 0.049) / 10},
       "bar"},
      {999, {0, 100, 0, 0, 0}, {50, 100}, {32767 * 100 / 65535.0, 100}},
      // Only the low 16 bits of 70000 stay: 4464.
      {0, {}, {70000, 12}, {4464, 12}, "rpm"},
  };
  Bytes header(150, 0);
  At<uint16_t>(header, 0, 0x4452);
  At<uint16_t>(header, 2, 100);
  At<uint32_t>(header, 88, 200);  // 2 samples at 10 Hz
  At<uint32_t>(header, 92, static_cast<uint32_t>(4 * 2 * measures.size()));
  At<int16_t>(header, 96, static_cast<int16_t>(measures.size()));
  At<int16_t>(header, 98, 1);
  At<int16_t>(header, 100, static_cast<int16_t>(measures.size()));
  Bytes file = header;
  Append(file, TextBlock());
  std::vector<Expected> expected;
  for (const EarlyMeasure& m : measures) {
    Bytes r(98, 0);
    const std::string name = "T" + std::to_string(m.type);
    Text(r, 0, name);
    Text(r, 20, "u");
    At<int16_t>(r, 36, m.type);
    At<int16_t>(r, 46, 1);  // rate code 2: 10 Hz
    for (size_t k = 0; k < m.parameters.size(); ++k) At<float>(r, k < 4 ? 58 + 4 * k : 74, m.parameters[k]);
    Append(file, r);
    expected.push_back({name, m.units, 0.1, m.expected});
  }
  Append(file, LapRecord(200, 0, 0, 0));
  for (const EarlyMeasure& m : measures) {
    for (float v : m.values) {
      Bytes f(4, 0);
      At<float>(f, 0, v);
      Append(file, f);
    }
  }
  At<uint32_t>(file, 84, static_cast<uint32_t>(file.size()));
  const std::string path = data_.File("early.drk");
  Write(path, file);
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  ExpectChannels(Channels(opened), expected, 2e-5f);
}

// Speed measures (kind 3: sensor code 1 among others) get their steps repaired: a stretch of
// 2 or more equal non-zero samples shorter than 2 s becomes the straight line to the sample
// after it, examined only from positions before the last 2 s of the series. Types 91, 92, 95
// and 96 take a moving average of half-width rate / 3 (3 at 10 Hz), the first and last 3
// samples kept.
TEST_F(DrkOpenFile, SpeedStepsAreRepairedAndCountersAveraged) {
  std::vector<int16_t> speed = {0, 100, 100, 100, 200, 200};
  speed.resize(25, 300);
  std::vector<double> repaired = {0, 10, 10 + 10.0 / 3, 10 + 20.0 / 3, 20, 25};
  repaired.resize(25, 30);
  const std::vector<HandMeasure> measures = {
      {"Speed", "km/h", 1, 13, 1.0f, 0.0f, speed},
      {"Counter", "n", 92, 13, 1.0f, 0.0f, {0, 70, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  const std::string path = data_.File("steps.drk");
  Write(path, Version400(measures));
  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  ExpectChannels(Channels(opened),
                 {{"Speed", "km/h", 0.1, repaired}, {"Counter", "n", 0.1, {0, 7, 0, 1, 1, 0, 0, 0, 0, 0}}},
                 1e-5f);
}
