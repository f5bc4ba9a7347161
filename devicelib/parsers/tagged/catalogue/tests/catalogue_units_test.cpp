// The function catalogue's family and unit answers over the library's real unit tables.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "core/channels/channel_descriptor.h"
#include "parsers/tagged/catalogue/funzioni.h"
#include "parsers/tagged/converters/converter.h"
#include "units/unit_groups.h"

namespace {

// Checks how the catalogue turns a function code into units: the code is reduced to a family row
// of FunctionCodeTable, and that row's unit records supply default units, decimals, conversions
// and converters. A code without a family gives empty or zero answers instead of failing. Most
// tests ask the shared instance, and the descriptor search needs a catalogue made over a channel
// list. Expected values come from the real tables, so one edited row can fail several tests.
CFunzioni& Catalogue() {
  return CFunzioni::Instance();
}

TEST(CatalogueUnits, TableHasItsRowsInSearchOrder) {
  size_t rows = 0;
  while (FunctionCodeTable[rows].code != kFunctionCodeEndRow) ++rows;
  EXPECT_EQ(rows, 208u);
  // Quantities 39, 25 and 19 come right after the time rows (18).
  std::vector<uint32_t> quantities;
  // Writes down a quantity when it differs from the row before, which keeps the order of the runs.
  // A quantity split over two runs would appear twice.
  for (size_t i = 0; i < rows; ++i)
    if (quantities.empty() || quantities.back() != (FunctionCodeTable[i].code & 0x7F))
      quantities.push_back(FunctionCodeTable[i].code & 0x7F);
  const auto at18 = std::find(quantities.begin(), quantities.end(), 18u);
  ASSERT_NE(at18, quantities.end());
  EXPECT_EQ(std::vector<uint32_t>(at18, at18 + 5), (std::vector<uint32_t>{18, 39, 25, 19, 20}));
  // 0x28A07 is quantity 7, object 20, position 5. The answer keeps quantity and object and drops
  // the position.
  EXPECT_EQ(Catalogue().GetFamilyCode(0x28A07), 0xA07u);  // passes positions 23, 26 and 21
  EXPECT_EQ(Catalogue().GetFamilyCode(0x2B00Bu), 0xBu);   // quantity 11, object 96, position 5
  // Quantity 28 has no family, and 0 says so. The tests below use 0x1C for that case.
  EXPECT_EQ(Catalogue().GetFamilyCode(0x1C), 0u);
}

TEST(CatalogueUnits, DefaultUnitsDoNotFollowRedirects) {
  // 0xC9E shows the difference from GetValidUnit: its default is the stored name AFR, where the
  // valid unit is A/F.
  const struct {
    uint32_t code;
    const char16_t* unit;
  } cases[] = {{0x10, u"km/h"}, {0xA8010, u"km/h"}, {0x11, u"C"},    {0xB8A07, u"deg7"}, {0x28A07, u"deg"},
               {0xC9E, u"AFR"}, {0x1C, u""},        {0x1A, u"Pckt"}, {0x992, u" "},      {0x1608, u"km"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Catalogue().GetDefaultUnit(c.code), c.unit) << std::hex << c.code;
    // The generic variant gives the same answers for these codes, the empty unit of 0x1C included.
    EXPECT_EQ(Catalogue().GetDefaultUnitOrGeneric(c.code), c.unit) << std::hex << c.code;
  }
}

TEST(CatalogueUnits, ValidUnitsFollowRedirects) {
  // K is not among the temperature units and falls back to C. AFR is known but leads on to A/F,
  // and an unknown unit of 0xC9E ends there too.
  const struct {
    uint32_t code;
    const char16_t* unit;
    const char16_t* valid;
  } cases[] = {
      {0x11, u"K", u"C"},       {0x11, u"F", u"F"}, {0xC9E, u"AFR", u"A/F"}, {0xC9E, u"x", u"A/F"},
      {0x16, u"USgal", u"gal"}, {0x1C, u"V", u""},  {0x20E, u"kPa", u"bar"}, {0x598, u"USgal/h", u"gal/h"},
      {0x11, u"", u"C"}};
  for (const auto& c : cases)
    EXPECT_EQ(Catalogue().GetValidUnit(c.code, c.unit), c.valid) << std::hex << c.code;
}

TEST(CatalogueUnits, Decimals) {
  // A wish within the unit's range is kept and one outside gives the default: for C, 0 stays 0,
  // while 3 and -1 become 1.
  EXPECT_EQ(Catalogue().ValidateDecimals(0x11, u"C", 3), 1);
  EXPECT_EQ(Catalogue().ValidateDecimals(0x11, u"C", 0), 0);
  EXPECT_EQ(Catalogue().ValidateDecimals(0x11, u"C", -1), 1);
  EXPECT_EQ(Catalogue().ValidateDecimals(0x1C, u"C", 3), 0);
  // Degrees have a lower limit as well: 7 is kept, but 4 is too few and 8 too many, and both
  // become 6.
  EXPECT_EQ(Catalogue().ValidateDecimals(0xA07, u"deg", 4), 6);
  EXPECT_EQ(Catalogue().ValidateDecimals(0xA07, u"deg", 7), 7);
  EXPECT_EQ(Catalogue().ValidateDecimals(0xA07, u"deg", 8), 6);
  // Each wish gives 1, so this unit leaves no choice of decimals.
  for (int32_t n : {-1, 0, 1, 2, 3, 4}) EXPECT_EQ(Catalogue().ValidateDecimals(0x2D, u"m2", n), 1);
  // A unit the family does not list takes the first unit's own decimals.
  EXPECT_EQ(Catalogue().GetDefaultDecimals(0x12, u"xx"), 0);
  // Default and maximum come from the same fallback record, 0 and 1, while the unit s has a
  // default of 3.
  EXPECT_EQ(Catalogue().GetMaxDecimals(0x12, u"xx"), 1);
  EXPECT_EQ(Catalogue().GetDefaultDecimals(0x12, u"s"), 3);
  EXPECT_EQ(Catalogue().GetDefaultDecimals(0xC9E, u"nothing"), 2);
  EXPECT_EQ(Catalogue().GetMinDecimals(0x195, u"V"), 1);
}

TEST(CatalogueUnits, UnitListsAndMaps) {
  std::vector<std::u16string> list;
  // Units that lead on to another are left out, so AFR is missing. The list is replaced on each
  // call, not extended.
  Catalogue().ListUnits(0xC9E, list);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"A/F"}));
  Catalogue().ListUnits(0x16, list);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"l", u"gal", u"UKgal"}));
  // Two records with the same text stay two entries: the list does not remove duplicates.
  Catalogue().ListUnits(0x992, list);
  EXPECT_EQ(list, (std::vector<std::u16string>{u" ", u" "}));
  Catalogue().ListUnits(0x1C, list);
  EXPECT_TRUE(list.empty());

  std::map<std::u16string, std::u16string> map;
  // With false the map also takes units that lead on to another, under their old names. With true
  // they are dropped, and the earlier content of the map goes too.
  Catalogue().GetUnitMap(0xC9E, map, false);
  EXPECT_EQ(map, (std::map<std::u16string, std::u16string>{{u"A/F", u"A/F"}, {u"AFR", u"A/F"}}));
  Catalogue().GetUnitMap(0xC9E, map, true);
  EXPECT_EQ(map, (std::map<std::u16string, std::u16string>{{u"A/F", u"A/F"}}));

  std::vector<std::pair<int32_t, std::u16string>> all;
  Catalogue().ListQuantityUnits(all);
  // One pair is expected for each unit record of each row, so the total is the sum of the unit
  // counts.
  size_t records = 0;
  for (size_t i = 0; FunctionCodeTable[i].code != kFunctionCodeEndRow; ++i)
    records += FunctionCodeTable[i].unitCount;
  EXPECT_EQ(all.size(), records);
  EXPECT_EQ(all.front(), (std::pair<int32_t, std::u16string>{1, u"%"}));
}

