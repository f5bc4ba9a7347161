#include "parsers/drk/loader/measure_object.h"

#include <cstring>

#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/sensor_services.h"

namespace {

// Coded units of a few sensors move from the VT form to the TAB form, so that their conversion
// sees the unit the way later loggers write it.
void RewriteVtUnit(uint8_t* record) {
  uint8_t* unit = record + drk::measure::kUnit;
  if (static_cast<int8_t>(record[drk::measure::kGpsMark]) == 0 || unit[0] != 11) return;
  const int16_t code = drk::Load<int16_t>(record, drk::measure::kSensorCode);
  const uint16_t vt = drk::Load<uint16_t>(unit, 1);
  auto set = [&](const char* digits, char decimals) {
    unit[0] = 9;
    std::memcpy(unit + 1, digits, 4);
    unit[5] = static_cast<uint8_t>(decimals);
  };
  switch (code) {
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
    : owner_(owner), index_(index), samples_(owner.Samples(index)) {
  drk_sensors::RegisterMeasureObject(this);
  uint8_t* record = owner.Measure(index);
  const drk_sensors::DisplayTexts texts =
      drk_sensors::MeasureTexts(owner.Sensors(), record, owner.Sensor(index));
  units_ = texts.units;
  format_ = texts.format;
  decimals_ = texts.decimals;
  owner.Info(index).decimals = decimals_;
  RewriteVtUnit(record);
}

CDRKMisura::~CDRKMisura() {
  drk_sensors::UnregisterMeasureObject(this);
}
