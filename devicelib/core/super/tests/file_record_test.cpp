/*
 * Checks how an SFileXRK record copies windows of samples and which of its GPS channels it
 * exports. Window bounds go in as microseconds, raw fixes hold milliseconds, and copied times come
 * out in seconds, so the expected numbers cross all three units. The raw-fix tests share one
 * generated record; the GPS tests fill the time axis and the entries by hand, sample i of an entry
 * belonging to time i of gpsTimes. A copy returns the number of samples written, or -1 for an
 * exported channel that does not exist.
 */
#include <gtest/gtest.h>

#include "core/parser/tests/support/fake_gps_source.h"
#include "core/super/file_record.h"

namespace {

// Raw fixes every 100 ms from 1000 ms, with ECEF X = index in cm.
SFileXRK WithFixes(int count) {
  SFileXRK record("/data/run.xrk");
  for (int i = 0; i < count; ++i) {
    FixFields fields;
    // Time and X both encode the index, so a wrong pick shows in either array: fix 3 is at 1300 ms
    // with X = 3 cm.
    fields.loggerMs = 1000 + 100 * static_cast<uint32_t>(i);
    fields.x = i;
    record.rawFixes.push_back(MakeFix(fields));
  }
  return record;
}

}  // namespace

TEST(RawFixWindow, CopiesTheFixesOfAHalfOpenWindow) {
  const SFileXRK record = WithFixes(10);  // 1000 .. 1900 ms
  double times[20], values[20];
  // [1200, 1500) ms: the fixes at 1200, 1300 and 1400.
  ASSERT_EQ(record.CopyRawFixWindow(0, 1200000, 1500000, times, values, 20), 3);
  EXPECT_DOUBLE_EQ(times[0], 1.2);
  EXPECT_DOUBLE_EQ(times[2], 1.4);
  // The first fix in the window has index 2, and its X of 2 cm is reported as 0.02 m.
  EXPECT_DOUBLE_EQ(values[0], 0.02);
  // A window reaching past the last fix takes it too.
  EXPECT_EQ(record.CopyRawFixWindow(0, 1850000, 5000000, times, values, 20), 1);
  EXPECT_DOUBLE_EQ(times[0], 1.9);
  // The whole file, limited by the capacity.
  EXPECT_EQ(record.CopyRawFixWindow(6, 0, 5000000, times, values, 4), 4);
  // With room for four of the ten fixes, the earliest are kept: 1000, 1100, 1200 and 1300 ms.
  EXPECT_DOUBLE_EQ(times[3], 1.3);
}

TEST(RawFixWindow, WindowsOutsideTheFixesOrBadChannelsCopyNothing) {
  const SFileXRK record = WithFixes(10);
  double times[4], values[4];
  EXPECT_EQ(record.CopyRawFixWindow(0, 0, 1000000, times, values, 4), 0);        // ends at the first fix
  EXPECT_EQ(record.CopyRawFixWindow(0, 1901000, 3000000, times, values, 4), 0);  // starts after the last
  // This window holds all ten fixes, so the 0 here and in the next lines comes from the channel
  // index, the negative capacity or the empty record alone.
  EXPECT_EQ(record.CopyRawFixWindow(9, 0, 3000000, times, values, 4), 0);
  EXPECT_EQ(record.CopyRawFixWindow(-1, 0, 3000000, times, values, 4), 0);
  EXPECT_EQ(record.CopyRawFixWindow(0, 0, 3000000, times, values, -4), 0);
  EXPECT_EQ(SFileXRK().CopyRawFixWindow(0, 0, 3000000, times, values, 4), 0);
  EXPECT_EQ(record.FindRawFixFrom(0), 0u);
  // 1150 ms falls between fixes 1 and 2, so the search moves up to the one at 1200 ms.
  EXPECT_EQ(record.FindRawFixFrom(1150), 2u);
  // Used as an exclusive end, index 2 leaves out the fix at exactly 1200 ms, which keeps windows
  // half-open.
  EXPECT_EQ(record.FindRawFixBefore(1200), 2u);
}

