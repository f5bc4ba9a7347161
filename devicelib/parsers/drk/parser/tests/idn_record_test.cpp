// The identification record: its initial form, validation in its order of checks, the byte
// sum's wrap and the checksum bounded to the record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/numeric/byte_sum.h"
#include "parsers/drk/parser/idn_record.h"

namespace {

// The fill with 0xEE makes any byte that Init leaves unwritten show up in the tests.
SIdnRecord Fresh() {
  SIdnRecord r;
  std::memset(r.bytes, 0xEE, sizeof r.bytes);
  return r.Init();
}

// Writes in the byte order of the host and without a bounds check, so at may be 62 at most. The
// tests use it for the length field at offset 4.
void PutU16(SIdnRecord& r, size_t at, uint16_t v) {
  std::memcpy(r.bytes + at, &v, 2);
}

TEST(IdnRecord, InitMakesAValidRecordWithAZeroBody) {
  const SIdnRecord r = Fresh();
  // The tag takes bytes 0 to 2, the version byte 3, the length of the body bytes 4 and 5, and the
  // checksum bytes 6 and 7. The 8 head bytes and the 56 body bytes make up the 64.
  const uint8_t head[8] = {'i', 'd', 'n', 1, 56, 0, 0, 0};
  EXPECT_EQ(std::memcmp(r.bytes, head, 8), 0);
  for (size_t i = 8; i < 64; ++i) EXPECT_EQ(r.bytes[i], 0) << i;
  EXPECT_EQ(r.GetVersion(), 1);
  EXPECT_EQ(r.GetChecksum(), 0);
  EXPECT_TRUE(r.Validate());
}

TEST(IdnRecord, ValidationChecksTagVersionLengthThenTheChecksumUnlessWaived) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*change)(SIdnRecord&);
    bool valid;
  } cases[] = {
      {"a body byte changed", [](SIdnRecord& r) { r.bytes[40] = 0xFF; }, false},
      {"a body byte changed with its checksum",
       [](SIdnRecord& r) {
         r.bytes[40] = 0xFF;
         r.SetChecksum(r.ComputeChecksum());
       },
       true},
      {"a body byte changed and the waiver set",
       [](SIdnRecord& r) {
         r.bytes[40] = 0xFF;
         // Bit 1 of byte 29 waives the checksum. The next case sets every other bit of that byte
         // and is still rejected.
         r.bytes[29] |= 2;
       },
       true},
      {"another bit of byte 29", [](SIdnRecord& r) { r.bytes[29] = 0xFD; }, false},
      {"the checksum alone changed", [](SIdnRecord& r) { r.SetChecksum(1); }, false},
      {"tag \"Idn\"", [](SIdnRecord& r) { r.bytes[0] = 'I'; }, false},
      {"tag \"idN\"", [](SIdnRecord& r) { r.bytes[2] = 'N'; }, false},
      {"version 2, checksum right",
       [](SIdnRecord& r) {
         r.bytes[3] = 2;
         // With the waiver set, the checksum cannot be the reason for the rejection, so only the
         // version is left.
         r.bytes[29] |= 2;
       },
       false},
      {"length 55", [](SIdnRecord& r) { PutU16(r, 4, 55); }, false},
      {"length 56 + 256", [](SIdnRecord& r) { PutU16(r, 4, 56 + 256); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SIdnRecord r = Fresh();
    c.change(r);
    EXPECT_EQ(r.Validate(), c.valid);
  }
}

TEST(IdnRecord, ByteSumsWrapAtSixteenBits) {
  const std::vector<uint8_t> ff(300, 0xFF);
  // 56 * 255 = 14280 still fits into 16 bits, while 300 * 255 = 76500 wraps to 76500 - 65536 =
  // 10964. A null pointer gives 0 even with a length of 5.
  EXPECT_EQ(ByteSum16(ff.data(), 56), 14280);
  EXPECT_EQ(ByteSum16(ff.data(), 300), 10964);
  EXPECT_EQ(ByteSum16(nullptr, 5), 0);
  EXPECT_EQ(ByteSum16(ff.data(), 0), 0);
}

TEST(IdnRecord, TheChecksumNeverReadsPastTheRecord) {
  // Sits in memory right after the record: a sum over 56 + 200 bytes would take it in.
  struct {
    SIdnRecord record;
    uint8_t after[256];
  } block;
  std::memset(block.after, 0x77, sizeof block.after);
  block.record.Init();
  std::memset(block.record.bytes + 8, 0xFF, 56);
  // A length of 256 is cut to the 56 body bytes, giving 14280 again. A shorter length is honoured:
  // 10 bytes of 255 give 2550.
  PutU16(block.record, 4, 256);
  EXPECT_EQ(block.record.ComputeChecksum(), 14280);
  PutU16(block.record, 4, 10);
  EXPECT_EQ(block.record.ComputeChecksum(), 2550);
}

TEST(IdnRecord, ADrkRecordCarriesItsDeviceAndHardwareAndValidates) {
  const SIdnRecord r = MakeDrkIdnRecord(0x01020304u, 0xA1B2C3D4u, u"12.04.07");
  uint32_t code, ident;
  std::memcpy(&code, r.bytes + 8, 4);
  std::memcpy(&ident, r.bytes + 12, 4);
  EXPECT_EQ(code, 0x01020304u);
  EXPECT_EQ(ident, 0xA1B2C3D4u);
  // The dotted numbers are read as decimals into bytes 20 to 22, and bytes 16 to 19 stay 0.
  const uint8_t hardware[8] = {0, 0, 0, 0, 12, 4, 7, 0};
  EXPECT_EQ(std::memcmp(r.bytes + 16, hardware, 8), 0);
  for (size_t i = 24; i < 64; ++i) EXPECT_EQ(r.bytes[i], 0) << i;
  // The checksum is the plain sum of the body bytes: 10 for the code, 746 for the key and 23 for
  // the hardware, 779 in all.
  EXPECT_EQ(r.GetChecksum(), 1 + 2 + 3 + 4 + 0xA1 + 0xB2 + 0xC3 + 0xD4 + 12 + 4 + 7);
  EXPECT_TRUE(r.Validate());
  const IdentRecord copy = r.ToIdentRecord();
  EXPECT_EQ(std::memcmp(copy.data(), r.bytes, 64), 0);

  // A text that is no dotted triple leaves the hardware bytes 0.
  const SIdnRecord plain = MakeDrkIdnRecord(1, 2, u"v1");
  EXPECT_EQ(plain.bytes[20] | plain.bytes[21] | plain.bytes[22] | plain.bytes[23], 0);
  EXPECT_TRUE(plain.Validate());
}

}  // namespace
