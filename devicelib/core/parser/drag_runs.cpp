/*
 * Decodes a drag run record into named values and holds the lookup tables for drag-race devices.
 * ReadDragRunValues reads fixed byte offsets, turns code bytes into text through the switch
 * functions and returns one flat list. Separately, a device code selects a channel table, in which
 * a channel's name is then looked up for its function code and possible new name. The tables are
 * constant and nothing is kept between calls.
 */
#include "core/parser/drag_runs.h"

#include <algorithm>

// A text that fills its field has no terminator, so the length is capped at limit - offset: the
// run name at 64 to 104 gives at most 40 bytes. The limit must not be below the offset, because
// the unsigned difference would wrap.
std::string SDrkRunRecord::Text(size_t offset, size_t limit) const {
  const char* start = reinterpret_cast<const char*>(bytes + offset);
  return std::string(start, strnlen(start, limit - offset));
}

// An unknown code gives an empty text, so the run's list still carries the entry, with no words in
// it. The weather and lane lookups do the same.
std::u16string DragEventText(uint8_t code) {
  switch (code) {
    case 0:
      return u"Time Trial";
    case 1:
      return u"Qualifying Run";
    case 2:
      return u"Elimination Run";
    default:
      return {};
  }
}

std::u16string DragWeatherText(uint8_t code) {
  switch (code) {
    case 0:
      return u"Sunny";
    case 1:
      return u"Partly Cloudy";
    case 2:
      return u"Cloudy";
    case 3:
      return u"Night";
    default:
      return {};
  }
}

std::u16string DragLaneText(uint8_t code) {
  switch (code) {
    case 0:
      return u"Left";
    case 1:
      return u"Right";
    default:
      return {};
  }
}

namespace {

// The byte-to-text answers are ASCII, so their UTF-8 form is their low bytes.
std::string Ascii(const std::u16string& text) {
  // Holds while the texts above stay ASCII. An accented letter such as U+00E9 would be cut to the
  // single byte E9, which is not valid UTF-8.
  return std::string(text.begin(), text.end());
}

DragRunValue TextValue(const char* name, std::string text) {
  return {name, DragRunValue::Kind::Text, std::move(text)};
}
DragRunValue FloatValue(const char* name, float value) {
  // The members are filled by position, so the empty braces stand for the text that precedes the
  // number. Reordering DragRunValue would break these helpers.
  return {name, DragRunValue::Kind::Float, {}, value};
}
DragRunValue IntValue(const char* name, int32_t value) {
  return {name, DragRunValue::Kind::Integer, {}, 0, value};
}

}  // namespace

// The list has the same entries for any record; a zero field yields 0 instead of being left out.
// Many offsets are odd, such as 607, so values are copied out by Read and not accessed through a
// typed pointer. The bytes are taken in the host's order, which must therefore be little-endian.
std::vector<DragRunValue> ReadDragRunValues(const SDrkRunRecord& r) {
  auto f32 = [&](size_t offset) { return r.Read<float>(offset); };
  auto u32 = [&](size_t offset) { return r.Read<uint32_t>(offset); };
  auto ms = [&](size_t offset) { return static_cast<float>(u32(offset)) / 1000.0f; };
  // The 1/10000 s field when present, else the millisecond one.
  auto seconds = [&](size_t fineOffset, size_t msOffset) {
    // A fine value of 123456 gives 12.3456 s. When it is 0, a millisecond value of 12345 gives
    // 12.345 s, and if both are 0 the result is 0.
    uint32_t fine = u32(fineOffset);
    return fine != 0 ? static_cast<float>(fine) / 10000.0f : ms(msOffset);
  };
  // The fraction is dropped, not rounded: 8999.9 becomes 8999.
  auto truncated = [&](size_t offset) { return static_cast<int32_t>(f32(offset)); };

  // A text's limit is the offset of the field behind it: the general comments end at 506, where
  // the event code sits, and the settings comments at 1257, where the ET prediction begins. Moving
  // one field means adjusting its neighbour's limit as well.
  return {
      TextValue("Event", Ascii(DragEventText(r.bytes[506]))),
      TextValue("Run Name", r.Text(64, 104)),
      IntValue("Drive Gear Teeth", r.Read<int32_t>(2)),
      IntValue("Driven Gear Teeth", r.Read<int32_t>(6)),
      FloatValue("Wheel Circumference", f32(10)),
      TextValue("General Comments", r.Text(104, 506)),
      FloatValue("Wind Direction", static_cast<float>(r.Read<int16_t>(611))),
      FloatValue("Wind Speed", f32(607)),
      TextValue("Weather", Ascii(DragWeatherText(r.bytes[606]))),
      FloatValue("Air Temperature", f32(621)),
      FloatValue("Humidity", f32(625)),
      FloatValue("Barometer", f32(629)),
      FloatValue("Corrected Air Factor", f32(633)),
      FloatValue("Density Altitude", f32(637)),
      FloatValue("Air Density Ratio", f32(641)),
      FloatValue("Dew Point", f32(645)),
      TextValue("Weather Comments", r.Text(803, 953)),
      FloatValue("Time Start Offset", ms(649)),
      TextValue("Lane", Ascii(DragLaneText(r.bytes[551]))),
      FloatValue("Dial-In", seconds(1293, 507)),
      FloatValue("Reaction", seconds(1297, 511)),
      FloatValue("60'", seconds(1301, 515)),
      FloatValue("330'", seconds(1305, 519)),
      FloatValue("1/8th mile ET", seconds(1309, 523)),
      FloatValue("ET Prediction", ms(1257)),
      FloatValue("330' mph", f32(535)),
      FloatValue("1/8th mph", f32(539)),
      IntValue("Shift RPM", truncated(1265)),
      FloatValue("Shift RPM Distance", f32(1269)),
      FloatValue("Shift RPM Time", seconds(1333, 1285)),
      IntValue("RPM / Shaft 1:1", truncated(1273)),
      FloatValue("RPM / Shaft 1:1 Distance", f32(1277)),
      FloatValue("RPM / Shaft 1:1 Time", seconds(1337, 1289)),
      FloatValue("Time Car Reaction", seconds(1325, 1281)),
      TextValue("Performance Comments", r.Text(653, 803)),
      IntValue("Maximum RPM", truncated(565)),
      FloatValue("Maximum EGT", f32(573)),
      FloatValue("Maximum CHT", f32(577)),
      TextValue("Readings Comments", r.Text(953, 1103)),
      IntValue("Launch: RPM", truncated(581)),
      FloatValue("Launch: EGT", f32(585)),
      FloatValue("Launch: CHT", f32(589)),
      TextValue("Settings Comments", r.Text(1103, 1257)),
  };
}

