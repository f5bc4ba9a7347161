/*
 * Prepares one measure for display when its object is constructed. If the owner has a sensor set,
 * the constructor gathers the name, unit, sensor code and format bytes from the owner's records
 * and passes them to UpdateUnitText and UpdateFormat. With or without it, the decimals go into the
 * owner's info, and some coded units are then rewritten in the measure record itself, so
 * constructing an object changes the owner's data.
 */
#include "parsers/drk/loader/measure_object.h"

#include <cstring>

#include "parsers/drk/loader/drk_file.h"

namespace {

// Coded units of a few sensors move from the VT form to the TAB form, so that their conversion
// sees the unit the way later loggers write it.
void RewriteVtUnit(uint8_t* record) {
  uint8_t* unit = record + drk::measure::kUnit;
  // First byte 11 marks the VT form and 9 the TAB form, so a rewritten unit fails this test and a
  // second pass changes nothing.
  if (static_cast<int8_t>(record[drk::measure::kGpsMark]) == 0 || unit[0] != 11) return;
  const int16_t code = drk::Load<int16_t>(record, drk::measure::kSensorCode);
  const uint16_t vt = drk::Load<uint16_t>(unit, 1);
  auto set = [&](const char* digits, char decimals) {
    unit[0] = 9;
    std::memcpy(unit + 1, digits, 4);
    unit[5] = static_cast<uint8_t>(decimals);
  };
  switch (code) {
    // The low 12 bits of the word hold the unit number and the top 4 the decimals: 0x3320 splits
    // into 800 and 3, giving digits 0800 and decimals '3'.
    case 600: {
      unit[0] = 9;
      if ((vt & 0x0FFF) == 800) std::memcpy(unit + 1, "0800", 4);
      if (vt < 4096) {
        unit[5] = '0';
      } else if ((vt >> 12) == 3) {
        unit[5] = '3';
      } else if ((vt >> 12) == 5) {
        unit[5] = '5';
      }
      break;
    }
    case 3001:
      set("0201", '1');
      break;
    case 3003:
    case 3004:
      set("0405", '2');
      break;
    case 3005:
      set("0601", '2');
      break;
    case 3006:
      set("0601", '1');
      break;
    case 3007:
      set("1101", '1');
      break;
    default:
      return;
  }
  std::memset(unit + 6, 0, 4);
}

}  // namespace

CDRKMisura::CDRKMisura(CDRK& owner, int32_t index)
    : CMeasureDisplayEntry(&owner, index), owner_(owner), index_(index), samples_(owner.Samples(index)) {
  uint8_t* record = owner.Measure(index);
  const uint8_t* sensor = owner.Sensor(index);
  if (const CSensori* sensors = owner.Sensors()) {
    const char* name = reinterpret_cast<const char*>(record + drk::measure::kName);
    const char* unit = reinterpret_cast<const char*>(record + drk::measure::kUnit);
    SMeasureDisplaySource source;
    source.name = std::string_view(name, strnlen(name, drk::measure::kNameSize));
    // The whole field: a VT unit's binary word may hold a NUL byte before its decimals.
    source.unitField = DrkUnitField(unit, drk::measure::kUnitSize);
    source.sensorCode = drk::Load<int16_t>(record, drk::measure::kSensorCode);
    source.bitListFlag = sensor[drk::sensor::kBitList];
    source.wholeNumberFlag = sensor[drk::sensor::kWholeNumbers];
    source.storedDecimals = static_cast<int8_t>(sensor[drk::sensor::kByte113]);
    source.storedDecimalsValid = static_cast<int8_t>(sensor[drk::sensor::kOwnFormat]);
    UpdateUnitText(*sensors, source);
    UpdateFormat(*sensors, source);
  }
  owner.Info(index).decimals = Decimals();
  // Must come after the updates above, which take the unit as the record stored it.
  RewriteVtUnit(record);
}
