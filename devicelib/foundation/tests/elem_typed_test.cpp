/*
 * Checks how property texts are read as numbers, booleans and lists, and how such values are
 * written back as text. Elements store plain text, so the type comes from the overload or method
 * chosen at each call, and one stored text can yield different values. A table runs the same texts
 * through four readers, and later tests cover missing properties, exact output formats and the
 * splitting and joining of lists. List readers differ in whether they replace or extend the
 * caller's container.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "foundation/xml/elem.h"

namespace {

TEST(TypedProperties, ReadingsOfOneTextByType) {
  CElem e(u"e", u"");
  // Signed reading is decimal, unsigned reading picks the base from the prefix, and hex reading
  // uses base 16 with or without a prefix. So "010" gives 10, 8 and 16. Reading stops at the first
  // unfit character: "false" as hex yields 0xFA. Values too large are held at the type's maximum,
  // and just the exact text "0" is a false boolean.
  struct Case {
    std::u16string text;
    int32_t asInt;
    uint32_t asUInt;
    uint32_t asHex;
    bool asBool;
  } cases[] = {
      {u"0x10", 0, 16, 16, true},
      {u"010", 10, 8, 16, true},
      {u"-1", -1, 4294967295u, 4294967295u, true},
      {u"", 0, 0, 0, true},
      {u"false", 0, 0, 0xFA, true},
      {u"00", 0, 0, 0, true},
      {u"0", 0, 0, 0, false},
      {u"0x", 0, 0, 0, true},
      {u"0X1f", 0, 31, 31, true},
      {u"4294967296", INT32_MAX, 4294967295u, 0xFFFFFFFFu, true},
      {u"  12z", 12, 12, 0x12, true},
  };
  for (const auto& c : cases) {
    e.SetProperty(u"v", c.text);
    // The presets -7 and 7 occur nowhere among the expected numbers, so an output that was not
    // written would be noticed.
    int32_t i = -7;
    uint32_t u = 7, h = 7;
    bool b = false;
    ASSERT_NE(e.GetProperty(u"v", i), nullptr);
    e.GetProperty(u"v", u);
    e.GetPropertyHex(u"v", h);
    e.GetProperty(u"v", b);
    EXPECT_EQ(i, c.asInt) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(u, c.asUInt) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(h, c.asHex) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(b, c.asBool) << std::string(c.text.begin(), c.text.end());
  }
  e.SetProperty(u"v", u"0x1234567890abcdef");
  uint64_t big = 0;
  e.GetPropertyHex(u"v", big);
  EXPECT_EQ(big, 0x1234567890abcdefull);
  e.GetProperty(u"v", big);
  EXPECT_EQ(big, 0x1234567890abcdefull);
  // This is about 1e20, above the 64-bit maximum of about 1.8e19, so the result is held at
  // UINT64_MAX.
  e.SetProperty(u"v", u"99999999999999999999");
  e.GetProperty(u"v", big);
  EXPECT_EQ(big, UINT64_MAX);
  // The number ends before the x: -2.5 times 10 gives -25.
  e.SetProperty(u"v", u"-2.5e1x");
  double d = 0;
  float f = 0;
  e.GetProperty(u"v", d);
  e.GetProperty(u"v", f);
  EXPECT_EQ(d, -25.0);
  EXPECT_EQ(f, -25.0f);
}

// A null result goes with an untouched output, so a caller can put its default into the variable
// before the call.
TEST(TypedProperties, AMissingPropertyLeavesTheOutputAlone) {
  CElem e(u"e", u"");
  int32_t i = 5;
  double d = 1.5;
  uint64_t h = 9;
  bool b = false;
  EXPECT_EQ(e.GetProperty(u"none", i), nullptr);
  EXPECT_EQ(e.GetProperty(u"none", d), nullptr);
  EXPECT_EQ(e.GetPropertyHex(u"none", h), nullptr);
  EXPECT_EQ(e.GetProperty(u"none", b), nullptr);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(h, 9u);
  EXPECT_FALSE(b);
}

TEST(TypedProperties, WrittenTexts) {
  CElem e(u"e", u"");
  // Hex texts are lower case and padded to the width of the type: 8 digits for 32 bits, 16 for 64.
  EXPECT_EQ(*e.SetPropertyHex(u"h32", 42u), u"0x0000002a");
  EXPECT_EQ(*e.SetPropertyHex(u"h64", uint64_t(0xABCDEF)), u"0x0000000000abcdef");
  EXPECT_EQ(*e.SetProperty(u"t", true), u"1");
  EXPECT_EQ(*e.SetProperty(u"f", false), u"0");
  EXPECT_EQ(*e.SetProperty(u"i", -12), u"-12");
  EXPECT_EQ(*e.SetProperty(u"u", 4000000000u), u"4000000000");
  EXPECT_EQ(*e.SetProperty(u"u64", uint64_t(18446744073709551615ull)), u"18446744073709551615");
  // The last argument is the number of significant digits, formatted like printf's %g. The
  // exponent form appears when the exponent is below -4 or not below the digit count: 1234567 has
  // exponent 6 with 3 digits, so it becomes 1.23e+06, while 0.0001 stays plain.
  EXPECT_EQ(*e.SetProperty(u"d", 0.1, 17), u"0.10000000000000001");
  EXPECT_EQ(*e.SetProperty(u"d2", 1234567.0, 3), u"1.23e+06");
  EXPECT_EQ(*e.SetProperty(u"d3", 0.0001, 6), u"0.0001");
  EXPECT_EQ(*e.SetProperty(u"d4", 0.00001, 6), u"1e-05");
  EXPECT_EQ(*e.SetProperty(u"d5", 100.0, 6), u"100");
  // Nine digits reveal the nearest float to 1.1 rather than 1.1 itself.
  EXPECT_EQ(*e.SetProperty(u"fl", 1.1f, 9), u"1.10000002");
  double pi = 3.14159265;
  EXPECT_EQ(*e.PutProperty(u"pd", pi, 3), u"3.14");
  EXPECT_EQ(*e.PutProperty(u"pu", 7u), u"7");
  EXPECT_EQ(*e.PutProperty(u"pi", -7), u"-7");
  EXPECT_EQ(*e.PutProperty(u"pb", true), u"1");
  const uint64_t big = 5;
  EXPECT_EQ(*e.PutProperty(u"p64", big), u"5");
  float fl = 2.5f;
  EXPECT_EQ(*e.PutProperty(u"pf", fl, 4), u"2.5");
  // A typed put never replaces a different existing text and answers the kept one.
  EXPECT_EQ(*e.PutProperty(u"pi", 99), u"-7");
}

TEST(TypedProperties, ListsSplitAtEverySeparator) {
  CElem e(u"e", u"");
  e.SetProperty(u"v", u"3,,3");
  // The 77 must vanish, as this reader replaces the vector. The empty piece between the commas
  // reads as 0.
  std::vector<uint32_t> values{77};
  e.GetPropertyList(u"v", values, true);
  EXPECT_EQ(values, (std::vector<uint32_t>{3, 0, 3}));
  // With false a repeated value is dropped and the first occurrences keep their order.
  e.GetPropertyList(u"v", values, false);
  EXPECT_EQ(values, (std::vector<uint32_t>{3, 0}));
  std::set<uint32_t> set{9};
  e.GetPropertyList(u"v", set);
  EXPECT_EQ(set, (std::set<uint32_t>{0, 3}));

  e.SetProperty(u"t", u"a,");
  std::vector<std::u16string> texts;
  e.GetPropertyList(u"t", texts, true);
  // A separator at the end starts one more piece, which is empty.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"a", u""}));
  e.SetProperty(u"t", u"b,a,b, a");
  e.GetPropertyList(u"t", texts, false);
  // Blanks belong to the text, so " a" and "a" are different entries.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"b", u"a", u" a"}));
  std::set<std::u16string> textSet;
  e.GetPropertyList(u"t", textSet);
  EXPECT_EQ(textSet.size(), 3u);
  // A missing property empties the set, unlike the single-value readers, which leave their output
  // alone.
  e.GetPropertyList(u"missing", textSet);
  EXPECT_TRUE(textSet.empty());

  e.SetProperty(u"g", u"a,b;c;a,b");
  // Semicolons part the groups and commas the members. This reader appends, so the earlier group
  // stays in front.
  TextGroups groups{{u"kept"}};
  e.GetPropertyList(u"g", groups, true);
  EXPECT_EQ(groups, (TextGroups{{u"kept"}, {u"a", u"b"}, {u"c"}, {u"a", u"b"}}));
  TextGroups unique;
  // Duplicates are judged by whole group, so the second a,b goes.
  e.GetPropertyList(u"g", unique, false);
  EXPECT_EQ(unique, (TextGroups{{u"a", u"b"}, {u"c"}}));
}

TEST(TypedProperties, ListsJoinExactly) {
  CElem e(u"e", u"");
  e.SetPropertyList(u"g", TextGroups{{u"a", u"b"}, {u"c"}});
  EXPECT_EQ(*e.FindProperty(u"g"), u"a,b;c");
  // Empty texts are left out when joining, so this list would read back with two entries instead
  // of three. The number 0 below is kept.
  e.SetPropertyList(u"t", std::vector<std::u16string>{u"a", u"", u"b"});
  EXPECT_EQ(*e.FindProperty(u"t"), u"a,b");
  e.SetPropertyList(u"u", std::vector<uint32_t>{5, 0, 12});
  EXPECT_EQ(*e.FindProperty(u"u"), u"5,0,12");
  e.SetPropertyList(u"s", std::set<uint32_t>{9, 1});
  EXPECT_EQ(*e.FindProperty(u"s"), u"1,9");
  e.SetPropertyList(u"ts", std::set<std::u16string>{u"b", u"a"});
  EXPECT_EQ(*e.FindProperty(u"ts"), u"a,b");
  // An empty list leaves the property in place with an empty text.
  e.SetPropertyList(u"t", std::vector<std::u16string>{});
  EXPECT_EQ(*e.FindProperty(u"t"), u"");
  e.SetPropertyList(u"g", TextGroups{});
  EXPECT_EQ(*e.FindProperty(u"g"), u"");
  // Written lists read back as they were.
  e.SetPropertyList(u"r", std::vector<uint32_t>{1, 2, 3});
  std::vector<uint32_t> back;
  e.GetPropertyList(u"r", back, true);
  EXPECT_EQ(back, (std::vector<uint32_t>{1, 2, 3}));
}

}  // namespace
