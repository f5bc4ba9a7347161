#pragma once
// Calendar date-times as the C library's broken-down record tm (seconds, minutes, hours, day of
// the month, month 0-11, years since 1900, day of the week, day of the year, daylight flag).
#include <cstdint>
#include <ctime>
#include <string>

// Clamps every field into range (no date before 1990; the day to its month's length, leap years
// counted); a daylight flag of -1 normalises the record as local time. True when nothing had to
// change; false after any clamp and always after a normalisation.
bool ValidateDateTime(tm& record);
// Sets the weekday and day of the year of the date the other fields name once carried into
// range (a month 12 is January of the next year, 25 hours one day and one hour on), counted on
// the calendar alone: no time zone, no daylight saving. The other fields stay as they are.
void SetWeekdayAndYearDay(tm& record);
// The current local time; all fields 0 when the conversion fails.
void GetLocalDateTime(tm& record);
// The current universal time as DateTimeToStamp writes it.
std::u16string GetUtcTimeStamp();
// YYYYMMDD_hhmmss
std::u16string DateTimeToStamp(const tm& record);
// dd-mm-yy hh:mm:ss
std::string DateTimeToShortText(const tm& record);
// "2024, Mar 05 14:02:09": the date and time texts of a validated copy.
std::u16string DateTimeToDisplayText(const tm& record);
std::u16string DateToText(const tm& record);  // "%Y, %b %d" in the "C" locale
std::u16string TimeToText(const tm& record);  // "%X" in the "C" locale
// "dd.dd.dd" (8 units, or 9 with one more byte): three two-digit values, and the low byte of
// the ninth unit when there is one. Anything else leaves out untouched.
void ParseDottedTriple(const std::u16string& text, uint8_t out[4]);
