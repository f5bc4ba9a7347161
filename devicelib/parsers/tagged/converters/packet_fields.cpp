/*
 * Static tables say where each field of a packet record sits, and the callbacks decode the fields
 * that a plain data type can't describe, such as bit groups and values built from several words.
 * GetPacketFieldTable picks a table by object and position, and PacketFieldCount shows how a table
 * is walked, up to its end entry. A row's offset and the constants inside its callback add up to a
 * place in the record, so they must change together. Value callbacks return a float and report
 * through flags, while text callbacks fill the buffer and return the flags.
 */
#include "parsers/tagged/converters/packet_fields.h"

#include <cmath>
#include <cstdio>

#include "core/numeric/raw_sample.h"
#include "gps/geodesy.h"
#include "parsers/tagged/converters/value_callbacks.h"
#include "parsers/tagged/converters/value_flags.h"
#include "parsers/tagged/converters/value_texts.h"

namespace {

// DataTypeSize has no case for this type and gives 0, so a row that uses it has no sample size of
// its own.
constexpr int32_t T = kNoDataType;

// Callbacks get the raw pointer at the field's offset; "byte N" of a record is raw + N - offset.

float Bit0OfU16At26(const SConversion&, const uint8_t* raw, uint32_t& flags) {  // field at 24
  flags = 0;
  // With the row at 24, raw + 2 is byte 26, and the mask leaves 0 or 1.
  return static_cast<float>(ReadU16(raw + 2) & 1u);
}

float Bit17OfU32At24(const SConversion&, const uint8_t* raw, uint32_t& flags) {  // field at 24
  flags = 0;
  // In a little-endian word, bit 17 is bit 1 of the third byte, so this flag sits in byte 26 next
  // to the one that Bit0OfU16At26 reads.
  return static_cast<float>((ReadU32(raw) >> 17) & 1u);
}

// Lap and split share one 16-bit word: 0x3005 gives lap 5 here and split 3 in SplitNumberHigh4. A
// lap number can therefore reach 4095 and a split number 15.
float LapNumberLow12(const SConversion&, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  return static_cast<float>(ReadU16(raw) & 0x0FFFu);
}

float SplitNumberHigh4(const SConversion&, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  // No mask is needed, because shifting a 16-bit value right by 12 leaves just its top four bits.
  return static_cast<float>(ReadU16(raw) >> 12);
}

// Applies the unit, scale before offset, as the last step of a value callback, after the raw
// number has been brought to the field's base unit. The result is a float; the fix and PVT texts
// do the same arithmetic in double to keep more digits.
float Linear(const SConversion& c, float v) {
  return v * c.scale + c.offset;
}

// GPS fix record (table P0).
float FixPositionAccuracy(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  // The table row has offset 0, so 28 counts from the start of the record. A raw 150 becomes 1500
  // before the unit applies.
  return Linear(c, static_cast<float>(ReadU32(raw + 28)) * 10.0f);
}

float FixSpeedAccuracy(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  // A raw 80 becomes 0.8 before the unit applies.
  return Linear(c, static_cast<float>(ReadU32(raw + 44)) * 0.01f);
}

// Reads three signed ECEF coordinates in centimetres and converts them to latitude, longitude and
// height together. Nothing is kept between calls, so each field of the same record runs the whole
// conversion again. The rows that use it must keep offset 0, since 16, 20 and 24 count from the
// record's start.
GeodeticPosition FixPosition(const uint8_t* raw) {
  return FixToGeodetic(EcefCm{ReadI32(raw + 16), ReadI32(raw + 20), ReadI32(raw + 24)});
}

// Returns plain degrees: the unit's scale and offset are not applied, unlike in FixHeight.
float FixLatitude(const SConversion&, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  return static_cast<float>(FixPosition(raw).latitude);
}

float FixLongitude(const SConversion&, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  return static_cast<float>(FixPosition(raw).longitude);
}

float FixHeight(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  // Scale and offset are applied in double, and only the finished number is rounded to float.
  return static_cast<float>(FixPosition(raw).height * c.scale + c.offset);
}

// Common end of the three fix texts. The letter stands in for the sign: -73.25 with 'E' and 'W' is
// written as 73.25 W. The returned flags are 0 whatever the position is.
uint32_t FixCoordinateText(const SConversion& c, double degrees, char* text, char positive, char negative) {
  WriteFixedNumber(text, degrees * c.scale + c.offset, false, c.width, c.decimals, 8, c.fillMode, positive,
                   negative);
  return 0;
}

uint32_t FixLatitudeText(const SConversion& c, const uint8_t* raw, char* text) {
  return FixCoordinateText(c, FixPosition(raw).latitude, text, 'N', 'S');
}

uint32_t FixLongitudeText(const SConversion& c, const uint8_t* raw, char* text) {
  return FixCoordinateText(c, FixPosition(raw).longitude, text, 'E', 'W');
}

uint32_t FixHeightText(const SConversion& c, const uint8_t* raw, char* text) {
  // A height has no hemisphere, so 0 is passed in place of both letters.
  return FixCoordinateText(c, FixPosition(raw).height, text, 0, 0);
}

// NAV-PVT payload behind an 8-byte prefix (table P2).
double PvtDegrees(const uint8_t* raw) {
  // The rows for longitude (32) and latitude (36) bring the pointer to their own integer, so one
  // function serves both. Double matters here: 451234567 has more significant digits than a float
  // can hold.
  return static_cast<double>(ReadI32(raw)) * 1e-7;
}

float PvtDegreesValue(const SConversion&, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  return static_cast<float>(PvtDegrees(raw));
}

// Shared by the PVT texts; factor turns the raw integer into degrees (1e-7) or into altitude
// (0.001) before the unit applies. A raw -91234567 with factor 1e-7 becomes -9.1234567, and with
// two decimals it reads 9.12 W.
uint32_t PvtSuffixedText(const SConversion& c, const uint8_t* raw, char* text, double factor, char positive,
                         char negative) {
  // The test looks at the raw bits before any scaling, because a special pattern could no longer
  // be recognised once it had become a number. Such a sample shows a question mark and hands its
  // flags to the caller.
  const uint32_t flags = SpecialFlags32(ReadU32(raw));
  if (flags) {
    text[0] = '?';
    text[1] = 0;
    return flags;
  }
  const double v = static_cast<double>(ReadI32(raw)) * factor * c.scale + c.offset;
  WriteFixedNumber(text, v, false, c.width, c.decimals, 8, c.fillMode, positive, negative);
  return 0;
}

uint32_t PvtLatitudeText(const SConversion& c, const uint8_t* raw, char* text) {
  return PvtSuffixedText(c, raw, text, 1e-7, 'N', 'S');
}

uint32_t PvtLongitudeText(const SConversion& c, const uint8_t* raw, char* text) {
  return PvtSuffixedText(c, raw, text, 1e-7, 'E', 'W');
}

uint32_t PvtAltitudeText(const SConversion& c, const uint8_t* raw, char* text) {
  return PvtSuffixedText(c, raw, text, 0.001, 0, 0);
}

float PvtAltitude(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  return Linear(c, static_cast<float>(ReadI32(raw)) * 0.001f);
}

float PvtPositionAccuracy(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  // NAV-PVT holds the horizontal estimate at payload byte 40 and the vertical one at 44, which the
  // 8-byte prefix moves to 48 and 52. The result is their mean: 3000 and 5000 give 4000 before the
  // unit applies.
  return Linear(c, static_cast<float>(ReadU32(raw + 48) + ReadU32(raw + 52)) * 0.5f);
}

float PvtSpeedAccuracy(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  return Linear(c, static_cast<float>(ReadU32(raw + 76)) * 0.001f);
}

float PvtSpeed(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  // The factor turns mm/s into km/h: 5000 mm/s is 5 m/s, which gives 18.
  return Linear(c, static_cast<float>(ReadI32(raw + 68)) * 0.0036f);
}

// NAV-SOL payload (tables P1 and P6): the length of the ECEF velocity.
float NavSolSpeed(const SConversion& c, const uint8_t* raw, uint32_t& flags) {
  flags = 0;
  // The components are widened to double before squaring, since the square of a 32-bit integer
  // above 46340 no longer fits in 32 bits. Components of 300, 400 and 0 give 500, with only the
  // unit's scale and offset applied after that.
  const double x = ReadI32(raw + 28), y = ReadI32(raw + 32), z = ReadI32(raw + 36);
  return Linear(c, static_cast<float>(std::sqrt(x * x + y * y + z * z)));
}

// Odometer times: u32 seconds shown as hours (and minutes).
uint32_t OdometerTimeText(const SConversion& c, const uint8_t* raw, char* text) {
  const uint32_t v = ReadU32(raw);
  // Returns before anything is written, so the caller must pass a buffer that already holds an
  // empty string, as a zeroed one does.
  if (const uint32_t flags = SpecialFlags32(v)) return flags;
  const uint32_t h = v / 3600;
  // The width chooses the form. Below 5 there is room for hours only, and from 10000 hours on just
  // the last four digits are kept, so 12345 shows as 2345. With more room, 12300 seconds show as "
  // 3:25", and from 1000 hours on the minutes are dropped to keep the text short.
  if (c.width < 5)
    std::snprintf(text, kValueTextSize, "%4u", h >= 10000 ? h % 10000 : h);
  else if (h >= 1000)
    std::snprintf(text, kValueTextSize, "%5u", h);
  else
    std::snprintf(text, kValueTextSize, "%3u:%02u", h, (v % 3600) / 60);
  return 0;
}

// Timing-system packets (objects 7 to 9).
float StandingValue(const SConversion&, const uint8_t* raw, uint32_t& flags) {
  // The number takes bits 11 to 17. 126 and 127 are reserved as errors; they are still returned as
  // numbers, so a caller has to look at flags. Zero is not flagged here, whereas StandingText
  // shows no text for it.
  const uint32_t n = (ReadU32(raw) >> 11) & 0x7F;
  flags = (n == 126 || n == 127) ? kValueError : 0;
  return static_cast<float>(n);
}

uint32_t StandingText(const SConversion&, const uint8_t* raw, char* text) {
  const uint32_t n = (ReadU32(raw) >> 11) & 0x7F;
  if (n >= 1 && n <= 125) {
    std::snprintf(text, kValueTextSize, "%u", n);
    return 0;
  }
  // The buffer is emptied explicitly, so this path does not depend on what it held before.
  text[0] = 0;
  return kValueError;
}

// A lap time split as the packet stores it. The two numbers are filled in even when valid is
// false, so check valid before using them.
struct LapParts {
  uint32_t seconds, ms;
  bool valid;
};

// Seconds take bits 20 to 30 of the first word and milliseconds the low ten bits of the second.
// Seconds of 2046 or 2047, or milliseconds of 1023, mark the time as invalid. The value and the
// text both go through here, so they agree on what is valid.
LapParts TimingLap(const uint8_t* raw) {
  LapParts p;
  p.seconds = (ReadU32(raw) >> 20) & 0x7FF;
  p.ms = ReadU32(raw + 4) & 0x3FF;
  p.valid = p.seconds != 2046 && p.seconds != 2047 && p.ms != 1023;
  return p;
}

float TimingLapValue(const SConversion&, const uint8_t* raw, uint32_t& flags) {
  const LapParts p = TimingLap(raw);
  flags = p.valid ? 0 : kValueError;
  // The value is in hundredths of a second, and the integer division drops the last digit: 83 s
  // and 456 ms give 8300 + 45 = 8345.
  return static_cast<float>(p.seconds * 100 + p.ms / 10);
}

uint32_t TimingLapText(const SConversion& c, const uint8_t* raw, char* text) {
  const LapParts p = TimingLap(raw);
  if (!p.valid) {
    std::snprintf(text, kValueTextSize, "err");
    return kValueError;
  }
  // The text starts from full milliseconds, 83456 for the same lap. The largest valid seconds,
  // 2045, keep the sum near two million, well within an int32_t.
  FormatLapTimeShortMs(c, static_cast<int32_t>(p.seconds * 1000 + p.ms), text);
  return 0;
}

float TimingLapCount(const SConversion&, const uint8_t* raw, uint32_t& flags) {  // field at 5
  // With the row at 5, raw + 4 is byte 9 of the record. The count takes bits 10 to 19 of that
  // word, and 1000 and 1023 are flagged as errors.
  const uint32_t n = (ReadU32(raw + 4) >> 10) & 0x3FF;
  flags = (n == 1000 || n == 1023) ? kValueError : 0;
  return static_cast<float>(n);
}

// Value callback for fields that exist only as text: the error flag tells a numeric reader that
// the 0 is not a measurement. The sample is not read at all.
float ZeroWithError(const SConversion&, const uint8_t*, uint32_t& flags) {
  flags = kValueError;
  return 0.0f;
}

// Writes the amount k in the form that kind selects: a plain number for 0, otherwise whatever
// FormatRelativeTime makes of it. small tells the 8-bit field from the 12-bit ones, which have
// different error codes (241 and 255 against 4001 and 4095) and different padding: 5 is written as
// "5" when small and as " 5" when not.
uint32_t RelativeText(uint32_t k, uint32_t kind, bool small, char* text) {
  if (small ? (k == 241 || k == 255) : (k == 4001 || k == 4095)) {
    std::snprintf(text, kValueTextSize, "err");
    // Both sizes show "err", but only the small field also reports it through the flags.
    return small ? kValueMissing : 0;
  }
  if (kind == 0)
    std::snprintf(text, kValueTextSize, small ? "%u" : "%2u", k);
  else if (k == 0)
    std::snprintf(text, kValueTextSize, "0");
  else
    FormatRelativeTime(k, kind, text);
  return 0;
}

// The amount takes bits 22 to 29 and its kind bits 20 and 21, so only kinds 0 to 3 can occur here.
uint32_t Relative630150(const SConversion&, const uint8_t* raw, char* text) {
  const uint32_t v = ReadU32(raw);
  return RelativeText((v >> 22) & 0xFF, (v >> 20) & 3, true, text);
}

// The three object 8 fields share two words without overlapping. This one takes bits 13 to 27 of
// the second word, Relative630406 takes bits 4 to 18 of the first, and Relative630534 takes what
// lies beside them.
uint32_t Relative630278(const SConversion&, const uint8_t* raw, char* text) {
  const uint32_t v = ReadU32(raw + 4);
  return RelativeText((v >> 16) & 0xFFF, (v >> 13) & 7, false, text);
}

uint32_t Relative630406(const SConversion&, const uint8_t* raw, char* text) {
  const uint32_t v = ReadU32(raw);
  return RelativeText((v >> 7) & 0xFFF, (v >> 4) & 7, false, text);
}

uint32_t Relative630534(const SConversion&, const uint8_t* raw, char* text) {
  // The amount and its kind sit in different words: the low 12 bits of the second and bits 20 to
  // 22 of the first.
  return RelativeText(ReadU32(raw + 4) & 0xFFF, (ReadU32(raw) >> 20) & 7, false, text);
}

// Gathers the formatter's arguments from both words: bits 4 to 11 and bit 3 of the first, and the
// low ten bits of the second. The returned flags are always 0.
uint32_t SignedSeconds630662(const SConversion&, const uint8_t* raw, char* text) {
  const uint32_t v = ReadU32(raw);
  FormatSignedSeconds((v >> 4) & 0xFF, ReadU32(raw + 4) & 0x3FF, (v >> 3) & 1, text);
  return 0;
}

uint32_t SignedSeconds630790(const SConversion&, const uint8_t* raw, char* text) {
  const uint32_t v = ReadU32(raw);
  FormatSignedSeconds((v >> 23) & 0xFF, ReadU32(raw + 4) & 0x3FF, (v >> 22) & 1, text);
  return 0;
}

// Closes every table. The low seven bits of its code are 51, which is what PacketFieldCount stops
// at; a table without it would be read past its end.
#define END \
  { kPacketFieldEnd, 0, T, nullptr, nullptr, nullptr, nullptr, nullptr }

// Rows with null callbacks convert by their data type: LAP has type 4, two bytes, so it takes
// bytes 2 and 3. Several codes may name the same bytes, as 5906 and 8594 do at 16, because each
// code is a function of its own.
const SPacketField kLapTableA[] = {{6411, 0, 5, nullptr, nullptr, nullptr, "nRun", "Run Number"},
                                   {6027, 1, 5, nullptr, nullptr, nullptr, "nSpl", "Split Number"},
                                   {2443, 2, 4, nullptr, nullptr, nullptr, "LAP", "LAP"},
                                   {2450, 4, 12, nullptr, nullptr, nullptr, "LapT", "Lap Time"},
                                   {6034, 8, 12, nullptr, nullptr, nullptr, "SplT", "Split Time"},
                                   {4882, 12, 12, nullptr, nullptr, nullptr, nullptr, nullptr},
                                   {5906, 16, 12, nullptr, nullptr, nullptr, "RunT", "Rolling Time"},
                                   {8594, 16, 12, nullptr, nullptr, nullptr, "RTR", "Roll Sess T"},
                                   {0, 20, 12, nullptr, nullptr, nullptr, nullptr, nullptr},
                                   {2438, 24, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
                                   {6022, 24, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
                                   {4870, 24, T, Bit0OfU16At26, nullptr, nullptr, nullptr, nullptr},
                                   {6150, 24, T, Bit17OfU32At24, nullptr, nullptr, nullptr, nullptr},
                                   END};

// The compact lap record packs everything into 8 bytes: one time that serves both 2450 and 6034,
// the shared lap and split word at 4, and single bytes at 6 and 7.
const SPacketField kLapTableB[] = {{2450, 0, 12, nullptr, nullptr, nullptr, nullptr, nullptr},
                                   {6034, 0, 12, nullptr, nullptr, nullptr, nullptr, nullptr},
                                   {2443, 4, T, LapNumberLow12, nullptr, nullptr, nullptr, nullptr},
                                   {6027, 4, T, SplitNumberHigh4, nullptr, nullptr, nullptr, nullptr},
                                   {6411, 6, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
                                   {2438, 7, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
                                   {6022, 7, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
                                   END};

// Codes that also occur in kLapTableA have the same offsets here, so a layout change probably
// concerns both. The difference is in the two times, whose text comes from FormatMilliseconds
// instead of the data type's own.
const SPacketField kLapTableC[] = {{6411, 0, 5, nullptr, nullptr, nullptr, "nRun", nullptr},
                                   {6027, 1, 5, nullptr, nullptr, nullptr, "nSpl", nullptr},
                                   {2443, 2, 4, nullptr, nullptr, nullptr, "LAP", nullptr},
                                   {2450, 4, 12, nullptr, nullptr, FormatMilliseconds, "LapT", nullptr},
                                   {6034, 8, 12, nullptr, nullptr, FormatMilliseconds, "SplT", nullptr},
                                   {2438, 24, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
                                   {6022, 24, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
                                   {4870, 24, T, Bit0OfU16At26, nullptr, nullptr, nullptr, nullptr},
                                   {6150, 24, T, Bit17OfU32At24, nullptr, nullptr, nullptr, nullptr},
                                   END};

// Offset 0 in a row with a callback doesn't mean that the field is at byte 0: the callback counts
// from the start of the record, as FixSpeedAccuracy does with 44. Rows with a data type carry the
// field's real offset.
const SPacketField kGpsP0[] = {
    {693522, 0, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
    {694662, 14, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
    {694668, 0, T, FixPositionAccuracy, nullptr, nullptr, "PAccu", "GPS PosAccuracy"},
    {694676, 0, T, FixSpeedAccuracy, nullptr, nullptr, "SAccu", "GPS SpdAccuracy"},
    {693259, 51, 5, nullptr, nullptr, nullptr, "nSV", "Sats Number"},
    {688144, 0, T, ValueGpsFixSpeed, nullptr, nullptr, "Spd", "GPS Speed"},
    {690695, 0, T, FixLatitude, nullptr, FixLatitudeText, "Lat", "Latitude"},
    {690823, 0, T, FixLongitude, nullptr, FixLongitudeText, "Lon", "Longitude"},
    {688391, 0, T, FixHeight, nullptr, FixHeightText, "Alt", "Altitude"},
    END};

// These are the NAV-SOL payload's own offsets, with no prefix before them: fix type at 10,
// position accuracy at 24, speed accuracy at 40 and satellite count at 47.
const SPacketField kGpsP1[] = {{694662, 10, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {694668, 24, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {694676, 40, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {693259, 47, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {688144, 0, T, NavSolSpeed, nullptr, nullptr, nullptr, nullptr},
                               END};

// Offsets from 28 up are NAV-PVT payload offsets plus the 8-byte prefix: the longitude, payload
// byte 24, is at 32. Longitude comes before latitude, as in the payload.
const SPacketField kGpsP2[] = {{693522, 4, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {694662, 28, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {693259, 31, 5, nullptr, nullptr, nullptr, "nSV", nullptr},
                               {690823, 32, T, PvtDegreesValue, nullptr, PvtLongitudeText, "Lon", nullptr},
                               {690695, 36, T, PvtDegreesValue, nullptr, PvtLatitudeText, "Lat", nullptr},
                               {688391, 44, T, PvtAltitude, nullptr, PvtAltitudeText, "Alt", nullptr},
                               {694668, 0, T, PvtPositionAccuracy, nullptr, nullptr, "PAccu", nullptr},
                               {694676, 0, T, PvtSpeedAccuracy, nullptr, nullptr, "SAccu", nullptr},
                               {688144, 0, T, PvtSpeed, nullptr, nullptr, "Spd", nullptr},
                               END};

// Expands to two complete rows, so a table lists it like a single entry with a comma after it.
#define ITOW_AND_WEEK                                          \
  {700818, 0, 3, nullptr, nullptr, nullptr, "ITOW", "ITOW"}, { \
    700811, 4, 4, nullptr, nullptr, nullptr, "Week", "WeekNum" \
  }

const SPacketField kGpsP3[] = {{693522, 4, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {693522, 4, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
                               ITOW_AND_WEEK,
                               END};

const SPacketField kGpsP4[] = {
    {693522, 4, 3, nullptr, nullptr, nullptr, nullptr, nullptr}, ITOW_AND_WEEK, END};

const SPacketField kGpsP5[] = {ITOW_AND_WEEK, END};

// Has the rows of kGpsP1 at the same offsets, and 693522 at byte 4 in addition.
const SPacketField kGpsP6[] = {{693522, 4, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {694662, 10, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {694668, 24, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {694676, 40, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {693259, 47, 5, nullptr, nullptr, nullptr, nullptr, nullptr},
                               {688144, 0, T, NavSolSpeed, nullptr, nullptr, nullptr, nullptr},
                               END};

const SPacketField kGpsP7[] = {{700427, 0, 5, nullptr, nullptr, nullptr, "Hour", "GPSHour"},
                               {700555, 1, 5, nullptr, nullptr, nullptr, "Min", "GPSMinute"},
                               {700683, 2, 5, nullptr, nullptr, nullptr, "Sec", "GPSSecond"},
                               {700939, 3, 5, nullptr, nullptr, nullptr, "CCSec", "GPSccSecond"},
                               END};

// Day and month take one byte each and the year two, four bytes in all.
const SPacketField kGpsP8[] = {{700299, 0, 5, nullptr, nullptr, nullptr, "Day", "GPSDay"},
                               {700171, 1, 5, nullptr, nullptr, nullptr, "Month", "GPSMonth"},
                               {700043, 2, 4, nullptr, nullptr, nullptr, "Year", "GPSYear"},
                               END};

// Five 4-byte samples in a row; 526 is the one stored as a float.
const SPacketField kObject4[] = {{15, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
                                 {3713, 4, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
                                 {526, 8, 6, nullptr, nullptr, nullptr, nullptr, nullptr},
                                 {3460, 12, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
                                 {1567, 16, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
                                 END};

// Only the text of the time is special. Its value still converts by data type 3, so numeric
// readers get it without the split into hours and minutes.
const SPacketField kTotalOdometer[] = {{5650, 0, 3, nullptr, nullptr, OdometerTimeText, "OdT", "OdoTot Time"},
                                       {5640, 4, 3, nullptr, nullptr, nullptr, "OdD", "Odometer"},
                                       {5394, 8, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
                                       END};

// Laid out like kTotalOdometer, with its own codes for time and distance; 5394 is common to both
// tables.
const SPacketField kResettableOdometer[] = {
    {5778, 0, 3, nullptr, nullptr, OdometerTimeText, "odT", "Odo Time"},
    {5768, 4, 3, nullptr, nullptr, nullptr, "odD", "Odo Dist"},
    {5394, 8, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
    END};

// Three of the fields are cut from the same leading words, which is why their rows share offset 0
// and differ only in their callbacks.
const SPacketField kObject7[] = {{630923, 0, T, StandingValue, nullptr, StandingText, nullptr, nullptr},
                                 {630034, 0, T, TimingLapValue, nullptr, TimingLapText, nullptr, nullptr},
                                 {630027, 5, T, TimingLapCount, nullptr, nullptr, nullptr, nullptr},
                                 {630150, 0, T, ZeroWithError, nullptr, Relative630150, nullptr, nullptr},
                                 END};

const SPacketField kObject8[] = {{630278, 0, T, ZeroWithError, nullptr, Relative630278, nullptr, nullptr},
                                 {630406, 0, T, ZeroWithError, nullptr, Relative630406, nullptr, nullptr},
                                 {630534, 0, T, ZeroWithError, nullptr, Relative630534, nullptr, nullptr},
                                 END};

const SPacketField kObject9[] = {
    {630662, 0, T, ZeroWithError, nullptr, SignedSeconds630662, nullptr, nullptr},
    {630790, 0, T, ZeroWithError, nullptr, SignedSeconds630790, nullptr, nullptr},
    END};

const SPacketField kBestTime[] = {{4882, 0, 12, nullptr, nullptr, nullptr, nullptr, nullptr},
                                  {4875, 4, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
                                  END};

const SPacketField kRollingTime[] = {
    {5906, 0, 12, nullptr, nullptr, FormatMilliseconds, "LRlT", "Roll LapTime"},
    {8594, 4, 12, nullptr, nullptr, FormatMilliseconds, "SRlT", "Roll SessTime"},
    END};

// The first two fields are 2 bytes wide but start 4 bytes apart; from byte 8 on, 4-byte times
// follow without gaps. A record must hold 32 bytes for the last one to be read.
const SPacketField kPitLane[] = {{897803, 0, 4, nullptr, nullptr, nullptr, "nPit", "nPit"},
                                 {893716, 4, 4, nullptr, nullptr, nullptr, "mSpd", "mSpd"},
                                 {2994962, 8, 12, nullptr, nullptr, nullptr, "plRlT", "Roll PitLane"},
                                 {1946386, 12, 12, nullptr, nullptr, nullptr, "plT", "Pitlane Time"},
                                 {4043538, 16, 12, nullptr, nullptr, nullptr, "psRlT", "Roll PitStop"},
                                 {887186, 20, 12, nullptr, nullptr, nullptr, "psT", "PitStop Time"},
                                 {889746, 24, 12, nullptr, nullptr, nullptr, "PrePL", "Pred PitLane"},
                                 {892050, 28, 24, nullptr, nullptr, nullptr, "+-PL", "Diff PitLane"},
                                 END};

// With neither callbacks nor a data type, these rows have nothing to convert with and supply only
// codes and names.
const SPacketField kGpsAcceleration[] = {{0xA9183, 0, T, nullptr, nullptr, nullptr, "LatA", "GPSLatAcc"},
                                         {0xA9103, 0, T, nullptr, nullptr, nullptr, "LinA", "GPSInLineAcc"},
                                         END};

const SPacketField kLuminosity[] = {{0x11A21, 0, 20, nullptr, nullptr, nullptr, "Luma", "Luminosity"}, END};

const SPacketField kSafeIgnition[] = {{0xB, 0, 20, nullptr, nullptr, nullptr, "SIgn", "SafeIgnition"}, END};

#undef ITOW_AND_WEEK
#undef END

}  // namespace

// Null means that the packet has no described fields, which callers must expect: object 2, for
// example, has no case. Objects 4 to 12 ignore the position.
const SPacketField* GetPacketFieldTable(uint32_t object, uint32_t position) {
  switch (object) {
    case 1:
      switch (position) {
        case 0:
        case 2:
          return kLapTableA;
        case 1:
          return kLapTableB;
        case 3:
          return kLapTableC;
        default:
          return nullptr;
      }
    case 3: {
      static const SPacketField* const kGps[] = {kGpsP0, kGpsP1, kGpsP2, kGpsP3, kGpsP4,
                                                 kGpsP5, kGpsP6, kGpsP7, kGpsP8};
      // The array is indexed by position, so its order is part of the lookup, and the limit 8 must
      // grow with it when a table is added.
      return position <= 8 ? kGps[position] : nullptr;
    }
    case 4:
      return kObject4;
    case 5:
      return kTotalOdometer;
    case 6:
      return kResettableOdometer;
    case 7:
      return kObject7;
    case 8:
      return kObject8;
    case 9:
      return kObject9;
    case 10:
      return kBestTime;
    case 11:
      return kRollingTime;
    case 12:
      return kPitLane;
    default:
      return nullptr;
  }
}

const SPacketField* GpsAccelerationFieldTable() {
  return kGpsAcceleration;
}
const SPacketField* LuminosityFieldTable() {
  return kLuminosity;
}
const SPacketField* SafeIgnitionFieldTable() {
  return kSafeIgnition;
}

// The table must not be null and must end with the end entry, since nothing else stops the loop.
// For kBestTime it gives 2. No ordinary row may have a code of quantity 51, or the rows after it
// would be lost.
uint32_t PacketFieldCount(const SPacketField* table) {
  uint32_t n = 0;
  while ((table[n].code & 0x7F) != 51) ++n;
  return n;
}
