/*
 * Translates unit texts to numeric codes and back by scanning one constant table from the top, so
 * the first matching row decides. Text matching is exact and case-sensitive. A separate helper
 * scans an integer array supplied by the caller and does not touch the table.
 */
#include "units/unit_code_table.h"

#include <cstring>

// Row positions are not codes: A/F and AFR share 23, which shifts the following rows by one until
// the gap at 100 brings index and code together again at 101. Lookups therefore search instead of
// indexing. Code 23 turns back into A/F, the earlier of its two rows.
constinit const std::array<UnitCodeRow, kUnitCodeRowCount> UnitCodeTable = {
    {{"rpm", 0},      {"km/h", 1},     {"mph", 2},      {"m/s", 3},      {"cm/s", 4},     {"ft/s", 5},
     {"#", 6},        {"C", 7},        {"F", 8},        {"kPa", 9},      {"bar", 10},     {"psi", 11},
     {"%", 12},       {"lambda", 13},  {"g", 14},       {"m/s2", 15},    {"V", 16},       {"%/s", 17},
     {"m", 18},       {"ft", 19},      {"deg", 20},     {"km", 21},      {"mi", 22},      {"A/F", 23},
     {"AFR", 23},     {"deg/s", 24},   {"Hz", 25},      {"kW", 26},      {"s", 27},       {"Nm", 28},
     {"l", 29},       {"mA", 30},      {"A", 31},       {"mV", 32},      {"inHg", 33},    {"mbar", 34},
     {"cm", 35},      {"in", 36},      {"mm", 37},      {"gal", 38},     {"ms", 39},      {"min", 40},
     {"us", 41},      {"h", 42},       {"HP", 43},      {"CV", 44},      {"W", 45},       {"l/s", 46},
     {"gal/s", 47},   {"l/h", 48},     {"gal/h", 49},   {"kg/s", 50},    {"rpm/s", 51},   {"kHz", 52},
     {"l/hkm", 53},   {"g/hmi", 54},   {"km/l", 55},    {"mpg", 56},     {"ft/s2", 57},   {"ml/s", 58},
     {"ul/s", 59},    {"g/s", 60},     {"mg/s", 61},    {"USgal", 62},   {"UKgal", 63},   {"USgal/s", 64},
     {"UKgal/s", 65}, {"USgal/h", 66}, {"UKgal/h", 67}, {"USg/hmi", 68}, {"UKg/hmi", 69}, {"krpm", 70},
     {"rad/s", 71},   {"m/min", 72},   {"mG", 73},      {"uT", 74},      {"mmHg", 75},    {"mm/s", 76},
     {"kg/m3", 77},   {"lb/ft3", 78},  {"in/s", 79},    {"kgf*m", 80},   {"lbf*ft", 81},  {"bpm", 82},
     {"m2", 83},      {"mm2", 84},     {"ft2", 85},     {"in2", 86},     {"N/m", 87},     {"kN/m", 88},
     {"N/mm", 89},    {"lb/in", 90},   {"N*s/m", 91},   {"kN*s/m", 92},  {"N*s/mm", 93},  {"lb*s/in", 94},
     {"deg7", 95},    {"kWh/hkm", 96}, {"Wh/m", 97},    {"kWh/hmi", 98}, {"km/kWh", 99},  {"m/kWh", 101},
     {"mi/kWh", 102}, {"kWh", 103},    {"Wh", 104},     {"J", 105},      {"arcmin", 106}, {"arcsec", 107},
     {"rad", 108},    {"", 109}}};

int32_t UnitCodeFromText(const char* text) {
  if (!text || !*text) return -1;
  for (const UnitCodeRow& row : UnitCodeTable)
    if (std::strcmp(row.text, text) == 0) return static_cast<int32_t>(row.code);
  return -1;
}

const char* UnitTextFromCode(uint32_t code) {
  // Code 109 has a row, yet this limit gives null for it; 100 passes the limit and gets null after
  // the scan.
  if (code > 108) return nullptr;
  for (const UnitCodeRow& row : UnitCodeTable)
    if (row.code == code) return row.text;
  return nullptr;
}

// With count 0 values is not read; otherwise it must point to count readable entries.
int ContainsInt(int32_t key, const int32_t* values, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i)
    if (values[i] == key) return 1;
  return 0;
}
