// The builder against byte strings worked out by hand from the format.
#include "parsers/tagged/tests/support/tagged_file_builder.h"

#include "gps/tests/support/fix_builder.h"

#include <gtest/gtest.h>

using namespace tagged_test;

// Compares the builder's output with literal bytes, so that tests relying on it rest on a layout
// checked without the reader. Framing adds 20 bytes to a payload, 12 before it and 8 after, and
// the sizes and offsets below follow from that. Numbers are stored low byte first.
TEST(TaggedFileBuilder, TextTagMatchesHandWorkedBytes) {
  // 'A' + 'l' = 0x41 + 0x6C = 0xAD.
  const Bytes expected = {'<', 'h', 'R', 'C', 'R', 0,   2,   0, 0,    0, 1,
                          '>', 'A', 'l', '<', 'R', 'C', 'R', 0, 0xAD, 0, '>'};
  EXPECT_EQ(Tag("RCR", 1, TextBytes("Al")), expected);
}

TEST(TaggedFileBuilder, ByteSumWrapsAtSixteenBits) {
  // 300 bytes of 0xFF sum to 76500, which is 10964 = 0x2AD4 modulo 65536.
  const Bytes tag = Tag("TRK ", 7, Bytes(300, 0xFF));
  // The length 300 = 0x012C is written as 2C 01, and the sum as D4 2A.
  ASSERT_EQ(tag.size(), 320u);
  EXPECT_EQ(Bytes(tag.begin(), tag.begin() + 12),
            (Bytes{'<', 'h', 'T', 'R', 'K', ' ', 0x2C, 0x01, 0, 0, 7, '>'}));
  EXPECT_EQ(Bytes(tag.end() - 8, tag.end()), (Bytes{'<', 'T', 'R', 'K', ' ', 0xD4, 0x2A, '>'}));
}

TEST(TaggedFileBuilder, RecordsHaveTheirLayouts) {
  const Bytes ident = IdentBytes(430, 0x01020304);
  ASSERT_EQ(ident.size(), 64u);
  // 430 = 0x01AE: body sum 0xAE + 0x01 + 4 + 3 + 2 + 1 = 0xB9.
  EXPECT_EQ(Bytes(ident.begin(), ident.begin() + 16),
            (Bytes{'i', 'd', 'n', 1, 56, 0, 0xB9, 0, 0xAE, 0x01, 0, 0, 4, 3, 2, 1}));

  // 65000 = 0xFDE8 and 30000 = 0x7530 show up low byte first in the record.
  const Lap lap{2, 1, 0x0102, 65000, 30000, 5, 6, 0x0A0B0C0D};
  EXPECT_EQ(LapRecordV3(lap),
            (Bytes{2, 1, 2, 1, 0xE8, 0xFD, 0, 0, 0x30, 0x75, 0, 0, 5, 6, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
  const Bytes old = LapRecord28(lap);
  ASSERT_EQ(old.size(), 28u);
  EXPECT_EQ(old[24], 5);
  EXPECT_EQ(old[25], 6);
  const Bytes v2 = LapRecordV2(lap);
  ASSERT_EQ(v2.size(), 32u);
  EXPECT_EQ(Bytes(v2.begin() + 28, v2.end()), (Bytes{0x0D, 0x0C, 0x0B, 0x0A}));

  // A fix tag carries the 56 bytes of the record as they are.
  const GpsFixRecord fix = FixBuilder().Logger(1000).Type(3).Satellites(11);
  // bytes() returns a reference into a temporary builder, so gps must be a copy; a reference would
  // dangle after this statement.
  const Bytes gps = TaggedFileBuilder().Gps(fix).bytes();
  ASSERT_EQ(gps.size(), 76u);
  EXPECT_EQ(Bytes(gps.begin() + 12, gps.begin() + 16), (Bytes{0xE8, 0x03, 0, 0}));
  // The payload starts at 12, so these are bytes 14 and 51 of the fix record.
  EXPECT_EQ(gps[12 + 14], 3);
  EXPECT_EQ(gps[12 + 51], 11);
}

TEST(TaggedFileBuilder, BoundariesMarkEveryPiece) {
  TaggedFileBuilder file;
  file.Text("RCR", "Al").Raw({1, 2, 3}).Text("VEH", "");
  // 20 + 2 = 22, then 3 raw bytes, then 20 for a tag with an empty payload; 45 is the end of the
  // file.
  EXPECT_EQ(file.Boundaries(), (std::vector<size_t>{0, 22, 25, 45}));
}

TEST(TaggedFileBuilder, BytesTakenPieceByPieceMakeTheWholeFile) {
  TaggedFileBuilder whole;
  whole.Text("RCR", "Al").Raw({1, 2, 3}).Text("VEH", "");
  TaggedFileBuilder pieces;
  Bytes joined = pieces.Text("RCR", "Al").TakeBytes();
  const Bytes rest = pieces.Raw({1, 2, 3}).Text("VEH", "").TakeBytes();
  joined.insert(joined.end(), rest.begin(), rest.end());
  EXPECT_EQ(joined, whole.bytes());
  EXPECT_TRUE(pieces.bytes().empty());
  // Taking the bytes also clears the offsets, so they count from the start of the current piece;
  // here only the end, 0, is left.
  EXPECT_EQ(pieces.Boundaries(), (std::vector<size_t>{0}));
}
