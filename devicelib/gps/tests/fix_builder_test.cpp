/*
 * Chains one call per field on the builder, then compares the whole record as hex text with bytes
 * written out by hand, so a wrong offset, width or byte order shows as a difference at its own
 * place.
 */
#include "gps/tests/support/fix_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Hex(const GpsFixRecord& fix) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : fix.bytes) {
    // The high nibble goes first, so flags 0x0d reads as 0d and the four bytes of 1000 (0x3e8)
    // read as e8030000.
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

}  // namespace

TEST(FixBuilder, WritesEveryFieldLittleEndianAtItsOffset) {
  const GpsFixRecord fix = FixBuilder()
                               .Logger(0x01020304)
                               .Tow(1000)
                               .FTow(-2)
                               .Week(2300)
                               .Type(3)
                               .Flags(0x0d)
                               .Ecef(-123456, 2, 0x7fffffff)
                               .PAcc(150)
                               .Velocity(-1, 256, 0)
                               .SAcc(50)
                               .PDop(180)
                               .Satellites(9);
  // The joined literals hold 112 digits, so a record of any size other than 56 bytes fails too.
  EXPECT_EQ(Hex(fix),
            "04030201"  // logger time
            "e8030000"  // iTOW 1000
            "feffffff"  // fTOW -2
            "fc08"      // week 2300
            "03"        // 3-D fix
            "0d"        // flags
            "c01dfeff"  // X -123456
            "02000000"  // Y
            "ffffff7f"  // Z
            "96000000"  // pAcc 150
            "ffffffff"  // VX -1
            "00010000"  // VY 256
            "00000000"  // VZ
            "32000000"  // sAcc 50
            "b400"      // pDOP 180
            "00"        // reserved
            "09"        // satellites
            "00000000");
  EXPECT_EQ(fix.PAccCm(), 150u);
  EXPECT_EQ(fix.EcefXCm(), -123456);
}