TEST(CatalogueUnits, Conversions) {
  SUnitDescriptor c = Catalogue().GetConversion(0x11, u"C", u"F");
  EXPECT_FLOAT_EQ(c.Scale, 1.8f);
  EXPECT_FLOAT_EQ(c.Offset, 32.0f);
  c = Catalogue().GetConversion(0x11, u"F", u"C");
  // The inverse of y = 1.8x + 32 has scale 1/1.8 and offset -32/1.8, so 100 F gives 37.7778 C. The
  // exact comparisons repeat the order of the arithmetic.
  EXPECT_EQ(c.Scale, 1.0f / 1.8f);
  EXPECT_EQ(c.Offset, 0.0f - (32.0f * 1.0f) / 1.8f);
  EXPECT_NEAR(100 * c.Scale + c.Offset, 37.7778, 1e-4);
  // Equal units and an unknown target both give a scale of 0, which stands for no conversion.
  // Applied as it is, it would turn each value into 0.
  for (const auto& [from, to] : {std::pair{u"C", u"C"}, std::pair{u"C", u"K"}}) {
    c = Catalogue().GetConversion(0x11, from, to);
    EXPECT_EQ(c.Scale, 0.0f);
    EXPECT_EQ(c.Offset, 0.0f);
  }
  // USgal leads on to gal, and here the result is a real identity with scale 1, unlike C to C
  // above.
  c = Catalogue().GetConversion(0x16, u"USgal", u"gal");
  EXPECT_EQ(c.Scale, 1.0f);
  EXPECT_EQ(c.Offset, 0.0f);
  c = Catalogue().GetConversion(0x1C, u"a", u"b");
  EXPECT_EQ(c.Scale, 0.0f);
}

