/*
 * Turns the numbered parts of a function code into display names and stable text keys, using one
 * constant table per part. A part and a number come in, CodePartNames picks the table, and the two
 * lookups index it after a bounds check, so finding a name takes no search. Table wraps each array
 * with its length, and the position lookup adds a conversion to wide text on top of the narrow
 * one. The tables are constant and nothing else is kept between calls, so the functions can be
 * called in any order. The pointers handed out lead to static data: they stay valid for the whole
 * run and must not be freed.
 */
#include "parsers/tagged/catalogue/code_part_names.h"

#include "foundation/text/encoding.h"

namespace {

// The lookups below go by array index and do not read id, so the place of a record decides which
// number it names. A record inserted or removed in the middle would shift the names of all later
// numbers without an error; a new one goes at the end with the next number. The last index here is
// 50, so 51, which the catalogue's packet lists answer as the quantity of their end entry, lies
// just past the table and gets null.
const SCodePartName kQuantityNames[] = {
    {0, "FID_PHI_UNDEFINED", ""},
    {1, "FID_PHI_PERCENT", "Percent"},
    {2, "FID_PHI_PERCENT_SEC_RATIO", "Percent/sec"},
    {3, "FID_PHI_ACCELERATION", "Acceleration"},
    {4, "FID_PHI_ANGLE", "Angle"},
    {5, "FID_PHI_ANGLE_SEC_RATIO", "Ang Velocity"},
    {6, "FID_PHI_CODE", "Code"},
    {7, "FID_PHI_COORDINATE", "Coordinate"},
    {8, "FID_PHI_DISTANCE", "Distance"},
    {9, "FID_PHI_FREQUENCY", "Frequency"},
    {10, "FID_PHI_MASS_SEC_RATIO", "Mass Flow"},
    {11, "FID_PHI_NUMBER", "Number"},
    {12, "FID_PHI_POSITION", "Position"},
    {13, "FID_PHI_POWER", "Power"},
    {14, "FID_PHI_PRESSURE", "Pressure"},
    {15, "FID_PHI_RPM", "Engine RPM"},
    {16, "FID_PHI_SPEED", "Speed"},
    {17, "FID_PHI_TEMPERATURE", "Temperature"},
    {18, "FID_PHI_TIME", "Time"},
    {19, "FID_PHI_TORQUE", "Torque"},
    {20, "FID_PHI_VELOCITY", "Speed (Velocity)"},
    {21, "FID_PHI_VOLTAGE", "Voltage"},
    {22, "FID_PHI_VOLUME", "Volume"},
    {23, "FID_PHI_VOLUME_LAP_PRODUCT", "Volume on lap"},
    {24, "FID_PHI_VOLUME_SEC_RATIO", "Volume Flow"},
    {25, "FID_PHI_DATE", "Date"},
    {26, "FID_PHI_PACKAGE", "Packet"},
    {27, "FID_PHI_CURRENT", "Current"},
    {28, "FID_PHI_CUSTOM", "Custom"},
    {29, "FID_PHI_RPM_SEC", "RPM/sec"},
    {30, "FID_PHI_LAMBDA", "Lambda"},
    {31, "FID_PHI_GEAR", "Gear"},
    {32, "FID_PHI_HI_VOLTAGE", "High Voltage"},
    {33, "FID_PHI_BRIGHTNESS", "Brightness"},
    {34, "FID_PHI_CONSUMO", "Consumption"},
    {35, "FID_PHI_RESA_KM", "Economy"},
    {36, "FID_PHI_GRIP", "Grip"},
    {37, "FID_PHI_MAGNETIC_FIELD", "Magn Field"},
    {38, "FID_PHI_HI_RPM", "High RPM"},
    {39, "FID_PHI_HOUR", "Hour"},
    {40, "FID_PHI_DENSITY", "Density"},
    {41, "FID_PHI_FORCE", "Force"},
    {42, "FID_PHI_DURATA", "Duration"},
    {43, "FID_PHI_MASS", "Mass"},
    {44, "FID_PHI_BOOL", "Boolean"},
    {45, "FID_PHI_AREA", "Surface"},
    {46, "FID_PHI_SPRING_FORCE_RATE", "Stiffness"},
    {47, "FID_PHI_DAMPER_FORCE_RATE", "Damper Force"},
    {48, "FID_PHI_CONSUMO_EL", "E-Consumption"},
    {49, "FID_PHI_RESA_KM_EL", "E-Economy"},
    {50, "FID_PHI_ENERGIA", "Energy"},
};
// Numbers 0 to 102. Some display names also occur in other tables, such as "Gear" for object 12
// and quantity 31, or "Steer" for object 27 and position 10, so a display name identifies a record
// only together with its part. The keys carry a prefix for their table and stay distinct:
// FID_OBJ_GEAR against FID_PHI_GEAR.
const SCodePartName kObjectNames[] = {
    {0, "FID_OBJ_UNDEFINED", ""},
    {1, "FID_OBJ_AIR", "Air"},
    {2, "FID_OBJ_ALTITUDE", "Altitude"},
    {3, "FID_OBJ_BATTERY", "Battery"},
    {4, "FID_OBJ_BRAKE_FLUID", "Brake Fluid"},
    {5, "FID_OBJ_BRAKE_LOAD", "Brake Load"},
    {6, "FID_OBJ_CLUTCH_ENGAGEMENT", "Clutch Use"},
    {7, "FID_OBJ_DETONATION", "Detonation"},
    {8, "FID_OBJ_ENGINE_LOAD", "Engine Load"},
    {9, "FID_OBJ_ENGINE_OUTPUT", "Engine Output"},
    {10, "FID_OBJ_ERROR", "Error"},
    {11, "FID_OBJ_FUEL", "Fuel"},
    {12, "FID_OBJ_GEAR", "Gear"},
    {13, "FID_OBJ_HEADING", "Heading"},
    {14, "FID_OBJ_IGNITION_ADVANCE", "Ignition Adv"},
    {15, "FID_OBJ_INJECTION", "Injection"},
    {16, "FID_OBJ_INJECTION_ADVANCE", "Injection Adv"},
    {17, "FID_OBJ_INJECTION_LOAD", "Injection Load"},
    {18, "FID_OBJ_LAMBDA", "Lambda"},
    {19, "FID_OBJ_LAP", "Lap"},
    {20, "FID_OBJ_LATITUDE", "Latitude"},
    {21, "FID_OBJ_LONGITUDE", "Longitude"},
    {22, "FID_OBJ_LOGGING_ODOMETER", "Logg. Odometer"},
    {23, "FID_OBJ_OIL", "Oil"},
    {24, "FID_OBJ_PEDAL_LOAD", "Pedal Load"},
    {25, "FID_OBJ_RATIO", "Ratio"},
    {26, "FID_OBJ_SLIPPAGE", "Slip"},
    {27, "FID_OBJ_STEERING", "Steer"},
    {28, "FID_OBJ_SWITCH", "Switch"},
    {29, "FID_OBJ_THROTTLE_LOAD", "Throttle Load"},
    {30, "FID_OBJ_THROTTLE_LOAD_DERIVATIVE", "Throttle Rate"},
    {31, "FID_OBJ_UNDERSTEER", "Understeer"},
    {32, "FID_OBJ_VIDEORECORDING", "Videorecording"},
    {33, "FID_OBJ_WATER", "Water"},
    {34, "FID_OBJ_X", "X axis"},
    {35, "FID_OBJ_Y", "Y axis"},
    {36, "FID_OBJ_Z", "Z axis"},
    {37, "FID_OBJ_HORIZONTAL_PLANE", "Horz Plane"},
    {38, "FID_OBJ_BEST_LAP", "Best Lap"},
    {39, "FID_OBJ_PREDICTIVE", "Predictive"},
    {40, "FID_OBJ_SATELLITE", "Satellite"},
    {41, "FID_OBJ_SLOPE", "Slope"},
    {42, "FID_OBJ_MASTER_CLOCK", "Master Clock"},
    {43, "FID_OBJ_STATUS", "Status"},
    {44, "FID_OBJ_TOTAL_ODOMETER", "Total Odometer"},
    {45, "FID_OBJ_RESETTABLE_ODOMETER", "Trip Odometer"},
    {46, "FID_OBJ_RUNNING_LAP", "Running Lap"},
    {47, "FID_OBJ_SPLIT", "Split"},
    {48, "FID_OBJ_BEST_SPLIT", "Best Split"},
    {49, "FID_OBJ_SHAFT", "Shaft"},
    {50, "FID_OBJ_SESSION", "Session"},
    {51, "FID_OBJ_ACCURACY", "Accuracy"},
    {52, "FID_OBJ_CUSTOM", "Custom"},
    {53, "FID_OBJ_STATUS_ON", "ON Status"},
    {54, "FID_OBJ_STATUS_OFF", "OFF Status"},
    {55, "FID_OBJ_PREDICTIVE_VS_BEST_DIFF", "+- Run BestT"},
    {56, "FID_OBJ_PREDICTIVE_VS_PREC_DIFF", "Predict +- PrevT"},
    {57, "FID_OBJ_PREDICTIVE_VS_REF_DIFF", "Predict +- RefT"},
    {58, "FID_OBJ_LAP_UNLINKED", "Lap Unliked"},
    {59, "FID_OBJ_TO_GO", "To Go"},
    {60, "FID_OBJ_DIFFERENZA_VS_FIRST", "Diff from First"},
    {61, "FID_OBJ_DIFFERENZA_VS_FRONT", "Diff from Front"},
    {62, "FID_OBJ_DIFFERENZA_VS_REAR", "Diff from Rear"},
    {63, "FID_OBJ_DIFFERENZA_VS_ME_PREV", "Diff from My Prev"},
    {64, "FID_OBJ_DIFFERENZA_VS_ME_BEST", "Diff from My Best"},
    {65, "FID_OBJ_STANDING_POS", "Standing Pos"},
    {66, "FID_OBJ_LAP_CAN", "CAN Lap Time"},
    {67, "FID_OBJ_RUNNING_SESSION", "Running Session"},
    {68, "FID_OBJ_BELT", "Belt"},
    {69, "FID_OBJ_CONSUMPTION", "Consumption"},
    {70, "FID_OBJ_LIMITER", "Limiter"},
    {71, "FID_OBJ_DIFF_BEST_LAP_OF_TODAY", "+- Today BestT"},
    {72, "FID_OBJ_DIFF_BEST_LAP_TO_SPECIFY", "+- BestT"},
    {73, "FID_OBJ_DIGITAL_STATUS", "Digital Status"},
    {74, "FID_OBJ_SYSTEM_TIME", "System Time"},
    {75, "FID_OBJ_MASTER_MEMO", "Master Memo"},
    {76, "FID_OBJ_HEADING_CUMULATIVE", "Heading Cumul."},
    {77, "FID_OBJ_DRIFT_ANGLE", "Drift Angle"},
    {78, "FID_OBJ_REC_PIPE_TIME", "Rec Pipe Time"},
    {79, "FID_OBJ_POWER_OUTPUT", "Power Output"},
    {80, "FID_OBJ_ASPHALT", "Asphalt"},
    {81, "FID_OBJ_WIND", "Wind"},
    {82, "FID_OBJ_WARNING", "Warning"},
    {83, "FID_OBJ_SHOCK", "Shock"},
    {84, "FID_OBJ_RIDE_HEIGHT", "Ride Height"},
    {85, "FID_OBJ_TIRE_CARCASS", "Tire Carcass"},
    {86, "FID_OBJ_TIRE_SURFACE", "Tire Surface"},
    {87, "FID_OBJ_WHEEL_LOAD", "Load on Wheel"},
    {88, "FID_OBJ_COASTING", "Coasting"},
    {89, "FID_OBJ_FORMATTED_TIME", "Formatted Time"},
    {90, "FID_OBJ_SIGN_FORMATTED_TIME", "Signed Formatted Time"},
    {91, "FID_OBJ_ANALYSIS_SOFTWARE", "Analysis Time Base"},
    {92, "FID_OBJ_BODY", "Body"},
    {93, "FID_OBJ_YEAR", "Tear"},
    {94, "FID_OBJ_MONTH", "Month"},
    {95, "FID_OBJ_DAY", "Day"},
    {96, "FID_OBJ_HOUR", "Hour"},
    {97, "FID_OBJ_MINUTE", "Minute"},
    {98, "FID_OBJ_SECOND", "Second"},
    {99, "FID_OBJ_WEEK", "Week"},
    {100, "FID_OBJ_CCSECOND", "Hundreds of second"},
    {101, "FID_OBJ_GPS_UTC_TIME", "GPS UTC Time"},
    {102, "FID_OBJ_EVENT", "Event Obj"},
};
// Numbers 0 to 27. Two records stand for an ECU, 5 and 26, and the display text is what tells them
// apart; both must keep their places because each later number depends on them.
const SCodePartName kPositionNames[] = {
    {0, "FID_POS_UNDEFINED", ""},
    {1, "FID_POS_ADMISSION", "Admission"},
    {2, "FID_POS_VANTORDEVICE", "Vantor Device"},
    {3, "FID_POS_BRAKE", "Brake"},
    {4, "FID_POS_CLUTCH", "Clutch"},
    {5, "FID_POS_ECU", "ECU (Deprecated)"},
    {6, "FID_POS_ENGINE", "Engine"},
    {7, "FID_POS_ENVIRONMENT", "Environment"},
    {8, "FID_POS_EXHAUST", "Exhaust"},
    {9, "FID_POS_GEARBOX", "Gear Box"},
    {10, "FID_POS_STEERING", "Steer"},
    {11, "FID_POS_SUSPENSION", "Suspension"},
    {12, "FID_POS_TRANSMISSION", "Transmission"},
    {13, "FID_POS_VEHICLE", "Vehicle"},
    {14, "FID_POS_WHEEL", "Wheel"},
    {15, "FID_POS_COOLING_SYSTEM", "Cooling System"},
    {16, "FID_POS_EVENT_RUN", "Event/Run"},
    {17, "FID_POS_AERODYNAMICS", "Aerodynamics"},
    {18, "FID_POS_RACER", "Racer"},
    {19, "FID_POS_TRACK", "Track"},
    {20, "FID_POS_CUSTOM", "Custom"},
    {21, "FID_POS_GPS", "GPS"},
    {22, "FID_POS_DIFFERENTIAL", "Differential"},
    {23, "FID_POS_ECU_GPS", "ECU GPS Vistel 2.2"},
    {24, "FID_POS_TURBO", "Turbo"},
    {25, "FID_POS_BLINKER", "Blinker"},
    {26, "FID_POS_ECU_30", "ECU"},
    {27, "FID_POS_PITLANE", "Pit Lane"},
};
// Kinds 5 and 6 differ in display name only by case, "ODO" and "odo", so a comparison of these
// names that ignores case would merge them.
const SCodePartName kPacketKindNames[] = {
    {0, "FID_DETTAGLI_UNDEF", ""},
    {1, "FID_DETTAGLI_LAPTIME", "Lap"},
    {2, "FID_DETTAGLI_DATETIME", "Date Time"},
    {3, "FID_DETTAGLI_GPS", "GPS"},
    {4, "FID_DETTAGLI_MISURE_VISTEL_BASE", "Mis Vistel"},
    {5, "FID_DETTAGLI_TOTAL_ODOMETER", "ODO"},
    {6, "FID_DETTAGLI_RESETTABLE_ODOMETER", "odo"},
    {7, "FID_DETTAGLI_MYLAPS_LAPTIME", "MyLaps Lap Time"},
    {8, "FID_DETTAGLI_MYLAPS_GAP", "MyLaps Gap"},
    {9, "FID_DETTAGLI_MYLAPS_PERSONAL", "MyLaps Personal"},
    {10, "FID_DETTAGLI_BEST_TIME", "bestT"},
    {11, "FID_DETTAGLI_ROLL_TIME", "rolT"},
    {12, "FID_DETTAGLI_PIT_TIME", "pitT"},
};
// Unlike the tables of quantities, objects and positions, record 0 here is a real variant and not
// the undefined one, so a zero cannot be read as "no variant".
const SCodePartName kGpsVariantNames[] = {
    {0, "FID_SPEC_GPS_VANTORNAVSOL", "Vantor_navsol"},
    {1, "FID_SPEC_GPS_UBXNAVSOL", "UBX_navsol"},
    {2, "FID_SPEC_GPS_VANTORNAVPVT", "Vantor_navpvt"},
    {3, "FID_SPEC_GPS_VANTOR_POSITION", "Vantor_position"},
    {4, "FID_SPEC_GPS_VANTOR_VELOCITY", "Vantor_velocity"},
    {5, "FID_SPEC_GPS_VANTOR_TIME", "Vantor_time"},
    {6, "FID_SPEC_GPS_VANTOR_QUALITY", "Vantor_quality"},
    {7, "FID_SPEC_GPS_VANTOR_HOURS", "Vantor_hours"},
    {8, "FID_SPEC_GPS_VANTOR_DATE", "Vantor_date"},
};
// The numbers do not follow the generations in the names: 0 is "2G" and 1 is "1G". Sorting the
// records by name would change what each number means.
const SCodePartName kLapVariantNames[] = {
    {0, "FID_SPEC_LAPTIME_VANTOR2G", "2G"},
    {1, "FID_SPEC_LAPTIME_VANTOR1G", "1G"},
    {2, "FID_SPEC_LAPTIME_VANTOR2Gv2", "2G2"},
    {3, "FID_SPEC_LAPTIME_VANTOR2Gv3", "2G3"},
};
// With a single record, any number but 0 is outside the table and gets null.
const SCodePartName kMeasureVariantNames[] = {
    {0, "FID_SPEC_MIS_VISTEL_BASE", "base"},
};
// Shares the display name "base" with the measure variants; only the key tells the two records
// apart.
const SCodePartName kOdometerVariantNames[] = {
    {0, "FID_SPEC_ODO_BASE", "base"},
};
// One numbering covers lap time, gap and personal records: 0 to 2 are the absolute ones and 3 to 5
// the class ones in the same order, so a class record sits 3 above its absolute counterpart, as
// gap does with 1 and 4.
const SCodePartName kTimingVariantNames[] = {
    {0, "FID_SPEC_MYLAPS_LAPTIME_ABS", "Lap Time Abs"},
    {1, "FID_SPEC_MYLAPS_GAP_ABS", "Gap Abs"},
    {2, "FID_SPEC_MYLAPS_PERSONAL_ABS", "Personal Abs"},
    {3, "FID_SPEC_MYLAPS_LAPTIME_CLASS", "Lap Time Class"},
    {4, "FID_SPEC_MYLAPS_GAP_CLASS", "Gap Class"},
    {5, "FID_SPEC_MYLAPS_PERSONAL_CLASS", "Personal Class"},
};
// The four detail tables from here on share one layout: 0 undefined, 1 and 2 the two opposite
// sides, 3 the middle.
const SCodePartName kInOutNames[] = {
    {0, "FID_INOUT_UNDEF", ""},
    {1, "FID_INOUT_OUT", "Out"},
    {2, "FID_INOUT_IN", "In"},
    {3, "FID_INOUT_CENTER", "Middle"},
};
// Right is 1 and left is 2, the reverse of the order in the table's name.
const SCodePartName kLeftRightNames[] = {
    {0, "FID_LEFTRIGHT_UNDEF", ""},
    {1, "FID_LEFTRIGHT_RIGHT", "Right"},
    {2, "FID_LEFTRIGHT_LEFT", "Left"},
    {3, "FID_LEFTRIGHT_CENTER", "Center"},
};
// The middle is "xCenter" here, "zCenter" for up/down and plain "Center" for left/right, so the
// text still shows the axis when it stands alone.
const SCodePartName kFrontRearNames[] = {
    {0, "FID_FRONTREAR_UNDEF", ""},
    {1, "FID_FRONTREAR_REAR", "Rear"},
    {2, "FID_FRONTREAR_FRONT", "Front"},
    {3, "FID_FRONTREAR_CENTER", "xCenter"},
};
// Down is 1 and up is 2, again the reverse of the order in the table's name.
const SCodePartName kUpDownNames[] = {
    {0, "FID_UPDOWN_UNDEF", ""},
    {1, "FID_UPDOWN_DOWN", "Down"},
    {2, "FID_UPDOWN_UP", "Up"},
    {3, "FID_UPDOWN_CENTER", "zCenter"},
};

// Takes the array by reference so that the compiler deduces N from it: the count follows when a
// record is added, and a bare pointer, whose length is unknown, does not compile.
template <size_t N>
constexpr CodePartNameTable Table(const SCodePartName (&records)[N]) {
  // The result is a view, not a copy; it may outlive the call because the arrays have static
  // storage.
  return {records, N};
}

// The cast to unsigned 32 bits sends negative numbers past the end of each table: -1 becomes
// 4294967295, so the one upper bound check in CodePartDisplayName rejects it too.
std::u16string DisplayNameUtf8(CodePart part, int32_t n) {
  const char* name = CodePartDisplayName(part, static_cast<uint32_t>(n));
  return name ? Utf8ToWStr(name) : std::u16string();
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a part is added to CodePart. The answer always has a valid records pointer and at least one
// record, which is why the lookups do not test for null.
CodePartNameTable CodePartNames(CodePart part) {
  switch (part) {
    case CodePart::Quantity:
      return Table(kQuantityNames);
    case CodePart::Object:
      return Table(kObjectNames);
    case CodePart::Position:
      return Table(kPositionNames);
    case CodePart::PacketKind:
      return Table(kPacketKindNames);
    case CodePart::GpsVariant:
      return Table(kGpsVariantNames);
    case CodePart::LapVariant:
      return Table(kLapVariantNames);
    case CodePart::MeasureVariant:
      return Table(kMeasureVariantNames);
    case CodePart::OdometerVariant:
      return Table(kOdometerVariantNames);
    case CodePart::TimingVariant:
      return Table(kTimingVariantNames);
    case CodePart::InOut:
      return Table(kInOutNames);
    case CodePart::LeftRight:
      return Table(kLeftRightNames);
    case CodePart::FrontRear:
      return Table(kFrontRearNames);
    case CodePart::UpDown:
      return Table(kUpDownNames);
  }
  // Reached only by a value that is no enumerator, for example 13 cast to CodePart, as UpDown is
  // 12. Such a part is answered with the quantity names rather than with an empty table.
  return Table(kQuantityNames);
}

// The bound is checked before the record is touched: for Position the count is 28, so 27 gives
// "Pit Lane" and 28 gives null. Callers must test for null before using the text.
const char* CodePartDisplayName(CodePart part, uint64_t n) {
  const CodePartNameTable t = CodePartNames(part);
  return n < t.count ? t.records[n].displayName : nullptr;
}

// Works under the same bound as the display name but gives the identifier: Position 9 is
// FID_POS_GEARBOX here and "Gear Box" there.
const char* CodePartKey(CodePart part, uint64_t n) {
  const CodePartNameTable t = CodePartNames(part);
  return n < t.count ? t.records[n].key : nullptr;
}

// Position 24 gives "Turbo", while 28 and -1 both take the null path of the helper.
std::u16string FidPositionName(int32_t position) {
  return DisplayNameUtf8(CodePart::Position, position);
}
