/*
 * Checks the text and maps built from a channel's sampling intervals: a histogram keyed by whole
 * milliseconds, and the statistics block written to a stream. Report fills a SamplingReport and
 * Block renders it to a string, so expected output is compared character by character. Times go in
 * as microseconds, and the periods used here print in milliseconds except the 500 us one.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/channels/channel_statistics.h"

namespace {

std::string Block(const SamplingReport& report) {
  std::ostringstream out;
  WriteSamplingStatistics(out, report);
  return out.str();
}

// The report keeps only a pointer to the map, so the map must outlive it: pass a named map, not a
// temporary that dies before Block runs.
SamplingReport Report(std::string name, uint32_t type, uint16_t index, uint64_t period, uint64_t first,
                      uint64_t last, const std::map<uint64_t, uint64_t>& intervals) {
  SamplingReport r;
  r.name = std::move(name);
  r.type = type;
  r.index = index;
  r.period = period;
  r.firstTime = first;
  r.lastTime = last;
  r.intervals = &intervals;
  return r;
}

TEST(IntervalHistogram, MillisecondKeysAndFirstIntervalWins) {
  std::map<std::string, int32_t> out{{"stale", 1}};
  IntervalHistogramByMilliseconds({{10000, 8}, {20000, 1}}, out);
  EXPECT_EQ(out, (std::map<std::string, int32_t>{{"10", 8}, {"20", 1}}));
  // 10000 and 10400 both cut down to the key 10; the smaller interval comes first in the map, so
  // its 5 stays and the 7 is dropped, not added.
  IntervalHistogramByMilliseconds({{10000, 5}, {10400, 7}, {999, 2}}, out);
  EXPECT_EQ(out, (std::map<std::string, int32_t>{{"0", 2}, {"10", 5}}));
  // Low 32 bits read as signed: 0xFFFFF830 is -2000 microseconds.
  IntervalHistogramByMilliseconds({{0xFFFFF830ull, 3}}, out);
  EXPECT_EQ(out, (std::map<std::string, int32_t>{{"-2", 3}}));
}

TEST(SamplingStatistics, MillisecondBlockWithUndersampling) {
  const std::map<uint64_t, uint64_t> intervals{{10000, 8}, {20000, 1}};
  // The mean is (8 x 10 + 20) / 9 = 11.1111 ms, and 8 of 9 is cut to 88 %. Expected is 100000 /
  // 10000 = 10, while the stored figure is the 9 intervals.
  EXPECT_EQ(Block(Report("RPM", 5, 3, 10000, 0, 100000, intervals)),
            "\n"
            " ***** RPM - Type: 5 - Index: 3 - First Timestamp: 0 - Last Timestamp: 100\n"
            "Period (ms): 10 - Correct Sampling Period: 88 % [ 8 out of 9 ] \n"
            "Sampling Interval Average: 11.1111\n"
            "Sampling Interval Std Dev: 3.1427\n"
            "Sampling Interval:       10       20\n"
            "Number of Samples:        8        1\n"
            "UNDERSAMPLING - Recorded 90% of expected samples - Stored vs Expected Samples : 9/10\n");
}

TEST(SamplingStatistics, MicrosecondBlockWithTheThreeMostFrequentIntervals) {
  const std::map<uint64_t, uint64_t> intervals{{400, 1}, {500, 10}, {600, 3}, {700, 3}};
  // The intervals 500, 600 and 700 hold 16 of the 17 counts, which gives 94.1176%; 8500 / 500
  // expects 17.
  EXPECT_EQ(Block(Report("Oil Temp", 65000, 0, 500, 0, 8500, intervals)),
            "\n"
            " ***** Oil Temp - Type: 65000 - Index: 0 - First Timestamp: 0 - Last Timestamp: 8\n"
            "Period (us): 500 - Correct Sampling Period: 58 % [ 10 out of 17 ] \n"
            "Sampling Interval Average: 547.059\n"
            "Sampling Interval Std Dev: 84.8365\n"
            "Sampling Interval:      400      500      600      700\n"
            "Number of Samples:        1       10        3        3\n"
            "94.1176% of sampling intervals fall between 500[us]  and 700[us] \n"
            "Stored vs Expected Samples : 17/17\n");
}

TEST(SamplingStatistics, ThreeEntriesWriteNoTopLineAndNoMatchingPeriod) {
  const std::map<uint64_t, uint64_t> intervals{{10000, 4}, {20000, 4}, {30000, 1}};
  // No interval equals 15000, hence 0 % with just a total; 50000 / 15000 expects 3, so 9 counts
  // make 300%.
  const std::string block = Block(Report("A", 1, 1, 15000, 0, 50000, intervals));
  EXPECT_EQ(block.find("fall between"), std::string::npos);
  EXPECT_NE(block.find("Period (ms): 15 - Correct Sampling Period:  0 % - total samples: 9\n"),
            std::string::npos);
  EXPECT_NE(
      block.find("OVERSAMPLING - Recorded 300% of expected samples - Stored vs Expected Samples : 9/3\n"),
      std::string::npos);
}

TEST(SamplingStatistics, EmptyHistogramAndPeriodZero) {
  const std::map<uint64_t, uint64_t> none;
  EXPECT_EQ(Block(Report("RPM", 5, 3, 10000, 0, 100000, none)),
            "RPM - Type: 5 - Index: 3 - Period (ms): 10\n"
            "UNDERSAMPLING - Recorded 0% of expected samples - Stored vs Expected Samples : 0/10\n");
  // A zero period allows no expected count, so that line stays empty but keeps its line end.
  EXPECT_EQ(Block(Report("X", 1, 2, 0, 0, 100000, none)), "X - Type: 1 - Index: 2 - Period (ms): 0\n\n");
  const std::map<uint64_t, uint64_t> some{{10000, 2}};
  const std::string block = Block(Report("X", 1, 2, 0, 0, 20000, some));
  EXPECT_EQ(block.find("Stored vs Expected"), std::string::npos);
  EXPECT_EQ(block.substr(block.size() - 2), "\n\n");  // the block still ends with its line end
}

TEST(SamplingStatistics, StreamSettingsAreRestored) {
  std::ostringstream out;
  out.precision(2);
  // Left in hex, the stream would print 255 as ff and 16 as 10; the block must come out decimal.
  out << std::hex;
  const std::map<uint64_t, uint64_t> intervals{{10000, 3}};
  WriteSamplingStatistics(out, Report("A", 255, 16, 10000, 0, 30000, intervals));
  EXPECT_NE(out.str().find("Type: 255 - Index: 16"), std::string::npos);
  EXPECT_EQ(out.precision(), 2);
  EXPECT_TRUE(out.flags() & std::ios_base::hex);
}

}  // namespace
