// The unit descriptor groups and the function code table as constant data: both are ready when
// the library is loaded and never change, so readers may keep pointers to records.
#include "units/unit_groups.h"

namespace {

// Records of every group, contiguous per group, in group order.
constexpr SUnitDescriptor kRecords[] = {
    // Percentage
    {"%", "%", 0.0f, 1.0f, 2, 2, 0, -1, -1},
    // Percentage rate
    {"%/s", "%/s", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    // Acceleration
    {"g", "g", 0.0f, 1.0f, 2, 2, 0, -1, -1},
    {"m/s2", "m/s2", 0.0f, 9.80665f, 2, 3, 0, -1, -1},
    {"ft/s2", "ft/s2", 0.0f, 32.173985f, 1, 2, 0, -1, -1},
    // Angle
    {"deg", "deg", 0.0f, 1.0f, 1, 2, 0, -1, -1},
    {"arcmin", "arcmin", 0.0f, 60.0f, 5, 5, 0, -1, -1},
    {"arcsec", "arcsec", 0.0f, 3600.0f, 3, 3, 0, -1, -1},
    {"rad", "rad", 0.0f, 0.017453292f, 7, 7, 0, -1, -1},
    // Angular velocity, generic
    {"deg/s", "deg/s", 0.0f, 1.0f, 1, 2, 0, -1, -1},
    {"rpm", "rpm", 0.0f, 0.166667f, 0, 0, 0, -1, -1},
    {"rad/s", "rad/s", 0.0f, 0.0174533f, 2, 3, 0, -1, -1},
    // Angular rate
    {"deg/s", "deg/s", 0.0f, 1.0f, 1, 2, 0, -1, -1},
    // Revolutions per minute
    {"rpm", "rpm", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // Plain number
    {"#", "#", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // Altitude
    {"m", "m", 0.0f, 1.0f, 2, 2, 0, -1, -1},
    {"ft", "ft", 0.0f, 3.28084f, 2, 2, 0, -1, -1},
    // ECU latitude and longitude (1e-7 degree)
    {"deg7", "deg7", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    {"deg", "deg", 0.0f, 0.0000001f, 6, 7, 5, -1, -1},
    {"arcmin", "arcmin", 0.0f, 0.000006f, 5, 5, 0, -1, -1},
    {"arcsec", "arcsec", 0.0f, 0.00036f, 3, 3, 0, -1, -1},
    {"rad", "rad", 0.0f, 0.0000000017453293f, 3, 4, 2, -1, -1},
    // Latitude
    {"deg", "deg", 0.0f, 1.0f, 6, 7, 5, -1, -1},
    {"arcmin", "arcmin", 0.0f, 60.0f, 5, 5, 0, -1, -1},
    {"arcsec", "arcsec", 0.0f, 3600.0f, 3, 3, 0, -1, -1},
    {"rad", "rad", 0.0f, 0.017453292f, 3, 4, 2, -1, -1},
    // Longitude
    {"deg", "deg", 0.0f, 1.0f, 6, 7, 5, -1, -1},
    {"arcmin", "arcmin", 0.0f, 60.0f, 5, 5, 0, -1, -1},
    {"arcsec", "arcsec", 0.0f, 3600.0f, 3, 3, 0, -1, -1},
    {"rad", "rad", 0.0f, 0.017453292f, 3, 4, 2, -1, -1},
    // ECU latitude and longitude, raw
    {"deg7", "deg7", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // Coordinate
    {"Coord", "Coord", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // Odometer (raw metres)
    {"km", "km", 0.0f, 0.001f, 1, 1, 0, -1, -1},
    {"mi", "mi", 0.0f, 0.000621371f, 1, 1, 0, -1, -1},
    // Distance
    {"m", "m", 0.0f, 1.0f, 2, 2, 0, -1, -1},
    {"km", "km", 0.0f, 0.001f, 3, 3, 0, -1, -1},
    {"ft", "ft", 0.0f, 3.28084f, 1, 1, 0, -1, -1},
    {"mi", "mi", 0.0f, 0.000621371f, 3, 3, 0, -1, -1},
    // Frequency
    {"Hz", "Hz", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"kHz", "kHz", 0.0f, 0.001f, 3, 3, 0, -1, -1},
    // Heart rate
    {"bpm", "bpm", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // Mass flow
    {"kg/s", "kg/s", 0.0f, 1.0f, 1, 3, 0, -1, -1},
    {"g/s", "g/s", 0.0f, 1000.0f, 1, 1, 0, -1, -1},
    {"mg/s", "mg/s", 0.0f, 1000000.0f, 1, 1, 0, -1, -1},
    {"kg/h", "kg/h", 0.0f, 3600.0f, 1, 2, 0, -1, -1},
    // Generic number
    {"#", "#", 0.0f, 1.0f, 0, 3, 0, -1, -1},
    // Counters and clock fields (no unit)
    {" ", " ", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // ECU system and UTC times
    {"s", "s", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // GPS position accuracy
    {"mm", "mm", 0.0f, 1.0f, 0, 1, 0, -1, -1},
    {"m", "m", 0.0f, 0.001f, 2, 3, 0, -1, -1},
    {"in", "in", 0.0f, 0.0393701f, 1, 3, 0, -1, -1},
    {"ft", "ft", 0.0f, 0.00328084f, 2, 3, 0, -1, -1},
    // Position
    {"mm", "mm", 0.0f, 1.0f, 0, 1, 0, -1, -1},
    {"in", "in", 0.0f, 0.0393701f, 1, 3, 0, -1, -1},
    // Power
    {"kW", "kW", 0.0f, 1.0f, 2, 2, 0, -1, -1},
    {"HP", "HP", 0.0f, 1.34102f, 2, 2, 0, -1, -1},
    {"CV", "CV", 0.0f, 1.35962f, 2, 2, 0, -1, -1},
    {"W", "W", 0.0f, 1000.0f, 0, 0, 0, -1, -1},
    // Brake pressure
    {"bar", "bar", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"psi", "psi", 0.0f, 14.5038f, 0, 0, 0, -1, -1},
    // Oil pressure
    {"bar", "bar", 0.0f, 1.0f, 2, 2, 0, -1, -1},
    {"psi", "psi", 0.0f, 14.5038f, 1, 1, 0, -1, -1},
    {"kPa", "kPa", 0.0f, 100.0f, 0, 0, 0, -1, -1},
    // Pressure
    {"bar", "bar", 0.0f, 1.0f, 3, 3, 0, -1, -1},
    {"psi", "psi", 0.0f, 14.5038f, 2, 2, 0, -1, -1},
    {"kPa", "kPa", 0.0f, 100.0f, 1, 2, 0, -1, -1},
    {"mbar", "mbar", 0.0f, 1000.0f, 0, 0, 0, -1, -1},
    {"inHg", "inHg", 0.0f, 29.5301f, 0, 2, 0, -1, -1},
    {"mmHg", "mmHg", 0.0f, 750.062f, 0, 1, 0, -1, -1},
    // Speed
    {"km/h", "km/h", 0.0f, 1.0f, 0, 1, 0, -1, -1},
    {"mph", "mph", 0.0f, 0.621371f, 0, 1, 0, -1, -1},
    {"m/s", "m/s", 0.0f, 0.277778f, 1, 1, 0, -1, -1},
    {"ft/s", "ft/s", 0.0f, 0.911344f, 1, 1, 0, -1, -1},
    // Temperature
    {"C", "C", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"F", "F", 32.0f, 1.8f, 1, 1, 0, -1, -1},
    // Advance times
    {"ms", "ms", 0.0f, 1.0f, 0, 1, 0, -1, -1},
    {"s", "s", 0.0f, 0.001f, 3, 3, 0, -1, -1},
    {"us", "us", 0.0f, 1000.0f, 0, 0, 0, -1, -1},
    // Time and durations
    {"ms", "ms", 0.0f, 1.0f, 0, 1, 0, -1, -1},
    {"s", "s", 0.0f, 0.001f, 3, 3, 0, -1, -1},
    {"min", "min", 0.0f, 0.0000166667f, 0, 0, 0, -1, -1},
    {"us", "us", 0.0f, 1000.0f, 0, 0, 0, -1, -1},
    {"h", "h", 0.0f, 0.000000277778f, 0, 0, 0, -1, -1},
    // ECU lap times (centiseconds)
    {"cs", "cs", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // Lap and clock times (milliseconds)
    {"ms", "ms", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // Unix system time
    {"s", "s", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // GPS time of week and time base
    {"s", "s", 0.0f, 1.0f, 3, 4, 3, -1, -1},
    // Off time
    {"s", "s", 0.0f, 1.0f, 0, 3, 0, -1, -1},
    {"ms", "ms", 0.0f, 1000.0f, 0, 1, 0, -1, -1},
    {"min", "min", 0.0f, 0.0166667f, 0, 0, 0, -1, -1},
    {"h", "h", 0.0f, 0.000277778f, 0, 0, 0, -1, -1},
    // Lap, split and reference times
    {"ms", " ", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    {"sec", " ", 0.0f, 0.001f, 3, 3, 0, -1, -1},
    // Torque
    {"Nm", "Nm", 0.0f, 1.0f, 1, 2, 0, -1, -1},
    {"kgf*m", "kgf*m", 0.0f, 0.102f, 1, 3, 0, -1, -1},
    {"lbf*ft", "lbf*ft", 0.0f, 0.738f, 1, 3, 0, -1, -1},
    // Velocity (km/h based)
    {"km/h", "km/h", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"mph", "mph", 0.0f, 0.621371f, 1, 1, 0, -1, -1},
    {"m/s", "m/s", 0.0f, 0.277778f, 1, 1, 0, -1, -1},
    {"ft/s", "ft/s", 0.0f, 0.911344f, 1, 1, 0, -1, -1},
    {"cm/s", "cm/s", 0.0f, 27.7778f, 1, 1, 0, -1, -1},
    {"m/min", "m/min", 0.0f, 16.6667f, 1, 1, 0, -1, -1},
    {"mm/s", "mm/s", 0.0f, 277.778f, 1, 1, 0, -1, -1},
    {"in/s", "in/s", 0.0f, 10.9361f, 1, 1, 0, -1, -1},
    // Velocity (m/s based)
    {"m/s", "m/s", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"ft/s", "ft/s", 0.0f, 3.28084f, 1, 1, 0, -1, -1},
    {"cm/s", "cm/s", 0.0f, 100.0f, 1, 1, 0, -1, -1},
    {"mm/s", "mm/s", 0.0f, 1000.0f, 1, 1, 0, -1, -1},
    {"m/min", "m/min", 0.0f, 60.0f, 1, 1, 0, -1, -1},
    {"km/h", "km/h", 0.0f, 3.6f, 1, 1, 0, -1, -1},
    {"mph", "mph", 0.0f, 2.23694f, 1, 1, 0, -1, -1},
    {"in/s", "in/s", 0.0f, 39.3701f, 1, 1, 0, -1, -1},
    // Battery voltage (raw millivolts)
    {"V", "V", 0.0f, 0.001f, 1, 3, 1, -1, -1},
    // Voltage
    {"mV", "mV", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    {"V", "V", 0.0f, 0.001f, 3, 3, 0, -1, -1},
    // Volume
    {"l", "l", 0.0f, 1.0f, 1, 3, 0, -1, -1},
    {"gal", "gal", 0.0f, 0.264172f, 2, 3, 0, -1, -1},
    {"USgal", "USgal", 0.0f, 0.264172f, 2, 3, 0, 1, -1},
    {"UKgal", "UKgal", 0.0f, 0.219969f, 2, 3, 0, -1, -1},
    // Volume per lap
    {"l*Lap", "l*Lap", 0.0f, 1.0f, 2, 2, 0, -1, -1},
    // Volume flow
    {"l/s", "l/s", 0.0f, 1.0f, 0, 3, 0, -1, -1},
    {"gal/s", "gal/s", 0.0f, 0.264172f, 2, 3, 0, -1, -1},
    {"USgal/s", "USgal/s", 0.0f, 0.264172f, 2, 3, 0, 1, -1},
    {"UKgal/s", "UKgal/s", 0.0f, 0.219969f, 2, 3, 0, -1, -1},
    {"l/h", "l/h", 0.0f, 3600.0f, 0, 3, 0, -1, -1},
    {"gal/h", "gal/h", 0.0f, 951.0193f, 2, 3, 0, -1, -1},
    {"USgal/h", "USgal/h", 0.0f, 951.0193f, 2, 3, 0, 5, -1},
    {"UKgal/h", "UKgal/h", 0.0f, 791.8893f, 2, 3, 0, -1, -1},
    {"ml/s", "ml/s", 0.0f, 1000.0f, 0, 3, 0, -1, -1},
    {"ul/s", "ul/s", 0.0f, 1000000.0f, 0, 0, 0, -1, -1},
    // Date
    {"Date", "Date", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // Packet
    {"Pckt", "Pckt", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // Current, generic
    {"A", "A", 0.0f, 1.0f, 3, 3, 0, -1, -1},
    // Current, object 79
    {"A", "A", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    // Revolutions per minute per second
    {"rpm/s", "rpm/s", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // Air-fuel ratio
    {"AFR", "AFR", 0.0f, 1.0f, 2, 2, 0, 1, -1},
    {"A/F", "A/F", 0.0f, 1.0f, 2, 2, 0, -1, -1},
    // Lambda, generic
    {"lambda", "lambda", 0.0f, 1.0f, 2, 3, 1, -1, -1},
    // Lambda
    {"lambda", "lambda", 0.0f, 1.0f, 2, 3, 1, -1, -1},
    // Gear
    {"gear", "gear", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // High voltage
    {"V", "V", 0.0f, 1.0f, 0, 1, 0, -1, -1},
    // Fuel consumption
    {"l/hkm", "l/hkm", 0.0f, 1.0f, 1, 3, 0, -1, -1},
    {"g/hmi", "g/hmi", 0.0f, 0.425143f, 2, 3, 0, -1, -1},
    {"USg/hmi", "USg/hmi", 0.0f, 0.425143f, 2, 3, 0, 1, -1},
    {"UKg/hmi", "UKg/hmi", 0.0f, 0.354005f, 2, 3, 0, -1, -1},
    // Fuel economy
    {"km/l", "km/l", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    {"mpg", "mpg", 0.0f, 2.35215f, 1, 1, 0, -1, -1},
    {"mpgUS", "mpgUS", 0.0f, 2.35215f, 1, 1, 0, 1, -1},
    {"mpgUK", "mpgUK", 0.0f, 2.82481f, 1, 1, 0, -1, -1},
    // Grip
    {"ft/s2", "ft/s2", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    // Magnetic field
    {"mG", "mG", 0.0f, 1.0f, 1, 2, 0, -1, -1},
    {"uT", "uT", 0.0f, 0.1f, 1, 3, 0, -1, -1},
    // High revolutions
    {"krpm", "krpm", 0.0f, 1.0f, 1, 1, 0, -1, -1},
    // Time of day
    {"hhmmss", "hhmmss", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // Density
    {"kg/m3", "kg/m3", 0.0f, 1.0f, 2, 3, 0, -1, -1},
    {"lb/ft3", "lb/ft3", 0.0f, 0.062428f, 3, 3, 0, -1, -1},
    // Force
    {"kgf", "kgf", 0.0f, 1.0f, 2, 3, 0, -1, -1},
    {"lbf", "lbf", 0.0f, 2.2046f, 2, 3, 0, -1, -1},
    {"N", "N", 0.0f, 9.80665f, 1, 3, 0, -1, -1},
    // Mass
    {"kg", "kg", 0.0f, 1.0f, 2, 3, 0, -1, -1},
    {"lb", "lb", 0.0f, 2.20462f, 1, 3, 0, -1, -1},
    // Boolean
    {" ", " ", 0.0f, 1.0f, 0, 0, 0, -1, -1},
    // Surface
    {"m2", "m2", 0.0f, 1.0f, 1, 0, 3, -1, -1},
    {"mm2", "mm2", 0.0f, 1000000.0f, 1, 0, 3, -1, -1},
    {"ft2", "ft2", 0.0f, 10.7639f, 1, 0, 3, -1, -1},
    {"in2", "in2", 0.0f, 1550.0f, 1, 0, 3, -1, -1},
    // Spring force rate
    {"N/m", "N/m", 0.0f, 1.0f, 1, 0, 3, -1, -1},
    {"kN/m", "kN/m", 0.0f, 0.001f, 1, 0, 3, -1, -1},
    {"N/mm", "N/mm", 0.0f, 0.001f, 1, 0, 3, -1, -1},
    {"lb/in", "lb/in", 0.0f, 0.005710147f, 1, 0, 3, -1, -1},
    // Damper force rate
    {"N*s/m", "N*s/m", 0.0f, 1.0f, 1, 0, 3, -1, -1},
    {"kN*s/m", "kN*s/m", 0.0f, 0.001f, 1, 0, 3, -1, -1},
    {"N*s/mm", "N*s/mm", 0.0f, 0.001f, 1, 0, 3, -1, -1},
    {"lb*s/in", "lb*s/in", 0.0f, 0.005710147f, 1, 0, 3, -1, -1},
    // Energy consumption
    {"kWh/hkm", "kWh/hkm", 0.0f, 1.0f, 1, 0, 3, -1, -1},
    {"Wh/m", "Wh/m", 0.0f, 0.01f, 1, 0, 3, -1, -1},
    {"kWh/hmi", "kWh/hmi", 0.0f, 1.60934f, 1, 0, 3, -1, -1},
    // Energy economy
    {"km/kWh", "km/kWh", 0.0f, 1.0f, 1, 0, 3, -1, -1},
    {"m/kWh", "m/kWh", 0.0f, 1000.0f, 1, 0, 3, -1, -1},
    {"mi/kWh", "mi/kWh", 0.0f, 0.621371f, 1, 0, 3, -1, -1},
    // Energy
    {"kWh", "kWh", 0.0f, 1.0f, 1, 0, 3, -1, -1},
    {"Wh", "Wh", 0.0f, 1000.0f, 1, 0, 3, -1, -1},
    {"J", "J", 0.0f, 3600000.0f, 1, 0, 3, -1, -1},
};

constexpr SUnitGroup kGroups[] = {
    {"Percentage", &kRecords[0], 1},
    {"Percentage rate", &kRecords[1], 1},
    {"Acceleration", &kRecords[2], 3},
    {"Angle", &kRecords[5], 4},
    {"Angular velocity, generic", &kRecords[9], 3},
    {"Angular rate", &kRecords[12], 1},
    {"Revolutions per minute", &kRecords[13], 1},
    {"Plain number", &kRecords[14], 1},
    {"Altitude", &kRecords[15], 2},
    {"ECU latitude and longitude (1e-7 degree)", &kRecords[17], 5},
    {"Latitude", &kRecords[22], 4},
    {"Longitude", &kRecords[26], 4},
    {"ECU latitude and longitude, raw", &kRecords[30], 1},
    {"Coordinate", &kRecords[31], 1},
    {"Odometer (raw metres)", &kRecords[32], 2},
    {"Distance", &kRecords[34], 4},
    {"Frequency", &kRecords[38], 2},
    {"Heart rate", &kRecords[40], 1},
    {"Mass flow", &kRecords[41], 4},
    {"Generic number", &kRecords[45], 1},
    {"Counters and clock fields (no unit)", &kRecords[46], 1},
    {"ECU system and UTC times", &kRecords[47], 1},
    {"GPS position accuracy", &kRecords[48], 4},
    {"Position", &kRecords[52], 2},
    {"Power", &kRecords[54], 4},
    {"Brake pressure", &kRecords[58], 2},
    {"Oil pressure", &kRecords[60], 3},
    {"Pressure", &kRecords[63], 6},
    {"Speed", &kRecords[69], 4},
    {"Temperature", &kRecords[73], 2},
    {"Advance times", &kRecords[75], 3},
    {"Time and durations", &kRecords[78], 5},
    {"ECU lap times (centiseconds)", &kRecords[83], 1},
    {"Lap and clock times (milliseconds)", &kRecords[84], 1},
    {"Unix system time", &kRecords[85], 1},
    {"GPS time of week and time base", &kRecords[86], 1},
    {"Off time", &kRecords[87], 4},
    {"Lap, split and reference times", &kRecords[91], 2},
    {"Torque", &kRecords[93], 3},
    {"Velocity (km/h based)", &kRecords[96], 8},
    {"Velocity (m/s based)", &kRecords[104], 8},
    {"Battery voltage (raw millivolts)", &kRecords[112], 1},
    {"Voltage", &kRecords[113], 2},
    {"Volume", &kRecords[115], 4},
    {"Volume per lap", &kRecords[119], 1},
    {"Volume flow", &kRecords[120], 10},
    {"Date", &kRecords[130], 1},
    {"Packet", &kRecords[131], 1},
    {"Current, generic", &kRecords[132], 1},
    {"Current, object 79", &kRecords[133], 1},
    {"Revolutions per minute per second", &kRecords[134], 1},
    {"Air-fuel ratio", &kRecords[135], 2},
    {"Lambda, generic", &kRecords[137], 1},
    {"Lambda", &kRecords[138], 1},
    {"Gear", &kRecords[139], 1},
    {"High voltage", &kRecords[140], 1},
    {"Fuel consumption", &kRecords[141], 4},
    {"Fuel economy", &kRecords[145], 4},
    {"Grip", &kRecords[149], 1},
    {"Magnetic field", &kRecords[150], 2},
    {"High revolutions", &kRecords[152], 1},
    {"Time of day", &kRecords[153], 1},
    {"Density", &kRecords[154], 2},
    {"Force", &kRecords[156], 3},
    {"Mass", &kRecords[159], 2},
    {"Boolean", &kRecords[161], 1},
    {"Surface", &kRecords[162], 4},
    {"Spring force rate", &kRecords[166], 4},
    {"Damper force rate", &kRecords[170], 4},
    {"Energy consumption", &kRecords[174], 3},
    {"Energy economy", &kRecords[177], 3},
    {"Energy", &kRecords[180], 3},
};

constexpr const SUnitDescriptor* GroupUnits(int group) {
  return kGroups[group].first;
}
constexpr uint32_t GroupCount(int group) {
  return kGroups[group].count;
}

// Searched in this order: specific rows before the generic row of their quantity.
constexpr SFunctionCodeRow kRows[] = {
    {641u, "Pct Brake Load", GroupCount(0), GroupUnits(0), 0},        // Percentage
    {1025u, "Pct Engine Load", GroupCount(0), GroupUnits(0), 0},      // Percentage
    {3713u, "Pct Throttle Load", GroupCount(0), GroupUnits(0), 0},    // Percentage
    {1409u, "Pct Fuel Level", GroupCount(0), GroupUnits(0), 0},       // Percentage
    {1u, "Percent", GroupCount(0), GroupUnits(0), 0},                 // Percentage
    {642u, "Rate Brake Load", GroupCount(1), GroupUnits(1), 0},       // Percentage rate
    {1026u, "Rate Engine Load", GroupCount(1), GroupUnits(1), 0},     // Percentage rate
    {3714u, "Rate Throttle Load", GroupCount(1), GroupUnits(1), 0},   // Percentage rate
    {2u, "Rate", GroupCount(1), GroupUnits(1), 0},                    // Percentage rate
    {4355u, "Inline Accel", GroupCount(2), GroupUnits(2), 0},         // Acceleration
    {4483u, "Lateral Accel", GroupCount(2), GroupUnits(2), 0},        // Acceleration
    {4611u, "Vertical Accel", GroupCount(2), GroupUnits(2), 0},       // Acceleration
    {3u, "Acceleration", GroupCount(2), GroupUnits(2), 0},            // Acceleration
    {3460u, "Steering Pos", GroupCount(3), GroupUnits(3), 0},         // Angle
    {1796u, "Ignition Adv Angle", GroupCount(3), GroupUnits(3), 0},   // Angle
    {2052u, "Injection Adv Angle", GroupCount(3), GroupUnits(3), 0},  // Angle
    {4356u, "Roll Angle", GroupCount(3), GroupUnits(3), 0},           // Angle
    {4484u, "Pitch Angle", GroupCount(3), GroupUnits(3), 0},          // Angle
    {4612u, "Yaw Angle", GroupCount(3), GroupUnits(3), 0},            // Angle
    {900u, "Detonation Angle", GroupCount(3), GroupUnits(3), 0},      // Angle
    {4u, "Angle", GroupCount(3), GroupUnits(3), 0},                   // Angle
    {4357u, "Roll Rate", GroupCount(5), GroupUnits(5), 0},            // Angular rate
    {4485u, "Pitch Rate", GroupCount(5), GroupUnits(5), 0},           // Angular rate
    {4613u, "Yaw Rate", GroupCount(5), GroupUnits(5), 0},             // Angular rate
    {6277u, "Shaft RPM", GroupCount(6), GroupUnits(6), 0},            // Revolutions per minute
    {5u, "Ang Velocity", GroupCount(4), GroupUnits(4), 0},            // Angular velocity, generic
    {1542u, "Gear", GroupCount(7), GroupUnits(7), 0},                 // Plain number
    {1286u, "Error Code", GroupCount(7), GroupUnits(7), 0},           // Plain number
    {5510u, "Code", GroupCount(7), GroupUnits(7), 0},                 // Plain number
    {646u, "Brake Switch", GroupCount(7), GroupUnits(7), 0},          // Plain number
    {727174u, "Wheel Drive", GroupCount(7), GroupUnits(7), 0},        // Plain number
    {236038u, "Flag Status Code", GroupCount(7), GroupUnits(7), 0},   // Plain number
    {6u, "Code", GroupCount(7), GroupUnits(7), 0},                    // Plain number
    {756231u, "ECU Latitude", GroupCount(12), GroupUnits(12), 0},     // ECU latitude and longitude, raw
    {756359u, "ECU Longitude", GroupCount(12), GroupUnits(12), 0},    // ECU latitude and longitude, raw
    {753927u, "ECU Altitude", GroupCount(8), GroupUnits(8), 0},       // Altitude
    {854535u, "ECU Latitude", GroupCount(9), GroupUnits(9), 3},    // ECU latitude and longitude (1e-7 degree)
    {854663u, "ECU Longitude", GroupCount(9), GroupUnits(9), 3},   // ECU latitude and longitude (1e-7 degree)
    {852231u, "ECU Altitude", GroupCount(8), GroupUnits(8), 3},    // Altitude
    {690695u, "Latitude", GroupCount(10), GroupUnits(10), 0},      // Latitude
    {690823u, "Longitude", GroupCount(11), GroupUnits(11), 0},     // Longitude
    {688391u, "Altitude", GroupCount(8), GroupUnits(8), 0},        // Altitude
    {2567u, "Latitude", GroupCount(10), GroupUnits(10), 0},        // Latitude
    {2695u, "Longitude", GroupCount(11), GroupUnits(11), 0},       // Longitude
    {263u, "Altitude", GroupCount(8), GroupUnits(8), 0},           // Altitude
    {7u, "Coordinate", GroupCount(13), GroupUnits(13), 0},         // Coordinate
    {5640u, "Odometer Total", GroupCount(14), GroupUnits(14), 0},  // Odometer (raw metres)
    {5768u, "Odometer ", GroupCount(14), GroupUnits(14), 0},       // Odometer (raw metres)
    {8u, "Distance", GroupCount(15), GroupUnits(15), 0},           // Distance
    {11785u, "Hearth Rate", GroupCount(17), GroupUnits(17), 0},    // Heart rate
    {9u, "Frequency", GroupCount(16), GroupUnits(16), 0},          // Frequency
    {138u, "Air Mass Flow", GroupCount(18), GroupUnits(18), 0},    // Mass flow
    {10u, "Mass Flow", GroupCount(18), GroupUnits(18), 0},         // Mass flow
    {2315u, "Lambda Diagn", GroupCount(7), GroupUnits(7), 0},      // Plain number
    {756107u, "ECU Lap Number", GroupCount(20), GroupUnits(20), 3},  // Counters and clock fields (no unit)
    {758539u, "ECU Best Lap Number", GroupCount(20), GroupUnits(20),
     3},                                                              // Counters and clock fields (no unit)
    {759051u, "ECU System Time", GroupCount(21), GroupUnits(21), 3},  // ECU system and UTC times
    {758795u, "ECU Satellite Number", GroupCount(20), GroupUnits(20),
     3},                                                                // Counters and clock fields (no unit)
    {700427u, "Vantor GPS Hour", GroupCount(20), GroupUnits(20), 3},    // Counters and clock fields (no unit)
    {700555u, "Vantor GPS Minute", GroupCount(20), GroupUnits(20), 3},  // Counters and clock fields (no unit)
    {700683u, "Vantor GPS Second", GroupCount(20), GroupUnits(20), 3},  // Counters and clock fields (no unit)
    {700939u, "Vantor GPS Hundredths", GroupCount(20), GroupUnits(20),
     3},                                                               // Counters and clock fields (no unit)
    {700299u, "Vantor GPS Day", GroupCount(20), GroupUnits(20), 3},    // Counters and clock fields (no unit)
    {700171u, "Vantor GPS Month", GroupCount(20), GroupUnits(20), 3},  // Counters and clock fields (no unit)
    {700043u, "Vantor GPS Year", GroupCount(20), GroupUnits(20), 3},   // Counters and clock fields (no unit)
    {700811u, "Vantor GPS Week Num", GroupCount(20), GroupUnits(20),
     3},                                                             // Counters and clock fields (no unit)
    {693259u, "Num Sat", GroupCount(20), GroupUnits(20), 3},         // Counters and clock fields (no unit)
    {854411u, "ECU Lap Number", GroupCount(20), GroupUnits(20), 3},  // Counters and clock fields (no unit)
    {856843u, "ECU Best Lap Number", GroupCount(20), GroupUnits(20),
     3},                                                              // Counters and clock fields (no unit)
    {2443u, "Num Lap", GroupCount(20), GroupUnits(20), 2},            // Counters and clock fields (no unit)
    {4875u, "Num Best Lap", GroupCount(20), GroupUnits(20), 2},       // Counters and clock fields (no unit)
    {5899u, "Num Rolling Lap", GroupCount(20), GroupUnits(20), 2},    // Counters and clock fields (no unit)
    {6411u, "Num Session", GroupCount(20), GroupUnits(20), 2},        // Counters and clock fields (no unit)
    {6027u, "Num Split", GroupCount(20), GroupUnits(20), 2},          // Counters and clock fields (no unit)
    {5515u, "Status", GroupCount(7), GroupUnits(7), 2},               // Plain number
    {9355u, "Digit Status", GroupCount(20), GroupUnits(20), 2},       // Counters and clock fields (no unit)
    {11u, "Number", GroupCount(19), GroupUnits(19), 0},               // Generic number
    {3724u, "Throttle Pos", GroupCount(23), GroupUnits(23), 0},       // Position
    {652u, "Brake Pos", GroupCount(23), GroupUnits(23), 0},           // Position
    {780u, "Clutch Pos", GroupCount(23), GroupUnits(23), 0},          // Position
    {694668u, "GPS PosAccuracy", GroupCount(22), GroupUnits(22), 0},  // GPS position accuracy
    {10636u, "Shock Position", GroupCount(23), GroupUnits(23), 0},    // Position
    {10764u, "Ride Height", GroupCount(23), GroupUnits(23), 0},       // Position
    {12u, "Position", GroupCount(23), GroupUnits(23), 0},             // Position
    {13u, "Power", GroupCount(24), GroupUnits(24), 0},                // Power
    {142u, "Air Pressure", GroupCount(27), GroupUnits(27), 0},        // Pressure
    {32910u, "Intake Air Pressure", GroupCount(27), GroupUnits(27), 0},    // Pressure
    {2958u, "Oil Pressure", GroupCount(26), GroupUnits(26), 0},            // Oil pressure
    {526u, "Brake Press", GroupCount(25), GroupUnits(25), 0},              // Brake pressure
    {1422u, "Fuel Press", GroupCount(27), GroupUnits(27), 0},              // Pressure
    {14u, "Pressure", GroupCount(27), GroupUnits(27), 0},                  // Pressure
    {15u, "Engine RPM", GroupCount(6), GroupUnits(6), 0},                  // Revolutions per minute
    {851984u, "ECU GPS Speed", GroupCount(28), GroupUnits(28), 3},         // Speed
    {688144u, "GPS Speed", GroupCount(28), GroupUnits(28), 3},             // Speed
    {16u, "Speed", GroupCount(28), GroupUnits(28), 0},                     // Speed
    {4241u, "Water Temp", GroupCount(29), GroupUnits(29), 0},              // Temperature
    {32913u, "Intake Air Temp", GroupCount(29), GroupUnits(29), 0},        // Temperature
    {262289u, "Exhaust Temp", GroupCount(29), GroupUnits(29), 0},          // Temperature
    {145u, "Air Temp", GroupCount(29), GroupUnits(29), 0},                 // Temperature
    {2961u, "Oil Temp", GroupCount(29), GroupUnits(29), 0},                // Temperature
    {2321u, "Lambda Temp", GroupCount(29), GroupUnits(29), 0},             // Temperature
    {8721u, "Belt Temp", GroupCount(29), GroupUnits(29), 0},               // Temperature
    {17u, "Temperature", GroupCount(29), GroupUnits(29), 0},               // Temperature
    {6930u, "Off Time", GroupCount(36), GroupUnits(36), 0},                // Off time
    {756114u, "ECU Lap Time", GroupCount(32), GroupUnits(32), 0},          // ECU lap times (centiseconds)
    {758546u, "ECU Best Lap Time", GroupCount(32), GroupUnits(32), 0},     // ECU lap times (centiseconds)
    {763154u, "ECU Unix System Time", GroupCount(21), GroupUnits(21), 0},  // ECU system and UTC times
    {759058u, "ECU Unix System Time", GroupCount(21), GroupUnits(21), 0},  // ECU system and UTC times
    {854418u, "ECU Lap Time", GroupCount(33), GroupUnits(33), 3},       // Lap and clock times (milliseconds)
    {856850u, "ECU Best Lap Time", GroupCount(33), GroupUnits(33), 3},  // Lap and clock times (milliseconds)
    {861458u, "ECU Unix System Time", GroupCount(21), GroupUnits(21), 3},  // ECU system and UTC times
    {857362u, "ECU Master Clock", GroupCount(33), GroupUnits(33), 3},  // Lap and clock times (milliseconds)
    {864914u, "ECU GPS UTC Time", GroupCount(21), GroupUnits(21), 3},  // ECU system and UTC times
    {857874u, "ECU Rolling Lap Time", GroupCount(33), GroupUnits(33),
     3},                                                               // Lap and clock times (milliseconds)
    {700818u, "Vantor GPS ITOW", GroupCount(35), GroupUnits(35), 0},   // GPS time of week and time base
    {2450u, "Lap Time", GroupCount(37), GroupUnits(37), 0},            // Lap, split and reference times
    {6034u, "Split Time", GroupCount(37), GroupUnits(37), 0},          // Lap, split and reference times
    {5906u, "Time", GroupCount(37), GroupUnits(37), 0},                // Lap, split and reference times
    {8594u, "Time", GroupCount(37), GroupUnits(37), 0},                // Lap, split and reference times
    {5010u, "Time", GroupCount(37), GroupUnits(37), 0},                // Lap, split and reference times
    {7058u, "+- Test Best Time", GroupCount(37), GroupUnits(37), 0},   // Lap, split and reference times
    {9106u, "+- Today Best Time", GroupCount(37), GroupUnits(37), 0},  // Lap, split and reference times
    {9234u, "+- Ref Time", GroupCount(37), GroupUnits(37), 0},         // Lap, split and reference times
    {7186u, "Time", GroupCount(37), GroupUnits(37), 0},                // Lap, split and reference times
    {7314u, "Time", GroupCount(37), GroupUnits(37), 0},                // Lap, split and reference times
    {4882u, "Best Lap Time", GroupCount(37), GroupUnits(37), 0},       // Lap, split and reference times
    {5650u, "Time", GroupCount(21), GroupUnits(21), 0},                // ECU system and UTC times
    {5778u, "Time", GroupCount(21), GroupUnits(21), 0},                // ECU system and UTC times
    {8466u, "Lap Time", GroupCount(33), GroupUnits(33), 0},            // Lap and clock times (milliseconds)
    {11410u, "Formatted Time", GroupCount(33), GroupUnits(33), 0},     // Lap and clock times (milliseconds)
    {11538u, "Signed Formatted Time", GroupCount(33), GroupUnits(33),
     0},                                                                // Lap and clock times (milliseconds)
    {1810u, "Ignition Adv Time", GroupCount(30), GroupUnits(30), 0},    // Advance times
    {2066u, "Injection Adv Time", GroupCount(30), GroupUnits(30), 0},   // Advance times
    {11666u, "Analysis Time Base", GroupCount(35), GroupUnits(35), 0},  // GPS time of week and time base
    {697618u, "Unix System Time", GroupCount(34), GroupUnits(34), 0},   // Unix system time
    {9490u, "UTC Hour and Date", GroupCount(35), GroupUnits(35), 0},    // GPS time of week and time base
    {12690u, "ITOW", GroupCount(35), GroupUnits(35), 0},                // GPS time of week and time base
    {18u, "Time", GroupCount(31), GroupUnits(31), 0},                   // Time and durations
    {763175u, "ECU UTC Hour", GroupCount(61), GroupUnits(61), 0},       // Time of day
    {12327u, "Hour", GroupCount(20), GroupUnits(20), 0},                // Counters and clock fields (no unit)
    {12455u, "Minute", GroupCount(20), GroupUnits(20), 0},              // Counters and clock fields (no unit)
    {12583u, "Second", GroupCount(20), GroupUnits(20), 0},              // Counters and clock fields (no unit)
    {39u, "Hour", GroupCount(61), GroupUnits(61), 0},                   // Time of day
    {763161u, "ECU UTC Date", GroupCount(46), GroupUnits(46), 0},       // Date
    {11929u, "Year", GroupCount(20), GroupUnits(20), 0},                // Counters and clock fields (no unit)
    {12057u, "Month", GroupCount(20), GroupUnits(20), 0},               // Counters and clock fields (no unit)
    {12185u, "Day", GroupCount(20), GroupUnits(20), 0},                 // Counters and clock fields (no unit)
    {25u, "Date", GroupCount(46), GroupUnits(46), 0},                   // Date
    {19u, "Torque", GroupCount(38), GroupUnits(38), 0},                 // Torque
    {10644u, "Shock Velocity", GroupCount(40), GroupUnits(40), 0},      // Velocity (m/s based)
    {8980u, "Speed Limiter", GroupCount(39), GroupUnits(39), 0},        // Velocity (km/h based)
    {694676u, "Vantor GPS SpdAccuracy", GroupCount(40), GroupUnits(40), 0},  // Velocity (m/s based)
    {20u, "Speed (Velocity)", GroupCount(39), GroupUnits(39), 0},            // Velocity (km/h based)
    {405u, "Battery Voltage", GroupCount(41), GroupUnits(41), 0},  // Battery voltage (raw millivolts)
    {1557u, "Gear Barrel", GroupCount(42), GroupUnits(42), 0},     // Voltage
    {21u, "Voltage", GroupCount(42), GroupUnits(42), 0},           // Voltage
    {1430u, "Fuel Level", GroupCount(43), GroupUnits(43), 0},      // Volume
    {22u, "Volume", GroupCount(43), GroupUnits(43), 0},            // Volume
    {23u, "Volume in lap", GroupCount(44), GroupUnits(44), 0},     // Volume per lap
    {1432u, "Fuel Flow", GroupCount(45), GroupUnits(45), 0},       // Volume flow
    {24u, "Volume Flow", GroupCount(45), GroupUnits(45), 0},       // Volume flow
    {26u, "Pckg", GroupCount(47), GroupUnits(47), 0},              // Packet
    {10139u, "Current", GroupCount(49), GroupUnits(49), 0},        // Current, object 79
    {27u, "Current", GroupCount(48), GroupUnits(48), 0},           // Current, generic
    {29u, "RPM on sec", GroupCount(50), GroupUnits(50), 0},        // Revolutions per minute per second
    {1182u, "Lambda of Engine Output", GroupCount(53), GroupUnits(53), 0},  // Lambda
    {3230u, "AFR", GroupCount(51), GroupUnits(51), 0},                      // Air-fuel ratio
    {2100382u, "Inner AFR", GroupCount(53), GroupUnits(53), 0},             // Lambda
    {1051806u, "Outer AFR", GroupCount(53), GroupUnits(53), 0},             // Lambda
    {2334u, "Lambda", GroupCount(53), GroupUnits(53), 0},                   // Lambda
    {2099486u, "Inner Lambda", GroupCount(53), GroupUnits(53), 0},          // Lambda
    {1050910u, "Outer Lambda", GroupCount(53), GroupUnits(53), 0},          // Lambda
    {264478u, "Exh. Lambda", GroupCount(53), GroupUnits(53), 0},            // Lambda
    {2361630u, "Inner Exh. Lambda", GroupCount(53), GroupUnits(53), 0},     // Lambda
    {1313054u, "Outer Exh. Lambda", GroupCount(53), GroupUnits(53), 0},     // Lambda
    {2359326u, "Inner Exhaust Lambda", GroupCount(53), GroupUnits(53), 0},  // Lambda
    {1310750u, "Outer Exhaust Lambda", GroupCount(53), GroupUnits(53), 0},  // Lambda
    {262174u, "Exhaust Lambda", GroupCount(53), GroupUnits(53), 0},         // Lambda
    {30u, "Lambda", GroupCount(52), GroupUnits(52), 0},                     // Lambda, generic
    {1567u, "Gear", GroupCount(54), GroupUnits(54), 0},                     // Gear
    {31u, "Generic Gear", GroupCount(54), GroupUnits(54), 0},               // Gear
    {32u, "High Voltage", GroupCount(55), GroupUnits(55), 0},               // High voltage
    {33u, "Brightness", GroupCount(0), GroupUnits(0), 0},                   // Percentage
    {34u, "Consumption", GroupCount(56), GroupUnits(56), 0},                // Fuel consumption
    {35u, "Economy", GroupCount(57), GroupUnits(57), 0},                    // Fuel economy
    {36u, "Grip", GroupCount(58), GroupUnits(58), 0},                       // Grip
    {4389u, "MagnetomX", GroupCount(59), GroupUnits(59), 0},                // Magnetic field
    {4517u, "MagnetomY", GroupCount(59), GroupUnits(59), 0},                // Magnetic field
    {4645u, "MagnetomZ", GroupCount(59), GroupUnits(59), 0},                // Magnetic field
    {37u, "Magnetom", GroupCount(59), GroupUnits(59), 0},                   // Magnetic field
    {268454u, "TurboRpm", GroupCount(60), GroupUnits(60), 0},               // High revolutions
    {38u, "High Rpm", GroupCount(60), GroupUnits(60), 0},                   // High revolutions
    {40u, "Density", GroupCount(62), GroupUnits(62), 0},                    // Density
    {41u, "Force", GroupCount(63), GroupUnits(63), 0},                      // Force
    {2218u, "Injection Load Duration", GroupCount(31), GroupUnits(31), 0},  // Time and durations
    {10538u, "Warning Duration", GroupCount(31), GroupUnits(31), 0},        // Time and durations
    {1322u, "Error Duration", GroupCount(31), GroupUnits(31), 0},           // Time and durations
    {6826u, "ON Duration", GroupCount(31), GroupUnits(31), 0},              // Time and durations
    {6954u, "OFF Duration", GroupCount(31), GroupUnits(31), 0},             // Time and durations
    {42u, "Duration", GroupCount(31), GroupUnits(31), 0},                   // Time and durations
    {43u, "Mass", GroupCount(64), GroupUnits(64), 0},                       // Mass
    {44u, "Boolean", GroupCount(65), GroupUnits(65), 0},                    // Boolean
    {45u, "Surface", GroupCount(66), GroupUnits(66), 0},                    // Surface
    {46u, "Spring Force Rate", GroupCount(67), GroupUnits(67), 0},          // Spring force rate
    {47u, "Damper Force Rate", GroupCount(68), GroupUnits(68), 0},          // Damper force rate
    {48u, "E-Consumption", GroupCount(69), GroupUnits(69), 0},              // Energy consumption
    {49u, "E-Economy", GroupCount(70), GroupUnits(70), 0},                  // Energy economy
    {50u, "Energy", GroupCount(71), GroupUnits(71), 0},                     // Energy
    {kFunctionCodeEndRow, "", 0, nullptr, 0},
};

}  // namespace

constinit const SUnitDescriptor EmptyUnitDescriptor = {"", "", 0.0f, 1.0f, 0, 0, 0, -1, -1};
constinit const std::span<const SUnitDescriptor> UnitDescriptorRecords(kRecords);
constinit const std::span<const SUnitGroup> UnitGroups(kGroups);
constinit const std::span<const SFunctionCodeRow> FunctionCodeTable(kRows);
