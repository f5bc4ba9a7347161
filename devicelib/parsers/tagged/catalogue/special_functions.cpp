/*
 * Holds the fixed records that tie function codes to ids, units, factors and names, and hands them
 * out as plain arrays. A reader gets the first record of a table and walks on until it meets
 * kSpecialEndCode, so that end record is what keeps a walk inside the array. The data is constant
 * and static, so pointers to records may be kept. One code may stand in several tables with
 * different ids or names, and a search across tables then depends on their order.
 */
#include "parsers/tagged/catalogue/special_functions.h"

namespace {

// Must close a special table and stand in it once: walks stop at its code, and CountOf takes
// exactly one record off the array size.
#define SPECIAL_END \
  { kSpecialEndCode, "", 1.0f, -1, "", "", "" }

// FirstSpecial and NextSpecial walk this table in the order written here. The ids run from 1 to
// 19, so the record at index i has the id i + 1.
const SSpecialFunction kBaseSpecials[] = {
    {0xF, "rpm", 1.0f, 1, "rpm", "Engine RPM", "RPM_MOTORE"},
    {0x10, "km/h", 10.0f, 2, "Spd", "Speed", "REF_SPEED"},
    {0x61F, "#", 1.0f, 3, "Gear", "Gear", "GEAR"},
    {0x1091, "C", 10.0f, 4, "WatT", "Water Temp", "WATER_TEMP"},
    {0x30011, "C", 10.0f, 5, "HeaT", "Head Temp", "HEAD_TEMP"},
    {0x40091, "C", 10.0f, 6, "ExhT", "Exhaust Temp", "EXHAUST_TEMP"},
    {0xB91, "C", 10.0f, 7, "OilT", "Oil Temp", "OIL_TEMP"},
    {0xB8E, "bar", 100.0f, 8, "OilP", "Oil Press", "OIL_PRESS"},
    {0x20E, "bar", 100.0f, 9, "BrkP", "Brake Press", "BRAKE_PRESS"},
    {0xE81, "%", 1.0f, 10, "ThPS", "Throttle Pos", "THROTTLE_POS"},
    {0x281, "%", 1.0f, 11, "BkPS", "Brake Pos", "BRAKE_POS"},
    {0x301, "%", 1.0f, 12, "ClPS", "Clutch Pos", "CLUTCH_POS"},
    {0xD84, "deg", 1.0f, 13, "StPS", "Steering Pos", "STEER_POS"},
    {0x4091E, "lambda", 100.0f, 14, "Lbda", "Lambda", "LAMBDA"},
    {0x1183, "g", 100.0f, 15, "LatG", "Lateral Accel", "LATERAL_ACCEL"},
    {0x1103, "g", 100.0f, 16, "LonG", "Inline Accel", "LONG_ACCEL"},
    {0x581, "%", 1.0f, 17, "FueL", "Fuel Level", "FUEL_LEVEL"},
    {0x195, "V", 10.0f, 18, "Batt", "Battery Voltage", "BATTERY"},
    {0x1203, "g", 100.0f, 19, "VerG", "Vertical Accel", "VERTICAL_ACCEL"},
    SPECIAL_END,
};
// The GPS walk reads this table and picks by id, so a record's id decides whether it shows up
// there. Total Odometer (0xE012) and Resettable Odo (0xE013) are passed over for their low bytes
// 18 and 19, Rolling Time for its id of -1.
const SSpecialFunction kLoggerSpecials[] = {
    {0x68A07, "deg7", 1.0f, 0xE001, "Lat", "Latitude", "FV_EXT_LATITUDE"},
    {0x68A87, "deg7", 1.0f, 0xE002, "Lon", "Longitude", "FV_EXT_LONGITUDE"},
    {0x68107, "m", 1000.0f, 0xE003, "Alt", "Altitude", "HEIGHT"},
    {0x69214, "m/s", 100.0f, 0xE004, "VerV", "Vert Velocity", "VEL_VERT"},
    {0x68684, "deg", 100000.0f, 0xE005, "Hd", "Heading", "HEADING"},
    {0x80012, "#", 1.0f, 0xE007, "Time", "Time", "FV_EXT_TIME"},
    {0x80019, "#", 1.0f, 0xE008, "Date", "Date", "FV_EXT_DATE"},
    {0x1150B, "#", 1.0f, 0xE009, "Mclk", "Master Clock", "FV_MASTER_CLK"},
    {0x11586, "#", 1.0f, 0xE00A, "Msta", "Master Status", "FV_MASTER_STATUS"},
    {0x1586, "#", 1.0f, 0xE00B, "Lsta", "Local Status", "FV_LOCAL_STATUS"},
    {0x68B08, "km", 100000.0f, 0xE00C, "LOdo", "Logging Odometer", "ODO_DISTANCE"},
    {0x69608, "km", 100000.0f, 0xE012, "TOdo", "Total Odometer", "FV_EXT_ODOMETRO"},
    {0x69688, "km", 100000.0f, 0xE013, "ROdo", "Resettable Odo", "FV_EXT_RESETODO"},
    {0xA940B, "#", 1.0f, 0xE00F, "NSat", "Sat Number", "FG_NUM_SAT"},
    {0x98008, "m", 1.0f, 0xE010, "LMLD", "LML Distance", "FV_EXT_LML_DIST"},
    {0x1392, "cs", 1.0f, 0xE011, "Prdc", "Predictive", "FV_EXT_PREDICTIVE"},
    {0x98B, "#", 1.0f, 0xF002, "LapN", "Lap Number", "LAP_NUM"},
    {0x992, "cs", 1.0f, 0xF000, "LapT", "Lap Time", "LAP_TIME"},
    {0x130B, "#", 1.0f, 0xF004, "BLpN", "Best Lap Number", "BEST_LAP_NUM"},
    {0x1312, "cs", 1.0f, 0xF005, "BLpT", "Best Lap Time", "BEST_LAP_TIME"},
    {0x1012, "cs", 0.01f, 0xB00F, "VRcT", "Video Rec Time", "VIDEO_REC_TIME"},
    {0x1712, "#", 1.0f, -1, "RolT", "Rolling Time", "FG_RUNNING_LAP_TIME"},
    SPECIAL_END,
};
// Several codes share one id and name, so an id does not lead back to a single code. 0x992,
// 0x28992 and 0xB8992 differ only in the position field (0, 5 and 23) and are all Lap Time,
// 0xF000.
const SSpecialFunction kLapSpecials[] = {
    {0x992, "cs", 1.0f, 0xF000, "LapT", "Lap Time", "LAP_TIME"},
    {0x98B, "#", 1.0f, 0xF002, "LapN", "Lap Number", "LAP_NUM"},
    {0x130B, "#", 1.0f, 0xF004, "BLpN", "Best Lap Number", "BEST_LAP_NUM"},
    {0x1312, "cs", 1.0f, 0xF005, "BLpT", "Best Lap Time", "BEST_LAP_TIME"},
    {0x2112, "cs", 1.0f, 0xF000, "LapT", "Lap Time", "LAP_TIME"},
    {0x28992, "cs", 1.0f, 0xF000, "LapT", "Lap Time", "LAP_TIME"},
    {0xB8992, "cs", 1.0f, 0xF000, "LapT", "Lap Time", "LAP_TIME"},
    {0x210B, "#", 1.0f, 0xF002, "LapN", "Lap Number", "LAP_NUM"},
    {0x2898B, "#", 1.0f, 0xF002, "LapN", "Lap Number", "LAP_NUM"},
    {0xB898B, "#", 1.0f, 0xF002, "LapN", "Lap Number", "LAP_NUM"},
    {0x2930B, "#", 1.0f, 0xF004, "BLpN", "Best Lap Number", "BEST_LAP_NUM"},
    {0xB930B, "#", 1.0f, 0xF004, "BLpN", "Best Lap Number", "BEST_LAP_NUM"},
    {0x29312, "cs", 1.0f, 0xF005, "BLpT", "Best Lap Time", "BEST_LAP_TIME"},
    {0xB9312, "cs", 1.0f, 0xF005, "BLpT", "Best Lap Time", "BEST_LAP_TIME"},
    SPECIAL_END,
};
// Four codes stand for 0xA000. Three of them, 0xBA512, 0xB9512 and 0xB950B, are also in the GPS
// table as Master Clock with the id 0xE009, so the name found for them depends on which table is
// searched first.
const SSpecialFunction kSystemTimeSpecials[] = {
    {0xBA512, "s", 1.0f, 0xA000, "SysT", "System Time (Unix)", "SYS_TIME_UNIX"},
    {0xBA519, "Date", 1.0f, 0xA001, "Date", "Date (UTC)", "DATE_UTC"},
    {0xBA527, "hhmmss", 1.0f, 0xA002, "Hour", "Hour (UTC)", "HOUR_UTC"},
    {0xB9512, "s", 1.0f, 0xA000, "SysT", "System Time (Unix)", "SYS_TIME_UNIX"},
    {0x2950B, "s", 1.0f, 0xA000, "SysT", "System Time (Unix)", "SYS_TIME_UNIX"},
    {0xB950B, "s", 1.0f, 0xA000, "SysT", "System Time (Unix)", "SYS_TIME_UNIX"},
    SPECIAL_END,
};
// Repeats five quantities of the logger table and adds their codes at other positions: Latitude is
// 0x68A07, 0x28A07, 0xB8A07 and 0xA8A07, at positions 13, 5, 23 and 21. GetEcuGpsIndex relies on
// the low bytes of these ids.
const SSpecialFunction kGpsSpecials[] = {
    {0x68A07, "deg7", 1.0f, 0xE001, "Lat", "Latitude", "FV_EXT_LATITUDE"},
    {0x68A87, "deg7", 1.0f, 0xE002, "Lon", "Longitude", "FV_EXT_LONGITUDE"},
    {0x68107, "m", 1000.0f, 0xE003, "Alt", "Altitude", "HEIGHT"},
    {0x1150B, "#", 1.0f, 0xE009, "Mclk", "Master Clock", "FV_MASTER_CLK"},
    {0xA940B, "#", 1.0f, 0xE00F, "NSat", "Sat Number", "FG_NUM_SAT"},
    {0x28A07, "deg7", 1.0f, 0xE001, "Lat", "Latitude", "FV_EXT_LATITUDE"},
    {0xB8A07, "deg7", 1.0f, 0xE001, "Lat", "Latitude", "FV_EXT_LATITUDE"},
    {0xA8A07, "deg7", 1.0f, 0xE001, "Lat", "Latitude", "FV_EXT_LATITUDE"},
    {0x28A87, "deg7", 1.0f, 0xE002, "Lon", "Longitude", "FV_EXT_LONGITUDE"},
    {0xB8A87, "deg7", 1.0f, 0xE002, "Lon", "Longitude", "FV_EXT_LONGITUDE"},
    {0xA8A87, "deg7", 1.0f, 0xE002, "Lon", "Longitude", "FV_EXT_LONGITUDE"},
    {0x28107, "m", 1000.0f, 0xE003, "Alt", "Altitude", "HEIGHT"},
    {0xB8107, "m", 1000.0f, 0xE003, "Alt", "Altitude", "HEIGHT"},
    {0xA8107, "m", 1000.0f, 0xE003, "Alt", "Altitude", "HEIGHT"},
    {0xB950B, "#", 1.0f, 0xE009, "Mclk", "Master Clock", "FV_MASTER_CLK"},
    {0xB9512, "s", 1.0f, 0xE009, "Mclk", "Master Clock", "Master_Clock"},
    {0xBA512, "s", 1.0f, 0xE009, "Mclk", "Master Clock", "Master_Clock"},
    {0x2940B, "#", 1.0f, 0xE00F, "NSat", "Sat Number", "FG_NUM_SAT"},
    {0xB940B, "#", 1.0f, 0xE00F, "NSat", "Sat Number", "FG_NUM_SAT"},
    SPECIAL_END,
};
// Most records give another code the id and names of a base special: 0x1820E is 0x20E with
// position 3 and shares the id 9. 0xE81 is in both tables with equal contents. The two odometer
// records have no id of their own, hence -1.
const SSpecialFunction kDerivedSpecials[] = {
    {0x1608, "km", 1.0f, -1, "Odo", "total", "ODO_DIST_TOTAL"},
    {0x1688, "km", 1.0f, -1, "OdoN", "trip", "ODO_DIST_PARTIAL"},
    {0x606, "#", 1.0f, 3, "ClGr", "Calculated Gear", "CALC GEAR"},
    {0xC0061F, "#", 1.0f, 3, "ClGr", "Calculated Gear", "CALC GEAR2"},
    {0x1820E, "bar", 100.0f, 9, "BrkP", "Brake Press", "BRAKE_PRESS"},
    {0x91, "C", 10.0f, 6, "ExhT", "Exhaust Temp", "EXHAUST_TEMP"},
    {0xE81, "%", 1.0f, 10, "ThPS", "Throttle Pos", "THROTTLE_POS"},
    {0x18281, "%", 1.0f, 11, "BkPS", "Brake Pos", "BRAKE_POS"},
    {0x20301, "%", 1.0f, 12, "ClPS", "Clutch Pos", "CLUTCH_POS"},
    {0x49E, "lambda", 100.0f, 14, "Lbda", "Lambda", "LAMBDA"},
    {0x50D84, "deg", 1.0f, 13, "StPS", "Steering Pos", "STEER_POS"},
    {0x91E, "lambda", 100.0f, 14, "Lbda", "Lambda", "LAMBDA"},
    {0x4001E, "lambda", 100.0f, 14, "Lbda", "Lambda", "LAMBDA"},
    {0xC4001E, "lambda", 100.0f, 14, "Lbda", "Lambda", "LAMBDA"},
    {0x1885, "rpm", 1.0f, 1, "spdrpm", "Engine RPM", "RPM_MOTORE"},
    SPECIAL_END,
};
// These codes have names but no id, unit or factor, so GetSpecialInfo does not find them here.
// Many carry detail bits: 0x400020E and 0x200020E are brake pressure with front/rear 2 (front) and
// 1 (rear), and the two gear tips differ in bits 27-28, 2 for up and 1 for down.
const SNamedCode kNamedCodes[] = {
    {"Gear Box Temp", "FG_GEAR_BOX_TEMP", 0x48611},
    {"Admission Pedal", "FG_ADMISSION_PPS", 0x8C01},
    {"Admission AirTmp", "FG_ADMISSION_AIR_TEMP", 0x8091},
    {"Turbo Pressure", "FG_EXHAUST_TURBO_PRESS", 0x808E},
    {"Fuel Eng Press", "FG_ENGINE_FUEL_PRESS", 0x3058E},
    {"Fuel Adm Press", "FG_ADMISSION_FUEL_PRESS", 0x858E},
    {"Speed Wheel RL", "REF_SPEED_RL", 0x3070010},
    {"Speed Wheel RR", "REF_SPEED_RR", 0x2870010},
    {"Speed Wheel FL", "REF_SPEED_FL", 0x5070010},
    {"Speed Wheel FR", "REF_SPEED_FR", 0x4870010},
    {"Brake Balance", "BRAKE_BALANCE", 0x318281},
    {"Brake Press Fr", "BRAKE_PRESS_FRONT", 0x400020E},
    {"Brake Press Rr", "BRAKE_PRESS_REAR", 0x200020E},
    {"Gear Tip Up", "GEAR_PEDAL_SHIFT_UP", 0x1004860B},
    {"Gear Tip Down", "GEAR_PEDAL_SHIFT_DOWN", 0x804860B},
    {"Diff Map", "DIFFERENTIAL_MAP", 0x6000B},
    {"Gear Lever Pos", "GEAR_LEVER_POS", 0x60B},
    {"Rolling Time", "FG_RUNNING_LAP_TIME", 0x1712},
    {"DSG", "DSG", 0xC00606},
    {"Wheel drive", "WHEEL_DRIVE", 0x4B1886},
    {"", "", kSpecialEndCode},
};

#undef SPECIAL_END

// Taking the array by reference keeps its size N known at compile time; a pointer would lose it.
// The end record is not counted.
template <size_t N>
constexpr size_t CountOf(const SSpecialFunction (&)[N]) {
  return N - 1;
}

}  // namespace

