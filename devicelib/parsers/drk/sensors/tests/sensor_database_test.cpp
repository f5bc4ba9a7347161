// The sensor database against the tables as CSV files written from the format description
// (data/*.csv): every row of every table, the counts, and the lookups' edges.
#include "parsers/drk/sensors/sensor_database.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

// The rows of a CSV file without its header line; fields hold no commas.
std::vector<Row> ReadCsv(const std::string& name) {
  // DRK_SENSOR_TABLES_DIR has to be a string with the folder of the CSV files.
  std::ifstream in(std::string(DRK_SENSOR_TABLES_DIR) + "/" + name);
  // A gtest ASSERT can't be used in a function that returns a value. A file that doesn't open
  // therefore yields no rows, and the row count checks of the callers fail as well.
  EXPECT_TRUE(in.good()) << name;
  std::vector<Row> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    Row row;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) row.push_back(field);
    // getline reports no field after a final comma: "254," would give one field only. The empty
    // one is added so that column numbers hold.
    if (!line.empty() && line.back() == ',') row.emplace_back();
    rows.push_back(row);
  }
  return rows;
}

// stoi throws on text that doesn't start with a number, so a malformed row fails the test instead
// of reading as 0.
int I(const std::string& s) {
  return std::stoi(s);
}

// The factor as the description writes it, read as a float.
float F(const std::string& s) {
  // Parsed straight to float, so the exact comparisons below don't depend on a second rounding
  // from double.
  return std::stof(s);
}

TEST(DrkSensorDatabase, UnitNamesAsDescribed) {
  CDBSensori db;
  ASSERT_TRUE(db.IsBuilt());
  const auto rows = ReadCsv("unit_names.csv");
  // The count on both sides matters: the loop only shows that the rows of the file are in the
  // database, and equal counts rule out additional entries there.
  EXPECT_EQ(rows.size(), 64u);
  EXPECT_EQ(db.UnitNames()->size(), 64u);
  for (const Row& r : rows) {
    // A row with just a code stands for an empty name.
    const std::string want = r.size() > 1 ? r[1] : "";
    EXPECT_EQ(db.UnitName(static_cast<uint8_t>(I(r[0]))), want) << r[0];
  }
  EXPECT_EQ(db.UnitName(30), "km/h");
  EXPECT_EQ(db.UnitName(34), "km/h");
  EXPECT_EQ(db.UnitName(103), "in");
  EXPECT_EQ(db.UnitName(240), "in");
  EXPECT_EQ(db.UnitName(250), "_");
  // An empty name and an absent code both read as an empty text, so a caller can't tell them apart
  // by UnitName.
  EXPECT_EQ(db.UnitName(254), "");
  EXPECT_EQ(db.UnitName(150), "");  // absent
  EXPECT_EQ(db.UnitName(52), "Neg g");
  EXPECT_EQ(db.UnitName(44), "kg/cm^2");
  EXPECT_EQ(db.UnitName(123), "rpm/100");
  EXPECT_EQ(db.UnitName(204), "L/100km");
}

TEST(DrkSensorDatabase, UnitKeysAsDescribed) {
  CDBSensori db;
  const auto rows = ReadCsv("unit_keys.csv");
  EXPECT_EQ(rows.size(), 152u);
  EXPECT_EQ(db.UnitKeys()->size(), 152u);
  for (const Row& r : rows) {
    uint8_t code = 0;
    // ASSERT stops here on a missing key, before the code is compared.
    ASSERT_TRUE(db.UnitCodeOfKey(I(r[0]), code)) << r[0];
    EXPECT_EQ(code, I(r[1])) << r[0];
  }
  uint8_t code = 0;
  EXPECT_TRUE(db.UnitCodeOfKey(40, code));
  EXPECT_EQ(code, 150);  // a code without a name
  EXPECT_TRUE(db.UnitCodeOfKey(1711, code));
  EXPECT_EQ(code, 254);
  // Goes both steps, from key to unit code and from that code to its name.
  EXPECT_TRUE(db.UnitCodeOfKey(1700, code));
  EXPECT_EQ(db.UnitName(code), "in");
  // An unknown key and a negative one are refused by the return value.
  EXPECT_FALSE(db.UnitCodeOfKey(11, code));
  EXPECT_FALSE(db.UnitCodeOfKey(-1, code));
}