TEST(CatalogueUnits, ConvertersTakeTheUnitsRecord) {
  SChannelDescriptor d;
  std::memset(&d, 0, sizeof d);
  d.fmt = 1;
  d.fp_code = 0x11;
  const int16_t raw = 100;
  // The caller owns the converter. Raw 100 read as C becomes 100 * 1.8 + 32 = 212 F.
  std::unique_ptr<CConverter> f(Catalogue().CreateConverter(d, 0x11, u"F", true, 5, 0, 15));
  EXPECT_EQ(f->ToFloat(reinterpret_cast<const uint8_t*>(&raw)), 100.0f * 1.8f + 32.0f);
  std::unique_ptr<CConverter> unknown(Catalogue().CreateConverter(d, 0x11, u"K", true, 5, 0, 15));
  // Compares addresses: for the unknown unit K the converter points at the catalogue's own record
  // for C.
  EXPECT_EQ(unknown->Conversion().unit, Catalogue().GetUnitDescriptor(0x11, u"C"));
  std::unique_ptr<CConverter> none(Catalogue().CreateConverter(d, 0x1C, u"C", true, 5, 0, 15));
  // Without a family the converter takes the shared empty record, and the raw value passes
  // unchanged.
  EXPECT_EQ(none->Conversion().unit, &EmptyUnitDescriptor);
  EXPECT_EQ(none->ToFloat(reinterpret_cast<const uint8_t*>(&raw)), 100.0f);
  d.fp_code = 0x1608;
  // The stored value is in metres and the unit is km, so 12345 reads as 12.345.
  const int32_t metres = 12345;
  d.fmt = 0;
  std::unique_ptr<CConverter> odometer(Catalogue().CreateConverter(d, 0x1608, u"km", true, 5, 0, 15));
  EXPECT_FLOAT_EQ(odometer->ToFloat(reinterpret_cast<const uint8_t*>(&metres)), 12.345f);
}

