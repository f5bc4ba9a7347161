#include "fof_parser/channel_keys.h"

#include <gtest/gtest.h>

#include "fof_parser/unicode_text.h"

namespace pacewise::fof {
namespace {

struct NameCase {
  const char* name;
  const char* key;  // nullptr: maps to nothing
};

TEST(CanonicalChannelKey, MapsNamesInAnyCaseWithOuterWhiteSpace) {
  const NameCase cases[] = {
      {"GPS Speed", "speed"},
      {"SPEED", "speed"},
      {" gps_speed ", "speed"},
      {"Engine Speed", "rpm"},
      {"Brake", "brake_pressure"},
      {"Brake Pos", "brake_pct"},
      {"Lat Acc", "lateral_g"},
      {"GPS_LatAcc", "lateral_g"},
      {"Gyro Z", "yaw_rate"},
      {"Time", "timestamp"},
      {"GPS Latitude", "latitude"},
      {"gps longitude", "longitude"},
      {"GPS Altitude", "height"},
      {"Combined G", "combined_g"},
      {"Water Temperature", "coolant_temp"},
      {"Intake Air Temp", "air_temp"},
      {"GEAR POSITION", "gear"},
      {"TPS", "throttle_pct"},
      {"lateral_g", "lateral_g"},
      // Tab, line break, no-break space, ideographic space and line separator are white space.
      {"\tRPM\n", "rpm"},
      {"\u00a0Throttle\u3000", "throttle_pct"},
      {"\u2028gear\u2029", "gear"},
      // Full Unicode lower-casing: a Cyrillic or fullwidth look-alike stays what it is, but
      // upper-case letters outside ASCII fold.
      {"\u0422PS", nullptr},
      {"SPEED\u0307", nullptr},
      // The Kelvin sign folds to an ASCII k, so this is the brake pressure's name.
      {"BRA\u212aE", "brake_pressure"},
      // Inner characters, units and separators are significant.
      {"GPS  Speed", nullptr},
      {"gps-speed", nullptr},
      {"gps_course", nullptr},
      {"Speed (km/h)", nullptr},
      {"LatAcc", nullptr},
      {"lat_acc", nullptr},
      {"Gyro_Z", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"\u00a0\t", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto key = canonical_channel_key(c.name);
    if (!c.key) {
      EXPECT_FALSE(key.has_value()) << key_name(*key);
    } else {
      ASSERT_TRUE(key.has_value());
      EXPECT_EQ(key_name(*key), c.key);
    }
  }
}

TEST(CanonicalChannelKey, EveryKeyMatchesItsOwnText) {
  for (std::size_t k = 0; k < kChannelKeyCount; ++k) {
    auto key = canonical_channel_key(kChannelKeyNames[k]);
    ASSERT_TRUE(key.has_value()) << kChannelKeyNames[k];
    EXPECT_EQ(key_index(*key), k);
  }
}

TEST(UnicodeText, LowerCasingIsFullUnicode) {
  EXPECT_EQ(unicode_lower("GPS SPEED"), "gps speed");
  EXPECT_EQ(unicode_lower("\u00c9CT"), "\u00e9ct");          // É
  EXPECT_EQ(unicode_lower("\u0130"), "i\u0307");             // İ lower-cases to two code points
  EXPECT_EQ(unicode_lower("\u03a3\u0391"), "\u03c3\u03b1");  // Greek
  EXPECT_EQ(unicode_lower("\uff33"), "\uff53");              // fullwidth S
  EXPECT_EQ(unicode_lower("KM/H"), "km/h");
}

TEST(UnicodeText, TrimsOnlyOuterWhiteSpace) {
  EXPECT_EQ(trim_unicode_white_space("  a b\t"), "a b");
  EXPECT_EQ(trim_unicode_white_space("\u00a0\u2003x\u00a0y\u205f"), "x\u00a0y");
  EXPECT_EQ(trim_unicode_white_space("\u200bx"), "\u200bx");  // zero-width space is not White_Space
  EXPECT_EQ(trim_unicode_white_space(" \n "), "");
}

}  // namespace
}  // namespace pacewise::fof