TEST(GpsWindow, CopiesTimesAndWidenedValues) {
  SFileXRK record;
  for (uint64_t t = 0; t <= 1000000; t += 100000) record.gpsTimes.push_back(t);
  GpsChannelEntry<float> speed;
  GpsChannelEntry<double> latitude;
  for (size_t i = 0; i < record.gpsTimes.size(); ++i) {
    speed.samples.push_back(0.5f * static_cast<float>(i));
    // Near 45 a float cannot hold steps of 1e-7, so the check of values[1] passes only if the
    // samples stay double all the way.
    latitude.samples.push_back(45.0 + 1e-7 * static_cast<double>(i));
  }
  double times[20], values[20];
  ASSERT_EQ(record.CopyGpsFloatWindow(speed, 250000, 600000, times, values, 20), 3);  // 0.3, 0.4, 0.5 s
  EXPECT_DOUBLE_EQ(times[0], 0.3);
  // Sample 5, at 0.5 s, is 0.5 * 5 = 2.5.
  EXPECT_DOUBLE_EQ(values[2], 2.5);
  ASSERT_EQ(record.CopyGpsDoubleWindow(latitude, 0, 200000, times, values, 20), 2);
  EXPECT_DOUBLE_EQ(values[1], 45.0000001);
  EXPECT_EQ(record.CopyGpsFloatWindow(speed, 0, 2000000, times, values, 5), 5);
  EXPECT_EQ(record.CopyGpsFloatWindow(speed, 1100000, 2000000, times, values, 5), 0);
  EXPECT_EQ(record.CopyGpsFloatWindow(speed, 0, 0, times, values, 5), 0);
  // An equal start and end is an empty window, even though a sample lies exactly at 0.5 s.
  EXPECT_EQ(record.CopyGpsFloatWindow(speed, 500000, 500000, times, values, 5), 0);
  // A channel shorter than the time axis copies only the samples it has.
  GpsChannelEntry<float> shorter;
  shorter.samples = {1, 2};
  EXPECT_EQ(record.CopyGpsFloatWindow(shorter, 0, 2000000, times, values, 20), 2);
}

TEST(FileRecord, GpsChannelsAreComputedOnceAndOnlyDescribedEntriesWithSamplesExported) {
  // Without a super-parser nothing is computed.
  SFileXRK record;
  record.ComputeGpsChannels(100000);
  record.ComputeRawFixes();
  EXPECT_EQ(record.GetExportedGpsChannelCount(), 0);
  EXPECT_EQ(record.GetExportedGpsChannelInfo(0), nullptr);
  EXPECT_EQ(record.GetExportedGpsSampleCount(0), -1);
  EXPECT_EQ(record.CopyExportedGpsSamples(0, nullptr, nullptr, 0), -1);

  // Entries refer to their description by address, and the checks below compare those addresses;
  // static storage keeps them valid.
  static const GpsChannelInfo speedInfo = FakeInfo(u"GPS Speed", u"m/s");
  static const GpsChannelInfo latitudeInfo = FakeInfo(u"GPS Latitude", u"deg");
  record.gpsTimes = {0, 100000};
  // Of the three float entries only the middle one counts: the first has no description and the
  // last no samples.
  record.gpsFloatChannels.push_back(FakeEntry<float>(nullptr, 0, 1, {1, 2}));
  record.gpsFloatChannels.push_back(FakeEntry<float>(&speedInfo, 0, 1, {3, 4}));
  record.gpsFloatChannels.push_back(FakeEntry<float>(&speedInfo, 0, 1, {}));
  record.gpsDoubleChannels.push_back(FakeEntry<double>(&latitudeInfo, 0, 1, {45.5, 45.6}));
  EXPECT_EQ(record.GetExportedGpsChannelCount(), 2);
  EXPECT_EQ(record.GetExportedGpsChannelInfo(0), &speedInfo);
  // Exported numbers run through the float entries first and then the double ones, skipped entries
  // taking no number, so the latitude is 1.
  EXPECT_EQ(record.GetExportedGpsChannelInfo(1), &latitudeInfo);
  EXPECT_EQ(record.GetExportedGpsChannelInfo(2), nullptr);
  EXPECT_EQ(record.GetExportedGpsChannelInfo(-1), nullptr);
  double times[4] = {}, values[4] = {};
  EXPECT_EQ(record.CopyExportedGpsSamples(1, times, values, 4), 2);
  EXPECT_DOUBLE_EQ(values[1], 45.6);
  EXPECT_DOUBLE_EQ(times[1], 0.1);
}
