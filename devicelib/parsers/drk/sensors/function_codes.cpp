/*
 * Builds a packed code of quantity (7 bits), object (8 bits) and position (5 bits) from what is
 * known of a measure. Settle first looks for a fixed code by sensor; failing that, it takes a
 * starting quantity from the sensor, lets the units text replace it, and then lets the name add an
 * object or position. The name rules branch on the quantity chosen before them, so the order of
 * the stages decides the result. GetFID hands back the partly filled code even when no rule
 * settled it.
 */
#include "parsers/drk/sensors/function_codes.h"

#include <initializer_list>
#include <string>

#include "foundation/log/log.h"
#include "foundation/text/encoding.h"

namespace {

constexpr uint32_t kQuantityMask = 0x7F;
constexpr uint32_t kObjectMask = 0xFFu << 7;
constexpr uint32_t kPositionMask = 0x1Fu << 15;

// Each setter clears its own bits before writing and masks the new value, so a field can be set
// again without disturbing its neighbours. For example, 4483 is 35 * 128 + 3: object 35, quantity
// 3, position 0.
struct Code {
  uint32_t value = 0;
  uint32_t Quantity() const { return value & kQuantityMask; }
  uint32_t Object() const { return (value & kObjectMask) >> 7; }
  uint32_t Position() const { return (value & kPositionMask) >> 15; }
  void SetQuantity(uint32_t q) { value = (value & ~kQuantityMask) | (q & kQuantityMask); }
  void SetObject(uint32_t o) { value = (value & ~kObjectMask) | ((o << 7) & kObjectMask); }
  void SetPosition(uint32_t p) { value = (value & ~kPositionMask) | ((p << 15) & kPositionMask); }
  // Replaces quantity and object together and keeps the position: 3230 is 25 * 128 + 30, so object
  // 25 and quantity 30.
  void SetLow15(uint32_t v) { value = (value & ~0x7FFFu) | (v & 0x7FFFu); }
  void SetLow20(uint32_t v) { value = (value & ~0xFFFFFu) | (v & 0xFFFFFu); }
};

bool In(int32_t v, std::initializer_list<int32_t> list) {
  for (int32_t x : list)
    if (x == v) return true;
  return false;
}

bool Is(std::u16string_view units, std::initializer_list<std::u16string_view> list) {
  for (std::u16string_view x : list)
    if (units == x) return true;
  return false;
}

// Names compare in the classic locale: only ASCII letters change case.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Lower(a) == Lower(b);
}

// Holds the text in two forms: Is compares the whole name, Has searches the lower-case copy. The
// parts given to Has must therefore be lower case, or they would not match a letter. The view does
// not own its text, which must outlive this object.
struct Name {
  std::string_view whole;
  std::string lower;
  bool Has(std::initializer_list<std::string_view> parts) const {
    for (std::string_view p : parts)
      if (lower.find(p) != std::string::npos) return true;
    return false;
  }
  bool Is(std::string_view other) const { return EqualsNoCase(whole, other); }
};

// Stage 1: codes that end the work at once, written in full.
bool FinalBySensorCode(int32_t sensor, uint32_t& code) {
  struct Row {
    std::initializer_list<int32_t> sensors;
    uint32_t code;
  };
  // The codes are already packed. 262289 is 8 * 32768 + 1 * 128 + 17, meaning position 8, object 1
  // and quantity 17. A sensor listed here never reaches the units or name rules.
  static const Row rows[] = {
      {{0, 120}, 15},
      {{1, 2, 38, 50, 69, 93, 111, 121, 3001}, 16},
      {{10, 3003}, 4483},
      {{11, 79}, 4611},
      {{78, 3004}, 4355},
      {{12, 58, 500, 505}, 30},
      {{19}, 196625},
      {{20}, 262289},
      {{21, 54, 81, 82, 85, 88, 100, 107, 302, 327}, 4241},
      {{22, 55}, 2961},
      {{27}, 3460},
      {{31}, 1422},
      {{32, 84, 329}, 2958},
      {{34, 35, 87, 94, 97, 330}, 32910},
      {{42, 3007}, 4613},
      {{44, 90, 99, 130}, 31},
      {{45, 75}, 65553},
      {{68, 76}, 405},
      {{83, 328}, 32913},
      {{245}, 27},
      {{3005}, 5252},
      {{3006}, 1668},
  };
  for (const Row& row : rows) {
    if (In(sensor, row.sensors)) {
      code = row.code;
      return true;
    }
  }
  return false;
}