TEST(CatalogueUnits, FindDescriptorReadsOnlyAPerFileView) {
  SChannelDescriptor view[3];
  std::memset(view, 0, sizeof view);
  view[0].fp_code = 0x1F;
  view[1].fp_code = 0x1A | (3u << 7);  // a GPS packet channel: its fields answer too
  view[2].fp_code = 0x48611;
  // The results point into view, so the array has to outlive their use.
  std::unique_ptr<IFunzioni> file(CreateFunzioni(view, 3));
  EXPECT_EQ(file->FindDescriptor(0), nullptr);
  // A pattern of quantity alone matches a channel with any object and position: 0x48611 is
  // quantity 17, object 12, position 9.
  EXPECT_EQ(file->FindDescriptor(0x11), &view[2]);
  EXPECT_EQ(file->FindDescriptor(0x1F), &view[0]);
  EXPECT_EQ(file->FindDescriptor(690695), &view[1]);  // latitude inside the fix packet
  EXPECT_EQ(file->FindDescriptor(0x6), &view[1]);     // the fix status byte is a code field of the packet
  EXPECT_EQ(file->FindDescriptor(0x13), nullptr);
  // The shared instance has no channel list, so patterns that matched above find nothing here.
  for (uint32_t pattern : {0x11u, 0x1Fu, 690695u}) EXPECT_EQ(Catalogue().FindDescriptor(pattern), nullptr);
}

TEST(CatalogueUnits, ValueOffsetQuantityTreeAndPositions) {
  // 0x1203 and 0x1183 are both quantity 3. Object 36 carries an offset of -1, object 35 none.
  EXPECT_EQ(Catalogue().GetValueOffset(0x1203), -1.0f);
  EXPECT_EQ(Catalogue().GetValueOffset(0x1183), 0.0f);

  QuantityTree tree;
  Catalogue().BuildQuantityTree(tree, {}, nullptr);
  size_t pairs = 0;
  for (const auto& [q, list] : tree) pairs += list.size();
  EXPECT_EQ(pairs, 208u - 8 + 11);  // eight rows with variants give eleven pairs in their place
  const auto& speeds = tree.at(16);
  // 14 << 15 puts position 14 into the code, so the variant has a code of its own beside the plain
  // 0x10.
  EXPECT_EQ(speeds.back(), (std::pair<uint32_t, std::u16string>{0x10 | (14u << 15), u"Wheel Spd"}));

  Catalogue().BuildQuantityTree(tree, {0x11}, nullptr);  // every temperature row is of level 0
  // The tree is rebuilt on each call, so just the quantity asked for remains.
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree.at(17).size(), 7u + 2);                // the generic row gives its two variants
  Catalogue().BuildQuantityTree(tree, {0xB}, nullptr);  // object 0 takes only rows of level 0 or 1
  EXPECT_EQ(tree.at(11),
            (std::vector<std::pair<uint32_t, std::u16string>>{{0x90B, u"Lambda Diagn"}, {0xB, u"Number"}}));
  // The filter keeps codes that are in the set, which leaves one of quantity 11's rows.
  const std::set<uint32_t> filter = {0x98B};
  Catalogue().BuildQuantityTree(tree, {0x98B}, &filter);
  EXPECT_EQ(tree.at(11), (std::vector<std::pair<uint32_t, std::u16string>>{{0x98B, u"Num Lap"}}));

  std::map<int32_t, std::u16string> b, a;
  int32_t first = 0, second = 0;
  Catalogue().GetPositionDetails(0x298C | (13u << 15), b, a, first, second);
  EXPECT_EQ(b.size(), 8u);
  // The key holds the side bits alone, ready to be combined with the code: front/rear 2 at bit 25
  // and left/right 2 at bit 23.
  EXPECT_EQ(b.at((2 << 25) | (2 << 23)), u"Front Left");
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(first, -1);
  // Without the position bits there are no details, and the eight entries of the call before are
  // cleared.
  Catalogue().GetPositionDetails(0x298C, b, a, first, second);
  EXPECT_TRUE(b.empty());
}

}  // namespace
