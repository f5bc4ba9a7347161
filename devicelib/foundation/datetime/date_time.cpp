#include "foundation/datetime/date_time.h"

#include <cstdio>
#include <cstring>

#include "foundation/text/number_text.h"
#include "platform/classic_locale.h"

namespace {

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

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
  const size_t n = strftime_l(buffer, sizeof buffer, format, &record, platform::ClassicCLocale());
  return AsciiToWStr(std::string(buffer, n));
}

}  // namespace

bool ValidateDateTime(tm& record) {
  bool changed = false;
  if (record.tm_year < 90) {
    record.tm_year = 90;
    changed = true;
  }
  int days = 31;
  if (record.tm_mon < 0 || record.tm_mon > 11) {
    Clamp(record.tm_mon, 0, 11);
    changed = true;
  } else {
    days = DaysInMonth(record.tm_mon, record.tm_year + 1900);
  }
  changed |= Clamp(record.tm_mday, 1, days);
  changed |= Clamp(record.tm_hour, 0, 23);
  changed |= Clamp(record.tm_min, 0, 59);
  changed |= Clamp(record.tm_sec, 0, 59);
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
    out[k] = static_cast<uint8_t>(10 * first + second - 16);
  }
  if (text.size() == 9) out[3] = static_cast<uint8_t>(text[8] & 0xFF);
}
