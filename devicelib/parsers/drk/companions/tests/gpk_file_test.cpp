// The ".gpk" reader on companions built from the layout: positions against GeographicLib's
// CartConvert, the points it leaves out and the damage a copy leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "expected_gpk_positions.inc"
#include "parsers/drk/companions/gpk_file.h"
#include "parsers/drk/companions/tests/support/companion_builders.h"

using namespace companion_test;

namespace {

// About 1 cm: the one-step geodetic conversion the reader uses is off by some millimetres.
constexpr double kDegrees = 1e-7;

GpkBuilder AtReference() {
  return GpkBuilder(kReferenceEcef[0], kReferenceEcef[1], kReferenceEcef[2]);
}

class GpkFile : public ::testing::Test {
 protected:
  // Each call overwrites the same file. The reference position and the error text land in the
  // fixture's members, and the points are appended to whatever the caller's list holds.
  bool Read(const Bytes& bytes, std::vector<GpkTrackPoint>& points) {
    WriteFile(folder.File("session.gpk"), bytes);
    return ReadGpkFile(folder.WidePath() + u"session.gpk", latitude, longitude, points, error);
  }
  std::vector<int32_t> TimesOf(const std::vector<GpkTrackPoint>& points) {
    std::vector<int32_t> times;
    for (const GpkTrackPoint& p : points) times.push_back(p.timeMs);
    return times;
  }
  ScopedTempFolder folder;
  // Both start at -1 so that the test expecting 0 for them cannot pass on values the reader never
  // wrote.
  double latitude = -1;
  double longitude = -1;
  std::string error;
};

TEST_F(GpkFile, PositionsAreTheOffsetsFromTheReferencePoint) {
  GpkBuilder gpk = AtReference();
  int32_t t = 0;
  for (const ExpectedGpkPosition& e : kExpectedGpkPositions)
    gpk.Point({e.east, e.north, e.up, t += 100, 3.0, -4.0, 12.0});
  std::vector<GpkTrackPoint> points;
  ASSERT_TRUE(Read(gpk.Build(), points));
  EXPECT_NEAR(latitude, kReferenceGeodetic[0], kDegrees);
  EXPECT_NEAR(longitude, kReferenceGeodetic[1], kDegrees);
  // Equal counts also need expected positions that differ from their predecessors, since the
  // reader leaves repeats out.
  ASSERT_EQ(points.size(), std::size(kExpectedGpkPositions));
  for (size_t i = 0; i < points.size(); ++i) {
    const ExpectedGpkPosition& e = kExpectedGpkPositions[i];
    SCOPED_TRACE(i);
    EXPECT_NEAR(points[i].latitude, e.latitude, kDegrees);
    EXPECT_NEAR(points[i].longitude, e.longitude, kDegrees);
    // The offsets are compared exactly because the reader passes them through without arithmetic,
    // unlike the converted latitude and longitude.
    EXPECT_EQ(points[i].east, e.east);
    EXPECT_EQ(points[i].north, e.north);
    EXPECT_EQ(points[i].up, e.up);
    EXPECT_EQ(points[i].timeMs, static_cast<int32_t>(100 * (i + 1)));
    EXPECT_DOUBLE_EQ(points[i].speed, 13.0);
  }
}

TEST_F(GpkFile, RepeatedPositionsAndNegativeTimesAreLeftOut) {
  const Bytes bytes = AtReference()
                          .Point({10, 0, 0, 100})
                          .Point({10, 0, 0, 200})  // repeats the previous position
                          .Point({20, 0, 0, -5})   // would wrap as a 64-bit time
                          .Point({10, 0, 0, 300})  // still repeats the last point kept
                          .Point({0, 10, 0, 400})
                          .Point({10, 0, 0, 500})  // a position seen before, not just before
                          .Build();
  std::vector<GpkTrackPoint> points(1);  // appended to
  ASSERT_TRUE(Read(bytes, points));
  // The leading 0 is the default point already in the list. The record at 200 repeats the one at
  // 100, and the one at -5 is dropped before its position is remembered, so 300 is still compared
  // with 100 and goes too. The record at 500 follows the different position of 400 and stays.
  EXPECT_EQ(TimesOf(points), (std::vector<int32_t>{0, 100, 400, 500}));
}

TEST_F(GpkFile, AFirstPointAtLatitudeAndLongitudeZeroIsLeftOut) {
  std::vector<GpkTrackPoint> points;
  // This reference lies on the equator at the prime meridian, so a zero offset gives exactly the
  // 0, 0 that the reader starts comparing with. The second point is 5 m further east, which
  // changes the longitude and keeps it.
  ASSERT_TRUE(Read(GpkBuilder(6378137.0, 0, 0).Point({0, 0, 0, 100}).Point({0, 5, 0, 200}).Build(), points));
  EXPECT_EQ(latitude, 0);
  EXPECT_EQ(longitude, 0);
  EXPECT_EQ(TimesOf(points), (std::vector<int32_t>{200}));
}

TEST_F(GpkFile, DamagedFilesKeepTheRecordsBeforeTheDamage) {
  auto three = [] { return AtReference().Point({1, 0, 0, 10}).Point({2, 0, 0, 20}).Point({3, 0, 0, 30}); };
  const Bytes cutInHeader = [&] {
    Bytes b = AtReference().Build();
    // The 16-byte block header and the 64-byte PROV record stay whole, and 6 of the next header's
    // 16 bytes remain.
    b.resize(16 + 64 + 6);
    return b;
  }();
  const Bytes cutInRecord = [&] {
    Bytes b = three().Build();
    // Taking 100 bytes off leaves 44 of the last record's 144.
    b.resize(b.size() - 100);
    return b;
  }();
  // Damage among the PSOL records still answers true with the points before it, while damage in
  // anything ahead of them answers false with none. PsolTag(1, ...) changes the second record, so
  // the intact third one is not reached.
  struct Case {
    const char* what;
    Bytes bytes;
    bool answer;
    std::vector<int32_t> times;
  } cases[] = {
      {"a count larger than the records", three().Count(9).Build(), true, {10, 20, 30}},
      {"a count smaller than the records", three().Count(2).Build(), true, {10, 20}},
      {"a wrong tag midway", three().PsolTag(1, "PSOX").Build(), true, {10}},
      {"a last record cut short", cutInRecord, true, {10, 20}},
      {"a PSOL block header cut short", cutInHeader, false, {}},
      {"a PROV record with another tag", three().ProvTag("PROW").Build(), false, {}},
      {"an empty file", Bytes(), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<GpkTrackPoint> points;
    // The reader writes the text only on failure, so an earlier case's text would otherwise stay.
    error.clear();
    EXPECT_EQ(Read(c.bytes, points), c.answer);
    EXPECT_EQ(TimesOf(points), c.times);
    EXPECT_EQ(error, c.answer ? "" : "Error reading file");
  }
}

TEST_F(GpkFile, ReadGpkBlocksHandsOverTheRecordsWhole) {
  WriteFile(folder.File("b.gpk"), AtReference().Point({1, 2, 3, 77}).Build());
  GpkProvRecord prov{};
  std::vector<GpkPsolRecord> records;
  ASSERT_TRUE(ReadGpkBlocks(folder.WidePath() + u"b.gpk", prov, records));
  EXPECT_EQ(std::string(prov.begin(), prov.begin() + 4), "PROV");
  ASSERT_EQ(records.size(), 1u);
  // Byte 4 is the low byte of the time, 77, and byte 143 is the record's last, so the two together
  // show that the record arrived in full length.
  EXPECT_EQ(records[0][4], 77);
  EXPECT_EQ(records[0][143], 0x33);
  EXPECT_FALSE(ReadGpkBlocks(folder.WidePath() + u"missing.gpk", prov, records));
}

}  // namespace