// A fallback for units that say nothing; recognised units overwrite it. The answer 0 stands for no
// quantity and is what later admits the whole-name rules.
uint32_t StartingQuantity(int32_t sensor) {
  if (In(sensor, {3, 4, 5, 6, 13, 14, 15, 16, 23, 24, 57, 59, 60, 61, 80, 91, 92, 95, 96, 122, 123}))
    return 17;
  if (In(sensor, {9, 33, 52, 53, 56, 72, 73, 74, 89, 103, 117, 124})) return 14;
  return 0;
}

// Final ends the work with the code as it stands; Names passes it on to the name rules.
enum class Next { Final, Names };

// Stage 2, by the units text.
Next ByUnits(std::u16string_view u, const Name& name, Code& c) {
  if (u == u"rpm") {
    // The only units whose quantity depends on the name: "EngineSpeed" gives 15, "WheelSpeed"
    // gives 5.
    c.SetQuantity(name.Is("RPM") || name.Has({"eng"}) ? 15 : 5);
    return Next::Final;
  }
  // The comma operator sets the field first and then yields the stage to return, here and in the
  // rules below.
  if (u == u"%") return c.SetQuantity(1), Next::Names;
  if (u == u"#") return c.SetQuantity(11), Next::Names;
  if (u == u"g") return c.SetQuantity(3), Next::Names;
  if (Is(u, {u"deg", u"rad"})) return c.SetQuantity(4), Next::Names;
  if (Is(u, {u"A", u"Amp", u"amp", u"amps"})) return c.SetQuantity(27), Next::Final;
  if (Is(u, {u"deg/s", u"rad/s"})) return c.SetQuantity(5), Next::Final;
  if (u == u"%/sec") return c.SetQuantity(2), Next::Final;
  if (u == u"A/F") return c.SetLow15(3230), Next::Final;
  if (u == u"lambda" || u.find(u"\u03BB") != std::u16string_view::npos) return c.SetLow15(2334), Next::Final;
  // Without "magn" in the name this unit matches nothing further down, so the starting quantity
  // stays.
  if (u == u"mG" && name.Has({"magn"})) return c.SetQuantity(37), Next::Names;
  if (Is(u, {u"mm", u"in"})) return c.SetQuantity(12), Next::Names;
  if (Is(u, {u"mm/s", u"in/s", u"cm/s", u"m/s"})) return c.SetQuantity(20), Next::Names;
  if (Is(u, {u"bar", u"PSI", u"psi", u"mbar", u"kPa", u"inHg", u"inHG", u"mmHg", u"mmHG"}))
    return c.SetQuantity(14), Next::Names;
  if (Is(u, {u"l", u"gal", u"UKgal", u"USgal"})) return c.SetQuantity(22), Next::Final;
  if (Is(u, {u"ms", u"s", u"msec", u"sec", u"Sec"})) return c.SetQuantity(18), Next::Final;
  if (Is(u, {u"km/h", u"mph"})) return c.SetQuantity(16), Next::Names;
  if (Is(u, {u"C", u"F", u"\u00B0C", u"\u00B0F"})) return c.SetQuantity(17), Next::Names;
  if (Is(u, {u"mV", u"V", u"Volt", u"Volts"})) return c.SetQuantity(21), Next::Names;
  if (Is(u, {u"km", u"mi", u"Miles"})) return c.SetQuantity(8), Next::Final;
  if (Is(u, {u"kW", u"KW", u"CV"})) return c.SetQuantity(13), Next::Final;
  if (u == u"Hz") return c.SetQuantity(9), Next::Final;
  if (u == u"Nm") return c.SetQuantity(19), Next::Final;
  // Catches temperature units with other text around the degree sign, which the exact comparisons
  // above miss.
  if (u.find(u"\u00B0C") != std::u16string_view::npos || u.find(u"\u00B0F") != std::u16string_view::npos)
    return c.SetQuantity(17), Next::Names;
  // Clears any starting quantity, and 0 counts as a settled result here.
  if (u.starts_with(u"Unit")) return c.SetQuantity(0), Next::Final;
  if (u.starts_with(u"On/Off")) return c.SetQuantity(11), Next::Final;
  // Unrecognised units keep the quantity that came from the sensor code, so the name rules can
  // still work from it.
  return Next::Names;
}

