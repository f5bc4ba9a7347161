// The numbered unit vocabulary and the integer scan.
#include "units/unit_code_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// The sizes are fixed numbers on purpose: adding or dropping a row of the table must be matched
// here.
TEST(UnitCodeTable, HoldsItsRowsInOrder) {
  ASSERT_EQ(UnitCodeTable.size(), 110u);
  EXPECT_STREQ(UnitCodeTable.front().text, "rpm");
  EXPECT_EQ(UnitCodeTable.front().code, 0u);
  EXPECT_STREQ(UnitCodeTable.back().text, "");
  EXPECT_EQ(UnitCodeTable.back().code, 109u);
  std::set<uint32_t> codes;
  uint32_t previous = 0;
  for (const UnitCodeRow& row : UnitCodeTable) {
    // Equal neighbours are allowed because code 23 has two rows; a strict comparison would fail
    // there.
    EXPECT_GE(row.code, previous);
    previous = row.code;
    codes.insert(row.code);
  }
  EXPECT_EQ(codes.size(), 109u);  // 23 twice, no 100
  EXPECT_EQ(codes.count(100), 0u);
}

// Matching is exact, so case and a trailing space count. No match, a null text and an empty text
// give -1, although the last row has an empty text with code 109.
TEST(UnitCodeTable, Lookups) {
  struct Case {
    const char* text;
    int32_t code;
  } const cases[] = {{"AFR", 23},  {"A/F", 23}, {"afr", -1},  {"", -1},      {nullptr, -1},   {"rpm", 0},
                     {"rad", 108}, {"km/h", 1}, {"KM/H", -1}, {"km/h ", -1}, {"arcsec", 107}, {"m/kWh", 101}};
  for (const Case& c : cases) EXPECT_EQ(UnitCodeFromText(c.text), c.code) << (c.text ? c.text : "(null)");

  EXPECT_STREQ(UnitTextFromCode(23), "A/F");
  EXPECT_STREQ(UnitTextFromCode(0), "rpm");
  EXPECT_STREQ(UnitTextFromCode(108), "rad");
  EXPECT_EQ(UnitTextFromCode(100), nullptr);
  // Code 109 has a row, yet it answers null just like the gap at 100 and a code far out of range.
  EXPECT_EQ(UnitTextFromCode(109), nullptr);
  EXPECT_EQ(UnitTextFromCode(0xFFFFFFFFu), nullptr);
  for (const UnitCodeRow& row : UnitCodeTable) {
    // Row 109 has no way back from its code, and AFR returns as A/F, the text that code 23 gives.
    if (row.code <= 108 && std::strcmp(row.text, "AFR") != 0) {
      EXPECT_EQ(UnitCodeFromText(UnitTextFromCode(row.code)), static_cast<int32_t>(row.code));
    }
  }
}

TEST(ContainsInt, ScansOnlyTheFirstEntries) {
  const int32_t values[] = {1, 5, 9};
  EXPECT_EQ(ContainsInt(5, values, 2), 1);
  // The third argument limits the scan: with 1, the 5 at index 1 is out of reach.
  EXPECT_EQ(ContainsInt(5, values, 1), 0);
  EXPECT_EQ(ContainsInt(9, values, 3), 1);
  EXPECT_EQ(ContainsInt(1, values, 0), 0);
  // With a count of zero the pointer must not be read, so null is accepted.
  EXPECT_EQ(ContainsInt(1, nullptr, 0), 0);
  EXPECT_EQ(ContainsInt(-1, values, 3), 0);
}

}  // namespace