TEST(DrkSensorDatabase, UnitConversionsAsDescribed) {
  CDBSensori db;
  const auto rows = ReadCsv("unit_conversions.csv");
  EXPECT_EQ(rows.size(), 214u);
  EXPECT_EQ(db.UnitConversions()->size(), 214u);
  size_t reciprocalRows = 0;
  for (const Row& r : rows) {
    const SUnitConversion* c =
        db.FindConversion(static_cast<uint8_t>(I(r[0])), static_cast<uint8_t>(I(r[1])));
    // Must stop the test on a missing pair, since the next lines read through the pointer.
    ASSERT_NE(c, nullptr) << r[0] << "->" << r[1];
    EXPECT_EQ(c->factor, F(r[2])) << r[0] << "->" << r[1];
    EXPECT_EQ(c->offset, F(r[3])) << r[0] << "->" << r[1];
    EXPECT_EQ(c->mode, I(r[4])) << r[0] << "->" << r[1];
    // Adds 1 for each row with mode 1, as the comparison converts to 0 or 1.
    reciprocalRows += c->mode == 1;
  }
  EXPECT_EQ(reciprocalRows, 57u);  // kept as data; see the holder's tests for what mode 1 does
  // The key puts the source in the low and the target in the high half.
  const auto& map = *db.UnitConversions();
  // 1376276 is 21 * 65536 + 20: from unit 20 to unit 21. Swapping the halves would find the
  // opposite conversion.
  ASSERT_EQ(map.count(1376276), 1u);
  EXPECT_EQ(map.at(1376276).factor, 1.8f);
  EXPECT_EQ(map.at(1376276).offset, 32.0f);
  EXPECT_EQ(map.at(1376276).mode, 1);
  // Factors are the written ones in float, not exact physical ratios.
  EXPECT_EQ(db.FindConversion(30, 31)->factor, 0.27f);
  EXPECT_EQ(db.FindConversion(30, 32)->factor, 0.62f);
  EXPECT_EQ(db.FindConversion(71, 70)->factor, 57.29f);
  // The rounded factors don't undo each other: 100 goes to 100 * 1.8 + 32 = 212 and comes back as
  // 212 * 0.55 - 17.77 = 98.83.
  EXPECT_EQ(db.FindConversion(21, 20)->factor, 0.55f);
  EXPECT_EQ(db.FindConversion(21, 20)->offset, -17.77f);
  EXPECT_EQ(db.FindConversion(50, 52)->factor, -1.0f);
  // A pair without a conversion gives null, not a factor of 1; the caller has to choose what to
  // do.
  EXPECT_EQ(db.FindConversion(20, 30), nullptr);
}

TEST(DrkSensorDatabase, SensorTypesAsDescribed) {
  CDBSensori db;
  const auto rows = ReadCsv("sensor_types.csv");
  EXPECT_EQ(rows.size(), 277u);
  EXPECT_EQ(db.SensorTypes()->size(), 277u);
  for (const Row& r : rows) {
    const SSensorType* t = db.FindSensorType(I(r[0]));
    ASSERT_NE(t, nullptr) << r[0];
    EXPECT_EQ(t->id, I(r[0]));
    EXPECT_EQ(t->kind, I(r[1])) << r[0];
    EXPECT_EQ(t->unit, I(r[2])) << r[0];
    // The coefficients come all together or not at all, so the first column decides. They stand
    // from a4 down to a0.
    const bool given = r.size() > 3 && !r[3].empty();
    if (given) {
      EXPECT_EQ(t->a4, F(r[3])) << r[0];
      EXPECT_EQ(t->a3, F(r[4])) << r[0];
      EXPECT_EQ(t->a2, F(r[5])) << r[0];
      EXPECT_EQ(t->a1, F(r[6])) << r[0];
      EXPECT_EQ(t->a0, F(r[7])) << r[0];
    }
    // Kind-1 rows whose calibration is not known say so, so they are never taken as an all-zero
    // polynomial.
    if (t->kind == kSensorKindPolynomial) {
      EXPECT_EQ(t->hasCoefficients, given) << r[0];
    }
  }
  EXPECT_EQ(db.FindSensorType(2), nullptr);
  const SSensorType& fallback = db.SensorTypeOrDefault(2);
  // Compares addresses: the fallback is the one shared default entry and not a copy, so a change
  // to that entry is seen for each code without its own.
  EXPECT_EQ(&fallback, &db.DefaultSensorType());
  EXPECT_EQ(fallback.id, 0);
  EXPECT_EQ(fallback.unit, 0);
  EXPECT_EQ(fallback.kind, 0);
  EXPECT_EQ(db.FindSensorType(10505)->a4, 14.6f);
  EXPECT_EQ(db.FindSensorType(500)->a4, 14.57f);
}

TEST(DrkSensorDatabase, CurvesAsDescribed) {
  CDBSensori db;
  const auto rows = ReadCsv("sensor_curves.csv");
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(db.SensorCurves()->size(), 4u);
  for (const Row& r : rows) {
    SSensorCurve c;
    ASSERT_TRUE(db.FindCurve(static_cast<uint8_t>(I(r[0])), c));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.head[i], I(r[1 + i]));
    // The 14 points lie in columns 4 to 31 as x, y pairs: point 13 has x in column 30 and y in 31,
    // followed by the last value in 32.
    for (int i = 0; i < 14; ++i) {
      EXPECT_EQ(c.points[i].x, I(r[4 + 2 * i])) << r[0] << " point " << i;
      EXPECT_EQ(c.points[i].y, I(r[5 + 2 * i])) << r[0] << " point " << i;
    }
    EXPECT_EQ(c.last, I(r[32]));
  }
  SSensorCurve c;
  // Set beforehand to show that a failed lookup resets the curve and doesn't leave old data in it.
  c.last = 5;
  EXPECT_FALSE(db.FindCurve(100, c));
  EXPECT_EQ(c.last, 0);
  EXPECT_EQ(c.points[3].x, 0);
}

TEST(DrkSensorDatabase, ClearedDatabaseFindsNothing) {
  CDBSensori db;
  // After Clear the lookups must still be callable and answer as for an unknown key.
  db.Clear();
  EXPECT_FALSE(db.IsBuilt());
  EXPECT_EQ(db.UnitName(10), "");
  uint8_t code = 0;
  EXPECT_FALSE(db.UnitCodeOfKey(10, code));
  EXPECT_EQ(db.FindConversion(10, 10), nullptr);
  EXPECT_EQ(db.FindSensorType(0), nullptr);
  // Build fills the same object again, so clearing is not final.
  EXPECT_TRUE(db.Build());
  EXPECT_EQ(db.UnitName(10), "Hz");
}

}  // namespace