// Stage 3, whole names of a measure with no quantity; true when one applied.
bool ByWholeName(std::u16string_view u, const Name& name, Code& c) {
  if (name.Is("SteeringAngle")) return c.SetQuantity(4), c.SetObject(27), true;
  if (name.Is("TPS")) {
    c.SetObject(29);
    if (u == u"%")
      c.SetQuantity(1);
    else if (u == u"deg")
      c.SetQuantity(4);
    else if (u == u"mm")
      c.SetQuantity(12);
    return true;
  }
  if (name.Is("BrakePressFr") || name.Is("BrakePressRr")) return c.SetQuantity(14), c.SetObject(4), true;
  if (name.Is("GPS_NSat")) return c.SetQuantity(11), c.SetObject(40), true;
  if (name.Is("GPS_PosAccuracy")) return c.SetQuantity(12), c.SetObject(51), true;
  if (name.Is("GPS_Altitude")) return c.SetQuantity(7), c.SetObject(2), true;
  return false;
}

// A single letter matches anywhere in the name, and x is tried before y and y before z. Callers
// therefore try their longer words first and use this as the last resort.
bool Axis(const Name& name, Code& c) {
  if (name.Has({"x"})) return c.SetObject(34), true;
  if (name.Has({"y"})) return c.SetObject(35), true;
  if (name.Has({"z"})) return c.SetObject(36), true;
  return false;
}