namespace {

// A null third member keeps the channel's name and changes the function code alone. Codes are not
// unique: AccelerometerX and Linear both carry 4355, so a row can't be found by its code.
const std::vector<DragChannelFix> kChannels431 = {
    {"RPM", 15, nullptr},
    {"Exhaust Temp", 262289, "EGT"},
    {"Jackshaft", 137349, "SHAFT"},
    {"Head Temp", 196625, "CHT"},
    {"Logger Temperature", 65553, "LoggerT"},
    {"AccelerometerX", 4355, nullptr},
    {"AccelerometerY", 4483, nullptr},
    {"AccelerometerZ", 4611, nullptr},
    {"GyroX", 4357, nullptr},
    {"GyroY", 4485, nullptr},
    {"GyroZ", 4613, nullptr},
    {"Int Batt Voltage", 65941, "Battery"},
    {"Speed", 16, nullptr},
    {"CVT", 134283, nullptr},
    {"Drive", 131841, nullptr},
    {"Linear", 4355, nullptr},
};

// Several old names lead to one new name, as Exhaust Temp, Exhaust Temp2 and Temp2 all become EGT.
// Case matters across tables: Temp1 has code 196625 here, whereas TEMP1 in the short-name table
// has 262289.
const std::vector<DragChannelFix> kChannels433 = {
    {"RPM", 15, nullptr},
    {"Exhaust Temp", 262289, "EGT"},
    {"Exhaust Temp2", 262289, "EGT"},
    {"Temp2", 262289, "EGT"},
    {"Jackshaft", 137349, "SHAFT"},
    {"Jackshaft Pulses", 137355, nullptr},
    {"Head Temp", 196625, "CHT"},
    {"Head Temp1", 196625, "CHT"},
    {"Temp1", 196625, "CHT"},
    {"Logger Temperature", 65553, "LoggerT"},
    {"AccelerometerX", 4355, nullptr},
    {"AccelerometerY", 4483, nullptr},
    {"AccelerometerZ", 4611, nullptr},
    {"GyroX", 4357, nullptr},
    {"GyroY", 4485, nullptr},
    {"GyroZ", 4613, nullptr},
    {"Internal Voltage", 65941, "Battery"},
    {"Internal Battery", 65941, "Battery"},
    {"Speed", 16, nullptr},
    {"CVT", 134283, nullptr},
    {"Drive", 131841, nullptr},
    {"Linear", 4355, nullptr},
};

// These loggers already use the short names.
const std::vector<DragChannelFix> kChannels48 = {
    {"RPM", 15, nullptr},       {"EGT", 262289, nullptr},    {"TEMP1", 262289, nullptr},
    {"SHAFT", 137349, nullptr}, {"CHT", 196625, nullptr},    {"TEMP2", 196625, nullptr},
    {"Speed", 16, nullptr},     {"CVT", 134283, nullptr},    {"Drive", 131841, nullptr},
    {"Linear", 4355, nullptr},  {"LoggerT", 65553, nullptr}, {"Battery", 65941, nullptr},
};

}  // namespace

// The answer points at a table that lives as long as the program, so the caller must not free it.
// Codes 430, 432 and 435 have no table of their own; they find one after DragRaceDeviceCode has
// mapped them, for example 430 to 431.
const std::vector<DragChannelFix>* DragChannelTable(uint32_t deviceCode) {
  switch (deviceCode) {
    case 48:
    case 59:
    case 60:
    case 20001:
      return &kChannels48;
    case 431:
      return &kChannels431;
    case 433:
    case 436:
      return &kChannels433;
    default:
      return nullptr;
  }
}

// The result points into the table passed in and is valid as long as that table is. The match is
// case-sensitive.
const DragChannelFix* FindDragChannelFix(const std::vector<DragChannelFix>& table, const std::string& name) {
  auto it =
      std::find_if(table.begin(), table.end(), [&](const DragChannelFix& row) { return name == row.name; });
  return it == table.end() ? nullptr : &*it;
}

// The whole string has to match, zero padding included: "drag 0330 ft" counts, "drag 330 ft" does
// not. Another distance needs its own entry.
bool IsDragRaceMode(const std::string& raceMode) {
  static const char* const kModes[] = {"drag",         "drag 0330 ft", "drag 0660 ft",
                                       "drag 1320 ft", "drag 0500 ft", "drag 0150 m"};
  return std::any_of(std::begin(kModes), std::end(kModes),
                     [&](const char* mode) { return raceMode == mode; });
}

// Applying it twice does no harm, since 431, 433 and 436 come back unchanged.
uint32_t DragRaceDeviceCode(uint32_t deviceCode) {
  switch (deviceCode) {
    case 430:
      return 431;
    case 432:
      return 433;
    case 435:
      return 436;
    default:
      return deviceCode;
  }
}
