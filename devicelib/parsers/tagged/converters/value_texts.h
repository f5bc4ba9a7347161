#pragma once
// The text forms of raw samples, for the parser's diagnostic trace only. Every text is written
// with fixed formats and our own digit placement, so it never depends on the host's locale.
#include <cstdint>

#include "parsers/tagged/converters/conversion.h"

// "---" over range or not a number, three blanks missing, "Err" error; cut to 1 or 2 characters
// when length is 1 or 2.
void FormatSpecialValue(uint32_t flags, char* text, int32_t length, const uint8_t* raw);

// A number in a field of width characters with up to maxDecimals decimals. Values whose digits
// do not fit become dashes. positive/negative: sign letters written after a blank instead of
// a minus sign (both or none).
void WriteFixedNumber(char* text, double value, bool singlePrecision, uint32_t width, uint32_t decimals,
                      uint32_t maxDecimals, uint32_t fillMode, char positive = 0, char negative = 0);

// Text callbacks, one per text form.
uint32_t FormatDefaultText(const SConversion& c, const uint8_t* raw, char* text);  // "- -"
uint32_t FormatFixedNumber(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatFixedDouble(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatInt32Text(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatInt16Text(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatInt8Text(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatUInt32Text(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatUInt16Text(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatUInt8Text(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatLapTime(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatLapTimeShort(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatTimeDifference(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatTimeDifferenceWide(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatLapRecord(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatMilliseconds(const SConversion& c, const uint8_t* raw, char* text);  // i32 at the raw pointer
uint32_t FormatMillisecondsAt4(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatGearLetter(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatGpsFixStatus(const SConversion& c, const uint8_t* raw, char* text);  // fix record
uint32_t FormatNavSolStatus(const SConversion& c, const uint8_t* raw, char* text);  // NAV-SOL payload
uint32_t FormatDateTimeTitle(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatLap1GTitle(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatSvInfoTitle(const SConversion& c, const uint8_t* raw, char* text);
uint32_t FormatText8(const SConversion& c, const uint8_t* raw, char* text);                // data type 36
uint32_t FormatText32From2(const SConversion& c, const uint8_t* raw, char* text);          // data type 16
uint32_t FormatText8From2(const SConversion& c, const uint8_t* raw, char* text);           // data type 15
uint32_t FormatFixedNumberSuffixed(const SConversion& c, const uint8_t* raw, char* text);  // data type 21

// Parts of the packet field texts.
void FormatLapTimeShortMs(const SConversion& c, int32_t t, char* text);
// k with its kind: 1 plain, 2 and 3 seconds, 4 tenths, 5 hundredths, 6 thousandths; "err" when
// no form fits.
void FormatRelativeTime(uint32_t k, uint32_t kind, char* text);
void FormatSignedSeconds(uint32_t a, uint32_t b, bool negative, char* text);