// Stage 3, by the quantity; true when a rule of its row applied.
bool ByQuantity(const Name& n, Code& c) {
  // The first match in a row wins, so the order of the tests is part of the rule. With quantity
  // 17, "OilCooler" contains both "cool" and "oil" and gets object 33, because the coolant words
  // come first.
  switch (c.Quantity()) {
    case 1:
      if (n.Has({"thr", "tps"})) return c.SetObject(29), true;
      if (n.Has({"brak", "brk"})) return c.SetObject(5), true;
      if (n.Has({"clut"})) return c.SetObject(6), true;
      return false;
    case 3:
      if (n.Has({"lat"})) return c.SetObject(35), true;
      if (n.Has({"ver"})) return c.SetObject(36), true;
      if (n.Has({"lon", "line"})) return c.SetObject(34), true;
      return Axis(n, c);
    case 4:
      if (n.Has({"steer"})) return c.SetObject(27), true;
      if (n.Has({"heading"})) return c.SetObject(13), true;
      if (n.Has({"thr", "tps"})) return c.SetObject(29), true;
      return false;
    case 5:
      // The words must precede the axis letters: "yaw" contains a y and would otherwise get object
      // 35 instead of 36.
      if (n.Has({"yaw"})) return c.SetObject(36), true;
      if (n.Has({"roll"})) return c.SetObject(34), true;
      if (n.Has({"pitch"})) return c.SetObject(35), true;
      return Axis(n, c);
    case 12:
      if (n.Has({"thr", "tps"})) return c.SetObject(29), true;
      if (n.Has({"brak", "brk"})) return c.SetObject(5), true;
      if (n.Has({"clut"})) return c.SetObject(6), true;
      if (n.Has({"steer"})) return c.SetObject(27), true;
      // Suspension names set only the position; the object stays 0.
      if (n.Has({"sus", "sosp"})) return c.SetPosition(11), true;
      return false;
    case 14:
      if (n.Is("POil")) return c.SetObject(23), true;
      if (n.Has({"wat", "cool"})) return c.SetObject(33), true;
      if (n.Has({"oil"})) return c.SetObject(23), true;
      if (n.Has({"fuel"})) return c.SetObject(11), true;
      if (n.Has({"brak", "brk"})) return c.SetObject(4), true;
      if (n.Has({"air", "baro", "intake"})) return c.SetObject(1), true;
      return false;
    case 17:
      if (n.Is("TOIL")) return c.SetObject(23), true;
      if (n.Is("TWAT")) return c.SetObject(33), true;
      if (n.Has({"wat", "cool", "ect"})) return c.SetObject(33), true;
      if (n.Has({"cht"})) return c.SetPosition(6), true;
      if (n.Has({"oil"})) return c.SetObject(23), true;
      if (n.Has({"logger"})) return c.SetPosition(2), true;
      if (n.Has({"exh", "egt"})) return c.SetObject(1), c.SetPosition(8), true;
      if (n.Has({"air", "intake"})) return c.SetObject(1), true;
      if (n.Has({"fuel"})) return c.SetObject(11), true;
      return false;
    case 20:
      if (n.Has({"sus", "sosp"})) return c.SetPosition(11), true;
      return false;
    case 21:
      if (n.Has({"batt", "exter"})) return c.SetObject(3), true;
      return false;
    case 37:
      return Axis(n, c);
    case 2:
    case 11:
      // These quantities need no object, so they are settled whatever the name is.
      return true;
    default:
      return false;
  }
}

bool Settle(int16_t sensorCode, std::string_view nameText, std::u16string_view units, Code& c) {
  uint32_t full = 0;
  if (FinalBySensorCode(sensorCode, full)) {
    // A table code fills all three fields at once.
    c.SetLow20(full);
    return true;
  }
  c.SetQuantity(StartingQuantity(sensorCode));
  const Name name{nameText, Lower(nameText)};
  if (ByUnits(units, name, c) == Next::Final) return true;
  bool gear = false;
  // Replaces the quantity taken from the units or sensor, but is reached only when the units did
  // not end the work. The new quantity is not 0, so the whole-name rules are skipped.
  if (name.Is("Gear")) {
    c.SetQuantity(31);
    gear = true;
  }
  // Whole names are tried only when neither sensor nor units gave a quantity, so they cannot
  // override one.
  if (c.Quantity() == 0 && ByWholeName(units, name, c)) return true;
  // ByQuantity has no row for quantity 31, so the flag is what makes a gear measure count as
  // settled.
  return ByQuantity(name, c) || gear;
}

}  // namespace

bool GetFID(int16_t sensorCode, std::string_view name, std::u16string_view units, uint32_t& code) {
  code = 0;
  Code c;
  const bool settled = Settle(sensorCode, name, units, c);
  code = c.value;
  if (!settled) {
    // The wide copies stay alive through the log call, which takes bare pointers. Copying the
    // units also supplies the terminating NUL that a view need not have.
    const std::u16string wideName = Utf8ToWStr(std::string(name));
    const std::u16string wideUnits(units);
    DEVICELIB_LOG(kLogModuleParsers, 5, "CDRKMisura::GetFID", u"GF %u OM %u PO %u - %s %s", c.Quantity(),
                  c.Object(), c.Position(), wideName.c_str(), wideUnits.c_str());
  }
  return settled;
}