// A value outside the enumeration falls through to the base table, so the result is never null and
// can be walked without a check.
const SSpecialFunction* SpecialFunctionTable(SpecialTable table) {
  switch (table) {
    case SpecialTable::Base:
      return kBaseSpecials;
    case SpecialTable::Logger:
      return kLoggerSpecials;
    case SpecialTable::Lap:
      return kLapSpecials;
    case SpecialTable::SystemTime:
      return kSystemTimeSpecials;
    case SpecialTable::Gps:
      return kGpsSpecials;
    case SpecialTable::Derived:
      return kDerivedSpecials;
  }
  return kBaseSpecials;
}

// Must name the same array per case as SpecialFunctionTable. The two differ for a value outside
// the enumeration: the count is then 0, although the other returns the base table.
size_t SpecialFunctionCount(SpecialTable table) {
  switch (table) {
    case SpecialTable::Base:
      return CountOf(kBaseSpecials);
    case SpecialTable::Logger:
      return CountOf(kLoggerSpecials);
    case SpecialTable::Lap:
      return CountOf(kLapSpecials);
    case SpecialTable::SystemTime:
      return CountOf(kSystemTimeSpecials);
    case SpecialTable::Gps:
      return CountOf(kGpsSpecials);
    case SpecialTable::Derived:
      return CountOf(kDerivedSpecials);
  }
  return 0;
}

// Has no count beside it, so readers must stop at kSpecialEndCode.
const SNamedCode* NamedCodeTable() {
  return kNamedCodes;
}
