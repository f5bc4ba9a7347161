/*
 * Checks the date helpers: clamping of a broken-down time, the texts made from it, the current
 * local and universal time, and the parsing of dotted number groups. The date tests are
 * parameterised by time zone; the fixture sets TZ before each run and puts the old value back,
 * because TZ belongs to the whole process. Records come from Make, which takes calendar numbers
 * and passes bad values through unchanged, so the tests can feed faulty dates to the code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/datetime/date_time.h"

namespace {

// Converts to the offsets of tm: 2024, 3 becomes year 124, month 2. Nothing is checked, and
// weekday and day of year stay 0. The daylight flag defaults to 0 because -1 makes
// ValidateDateTime take its normalising path.
tm Make(int year, int month, int day, int hour = 0, int min = 0, int sec = 0, int dst = 0) {
  tm r{};
  r.tm_year = year - 1900;
  r.tm_mon = month - 1;
  r.tm_mday = day;
  r.tm_hour = hour;
  r.tm_min = min;
  r.tm_sec = sec;
  r.tm_isdst = dst;
  return r;
}

// Every test runs once in universal time and once in a zone with daylight saving.
class DateTime : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. hadTz_ keeps an
    // unset variable apart from an empty one, so TearDown can restore either state.
    saved_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    ::setenv("TZ", GetParam(), 1);
    ::tzset();
  }
  void TearDown() override {
    if (hadTz_)
      ::setenv("TZ", saved_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string saved_;
  bool hadTz_ = false;
};

// Expected values are in tm units. Years stop at 90 (1990) from below, and the day limit follows
// the clamped year and month: 29 February stays in 2000 but becomes 28 in 2100, a century year not
// divisible by 400.
TEST_P(DateTime, ValidateClampsEachFieldAndCountsLeapYears) {
  struct Case {
    tm in;
    bool valid;
    int day, month, year, hour, min, sec;
  } cases[] = {
      {Make(2023, 4, 31), false, 30, 3, 123, 0, 0, 0},
      {Make(2000, 2, 29), true, 29, 1, 100, 0, 0, 0},
      {Make(2100, 2, 29), false, 28, 1, 200, 0, 0, 0},
      {Make(2024, 2, 29), true, 29, 1, 124, 0, 0, 0},
      {Make(2023, 2, 29), false, 28, 1, 123, 0, 0, 0},
      {Make(1980, 6, 15), false, 15, 5, 90, 0, 0, 0},
      {Make(2024, 13, 31), false, 31, 11, 124, 0, 0, 0},
      {Make(2024, 0, 40), false, 31, 0, 124, 0, 0, 0},  // a clamped month is taken as 31 days
      {Make(2024, 5, 0, -1, 60, 61), false, 1, 4, 124, 0, 59, 59},
      {Make(2024, 5, 10, 24, -3, -1), false, 10, 4, 124, 23, 0, 0},
      {Make(2024, 12, 31, 23, 59, 59), true, 31, 11, 124, 23, 59, 59},
  };
  // Each case is taken by value because ValidateDateTime corrects the record it is given.
  for (auto c : cases) {
    EXPECT_EQ(ValidateDateTime(c.in), c.valid);
    EXPECT_EQ(c.in.tm_mday, c.day);
    EXPECT_EQ(c.in.tm_mon, c.month);
    EXPECT_EQ(c.in.tm_year, c.year);
    EXPECT_EQ(c.in.tm_hour, c.hour);
    EXPECT_EQ(c.in.tm_min, c.min);
    EXPECT_EQ(c.in.tm_sec, c.sec);
  }
}

// With the flag at -1 the answer is false although the fields are in range, and the derived fields
// get filled in. Day of year counts from 0: 182 days up to the end of June 2024 plus 14 minus 1
// gives 195.
TEST_P(DateTime, AnUndeterminedDaylightFlagIsNormalisedAsLocalTime) {
  tm summer = Make(2024, 7, 14, 12, 0, 0, -1);
  EXPECT_FALSE(ValidateDateTime(summer));
  EXPECT_EQ(summer.tm_wday, 0);  // a Sunday
  EXPECT_EQ(summer.tm_yday, 195);
  EXPECT_EQ(summer.tm_isdst, std::string(GetParam()) == "UTC" ? 0 : 1);
  EXPECT_EQ(summer.tm_hour, 12);
  tm winter = Make(2024, 1, 10, 8, 30, 0, -1);
  EXPECT_FALSE(ValidateDateTime(winter));
  EXPECT_EQ(winter.tm_isdst, 0);
  EXPECT_EQ(winter.tm_wday, 3);
}

TEST_P(DateTime, FixedTexts) {
  const tm r = Make(2024, 3, 5, 14, 2, 9);
  EXPECT_EQ(DateTimeToStamp(r), u"20240305_140209");
  EXPECT_EQ(DateTimeToShortText(r), "05-03-24 14:02:09");
  EXPECT_EQ(DateTimeToDisplayText(r), u"2024, Mar 05 14:02:09");
  EXPECT_EQ(DateToText(r), u"2024, Mar 05");
  EXPECT_EQ(TimeToText(r), u"14:02:09");
  // The stamp does not validate: a zeroed record prints as year 1900, month 0 + 1 and day 00.
  EXPECT_EQ(DateTimeToStamp(tm{}), u"19000100_000000");
  EXPECT_EQ(DateTimeToShortText(Make(2009, 12, 1, 0, 0, 0)), "01-12-09 00:00:00");
  EXPECT_EQ(DateTimeToStamp(Make(12345, 1, 2)), u"123450102_000000");  // nothing is cut
  // The display text validates a copy; the caller's record stays as it was.
  tm bad = Make(1970, 4, 31, 25, 0, 0);
  // Three fields are clamped on the way: 1970 to 1990, 31 April to 30, hour 25 to 23.
  EXPECT_EQ(DateTimeToDisplayText(bad), u"1990, Apr 30 23:00:00");
  EXPECT_EQ(bad.tm_year, 70);
}

TEST_P(DateTime, CurrentTimesAgreeWithTheClock) {
  const time_t before = std::time(nullptr);
  tm local{};
  GetLocalDateTime(local);
  const std::u16string stamp = GetUtcTimeStamp();
  const time_t after = std::time(nullptr);
  // mktime normalises its argument, so it works on a copy. The result must lie between the two
  // clock readings, with one second to spare on each side.
  tm copy = local;
  const time_t back = std::mktime(&copy);
  EXPECT_GE(back, before - 1);
  EXPECT_LE(back, after + 1);
  ASSERT_EQ(stamp.size(), 15u);
  tm utc{};
  gmtime_r(&before, &utc);
  // Just the year is compared; the full stamps would differ whenever a second passes between the
  // two readings.
  EXPECT_EQ(stamp.substr(0, 4), DateTimeToStamp(utc).substr(0, 4));
  EXPECT_EQ(stamp[8], u'_');
}

INSTANTIATE_TEST_SUITE_P(Zones, DateTime, ::testing::Values("UTC", "Europe/Rome"));

TEST(DottedTriple, ReadsTwoDigitGroupsAndAnOptionalNinthByte) {
  // The preset 9 shows whether the fourth byte was written. Eight units leave it alone, and a
  // ninth unit is stored there as it is.
  uint8_t out[4] = {9, 9, 9, 9};
  ParseDottedTriple(u"12.05.24", out);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{12, 5, 24, 9}));
  ParseDottedTriple(u"01.02.03x", out);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{1, 2, 3, 'x'}));
  // A text of the wrong length or with a dot out of place must leave the whole array as it was;
  // "12.0524.." has nine units but a digit where the second dot belongs.
  uint8_t untouched[4] = {7, 7, 7, 7};
  for (const char16_t* t : {u"1.2.3", u"12-05-24", u"12.05.2", u"", u"12.0524.."}) {
    ParseDottedTriple(t, untouched);
    EXPECT_EQ(std::vector<int>(untouched, untouched + 4), (std::vector<int>{7, 7, 7, 7}))
        << std::u16string(t).size();
  }
  ParseDottedTriple(u"99.99.99.9", out);  // ten units: no fourth byte
  EXPECT_EQ(out[0], 99);
  EXPECT_EQ(out[3], 'x');
  ParseDottedTriple(u"\u0131A.00.00", out);  // only the low bytes count
  // U+0131 has the low byte 0x31, the digit 1, and 'A' counts as 65 - 48 = 17, so the group gives
  // 10 + 17 = 27. The formula reaches the same value modulo 256: 490 + 65 - 16 = 539, and 539 -
  // 512 = 27.
  EXPECT_EQ(out[0], static_cast<uint8_t>(10 * 0x31 + 'A' - 16));
}

}  // namespace
