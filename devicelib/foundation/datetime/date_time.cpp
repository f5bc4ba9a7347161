/*
 * Checks, completes and prints tm records. Validation clamps field by field, while the weekday and
 * day of the year come from day counting: the fields are carried into a year, a month and a number
 * of seconds, turned into days since 1970 and read back from that count. Purely numeric texts go
 * through snprintf; texts with a month name or the "%X" time go through strftime_l with a fixed
 * locale, so the host program's locale does not alter them.
 */
#include "foundation/datetime/date_time.h"

#include <cstdio>
#include <cstring>

#include "foundation/text/number_text.h"
#include "os/classic_locale.h"

namespace {

// 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Takes the month as tm does, from 0, so case 1 is February and 3 is April.
int DaysInMonth(int month, int year) {
  switch (month) {
    case 3:
    case 5:
    case 8:
    case 10:
      return 30;
    case 1:
      return IsLeapYear(year) ? 29 : 28;
    default:
      return 31;
  }
}

bool Clamp(int& field, int low, int high) {
  if (field < low) {
    field = low;
    return true;
  }
  if (field > high) {
    field = high;
    return true;
  }
  return false;
}

std::u16string FormatTime(const tm& record, const char* format) {
  char buffer[80];
  // strftime_l returns 0 when the text does not fit, which yields an empty string.
  const size_t n = strftime_l(buffer, sizeof buffer, format, &record, os::ClassicCLocale());
  return AsciiToWStr(std::string(buffer, n));
}

}  // namespace

namespace {

// Rounds towards minus infinity where C++ division rounds towards zero: -1 by 12 gives -1, so
// month -1 falls in the previous year.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days from 1970-01-01 to the given proleptic Gregorian date (month 1 to 12).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = FloorDiv(year, 400);
  const int64_t yearOfEra = year - era * 400;
  // Years are counted from March, so the leap day comes last. For 1970-01-01 the year becomes
  // 1969, the era 4 and this day 306; the sum 584388 + 135080 - 719468 is 0.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

void SetWeekdayAndYearDay(tm& record) {
  const int64_t monthIndex = record.tm_mon;
  // Month 12 adds one year and leaves month 1; month -1 takes one year off and leaves month 12.
  const int64_t year = 1900 + int64_t{record.tm_year} + FloorDiv(monthIndex, 12);
  const int64_t month = monthIndex - FloorDiv(monthIndex, 12) * 12 + 1;
  const int64_t seconds =
      int64_t{record.tm_sec} + 60 * int64_t{record.tm_min} + 3600 * int64_t{record.tm_hour};
  // Day and time may be out of range too: hour 25 makes 90000 seconds, which adds one day.
  const int64_t days = DaysFromCivil(year, month, 1) + record.tm_mday - 1 + FloorDiv(seconds, 86400);
  // 1970-01-01 was a Thursday.
  record.tm_wday = static_cast<int>(days - FloorDiv(days + 4, 7) * 7 + 4);
  // The year the normalised date lies in.
  int64_t dayYear = year + FloorDiv(days - DaysFromCivil(year, 1, 1), 366);
  while (DaysFromCivil(dayYear + 1, 1, 1) <= days) ++dayYear;
  while (DaysFromCivil(dayYear, 1, 1) > days) --dayYear;
  record.tm_yday = static_cast<int>(days - DaysFromCivil(dayYear, 1, 1));
}

bool ValidateDateTime(tm& record) {
  bool changed = false;
  // The year goes first because the length of February depends on it.
  if (record.tm_year < 90) {
    record.tm_year = 90;
    changed = true;
  }
  // Stays right for a clamped month, since January and December both have 31 days.
  int days = 31;
  if (record.tm_mon < 0 || record.tm_mon > 11) {
    Clamp(record.tm_mon, 0, 11);
    changed = true;
  } else {
    days = DaysInMonth(record.tm_mon, record.tm_year + 1900);
  }
  // With |= each clamp runs even after an earlier change; || would skip the remaining fields.
  changed |= Clamp(record.tm_mday, 1, days);
  changed |= Clamp(record.tm_hour, 0, 23);
  changed |= Clamp(record.tm_min, 0, 59);
  changed |= Clamp(record.tm_sec, 0, 59);
  // Comes after the clamps, so mktime starts from fields in range; it may shift the hour and sets
  // the daylight flag.
  if (record.tm_isdst == -1) {
    std::mktime(&record);
    return false;
  }
  return !changed;
}

void GetLocalDateTime(tm& record) {
  const time_t now = std::time(nullptr);
  if (!localtime_r(&now, &record)) std::memset(&record, 0, sizeof record);
}

std::u16string GetUtcTimeStamp() {
  const time_t now = std::time(nullptr);
  tm record{};
  // A failed conversion gives the stamp 19000100_000000.
  if (!gmtime_r(&now, &record)) std::memset(&record, 0, sizeof record);
  return DateTimeToStamp(record);
}

std::u16string DateTimeToStamp(const tm& r) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d%02d", r.tm_year + 1900, r.tm_mon + 1, r.tm_mday,
                r.tm_hour, r.tm_min, r.tm_sec);
  return AsciiToWStr(buffer);
}

std::string DateTimeToShortText(const tm& r) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%02d %02d:%02d:%02d", r.tm_mday, r.tm_mon + 1,
                (r.tm_year + 1900) % 100, r.tm_hour, r.tm_min, r.tm_sec);
  return buffer;
}

std::u16string DateTimeToDisplayText(const tm& record) {
  // Validation writes to its argument, so the caller's record is spared by the copy.
  tm copy = record;
  ValidateDateTime(copy);
  return DateToText(copy) + u" " + TimeToText(copy);
}

std::u16string DateToText(const tm& record) {
  tm r = record;
  Clamp(r.tm_mon, 0, 11);  // the month name is looked up by index
  return FormatTime(r, "%Y, %b %d");
}

std::u16string TimeToText(const tm& record) {
  return FormatTime(record, "%X");
}

void ParseDottedTriple(const std::u16string& text, uint8_t out[4]) {
  if (text.size() < 8 || text[2] != u'.' || text[5] != u'.') return;
  for (int k = 0; k < 3; ++k) {
    const unsigned first = text[3 * k] & 0xFF, second = text[3 * k + 1] & 0xFF;
    // Two digit codes give 10 * 48 + 48 = 528 too much, and 528 is 16 modulo 256, hence the 16.
    // "12" gives 490 + 50 - 16 = 524, which the cast cuts to 12.
    out[k] = static_cast<uint8_t>(10 * first + second - 16);
  }
  if (text.size() == 9) out[3] = static_cast<uint8_t>(text[8] & 0xFF);
}
