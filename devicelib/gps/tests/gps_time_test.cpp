// GPS time against the system's own calendar (date -u), and the toolkit's time arithmetic.
#include "gps/gps_time.h"

#include <gtest/gtest.h>

#include <string>

#include "gps/tests/support/run_tool.h"

namespace {

std::string Calendar(const std::tm& t) {
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %w %j", &t);
  return text;
}

std::string DateOf(int64_t unixSeconds) {
  std::string out = RunTool("date -u -d @" + std::to_string(unixSeconds) + " '+%Y-%m-%d %H:%M:%S %w %j'");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(GpsTime, EpochAndLaterTimesAgreeWithDate) {
  EXPECT_EQ(Calendar(GpsTimeMsToUtc(0)), DateOf(315964800));
  EXPECT_EQ(Calendar(GpsTimeMsToUtc(0)).substr(0, 19), "1980-01-06 00:00:00");
  // A week of 2300 and a time of week past Thursday noon, and the last millisecond of a week.
  for (const uint64_t ms :
       {GpsTimeMs(2300, 388800000.7), GpsTimeMs(1023, 604799999), GpsTimeMs(2048, 1000)}) {
    const int64_t unixSeconds = 315964800 + static_cast<int64_t>(ms / 1000);
    EXPECT_EQ(Calendar(GpsTimeMsToUtc(ms)), DateOf(unixSeconds)) << ms;
  }
}

TEST(GpsTime, MillisecondsAndMicrosecondsSinceTheEpoch) {
  EXPECT_EQ(GpsTimeMs(0, 0), 0u);
  EXPECT_EQ(GpsTimeMs(2000, 1000.9), 2000ull * 604800000 + 1000);
  EXPECT_EQ(GpsTimeUs(1, 0), 1000ull * 604800000);
  EXPECT_EQ(GpsTimeMs(0, 1e300), 0u);  // no integer holds it
}

TEST(GpsTime, UnixTimeOfAWeekAndSeconds) {
  struct Case {
    int32_t week;
    double seconds, adjustment;
    int64_t unixSeconds;
    double fraction;
  };
  const Case cases[] = {
      {0, 0, 0, 315964800, 0},
      {1, 0.25, 0, 315964800 + 604800, 0.25},
      {0, 0.25, 0.5, 315964800 - 1, 0.75},
      {0, 2e9, 0, 315964800, 0},
      {2300, 12.5, 0, 315964800 + 2300 * 604800 + 12, 0.5},
  };
  for (const Case& c : cases) {
    const UnixTime t = GpsToUnixTime(c.week, c.seconds, c.adjustment);
    EXPECT_EQ(t.seconds, c.unixSeconds) << c.week << ' ' << c.seconds;
    EXPECT_DOUBLE_EQ(t.fraction, c.fraction) << c.week << ' ' << c.seconds;
  }
}

}  // namespace
