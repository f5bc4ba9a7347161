// Names and keys of function codes, special function records, named codes and name maps.
#include <cstring>

#include <gtest/gtest.h>

#include "core/channels/channel_descriptor.h"
#include "parsers/tagged/catalogue/code_part_names.h"
#include "parsers/tagged/catalogue/funzioni.h"
#include "parsers/tagged/converters/packet_fields.h"
#include "units/measured_object_names.h"

namespace {

// Pins the catalogue's names, keys and records to fixed values, so a changed table row shows up as
// a failed expectation. Function codes are written as numbers or put together from their bit
// fields: quantity in the low seven bits, object from bit 7, position from bit 15, finer parts
// above. The tests mostly ask the shared CFunzioni instance. The cursor test builds its own
// object, because First and Next keep their place inside it.
TEST(CatalogueNames, TableCounts) {
  const struct {
    CodePart part;
    size_t count;
  } parts[] = {{CodePart::Quantity, 51},      {CodePart::Object, 103},        {CodePart::Position, 28},
               {CodePart::PacketKind, 13},    {CodePart::GpsVariant, 9},      {CodePart::LapVariant, 4},
               {CodePart::MeasureVariant, 1}, {CodePart::OdometerVariant, 1}, {CodePart::TimingVariant, 6},
               {CodePart::InOut, 4},          {CodePart::LeftRight, 4},       {CodePart::FrontRear, 4},
               {CodePart::UpDown, 4}};
  for (const auto& p : parts) {
    const CodePartNameTable t = CodePartNames(p.part);
    EXPECT_EQ(t.count, p.count);
    // Ids run from 0 without gaps, so a record's row number is also its id.
    for (size_t i = 0; i < t.count; ++i) EXPECT_EQ(t.records[i].id, static_cast<int64_t>(i));
  }
  const struct {
    SpecialTable table;
    size_t count;
  } specials[] = {{SpecialTable::Base, 19},      {SpecialTable::Logger, 22}, {SpecialTable::Lap, 14},
                  {SpecialTable::SystemTime, 6}, {SpecialTable::Gps, 19},    {SpecialTable::Derived, 15}};
  for (const auto& s : specials) {
    EXPECT_EQ(SpecialFunctionCount(s.table), s.count);
    // The count leaves out the end record, so index s.count is still a valid row and must be that
    // end record.
    const SSpecialFunction& end = SpecialFunctionTable(s.table)[s.count];
    EXPECT_EQ(end.code, kSpecialEndCode);
    EXPECT_EQ(end.id, -1);
    EXPECT_EQ(end.factor, 1.0f);
  }
  // Counted by walking to the end code, so a row added without raising kNamedCodeCount fails here.
  size_t named = 0;
  while (NamedCodeTable()[named].code != kSpecialEndCode) ++named;
  EXPECT_EQ(named, kNamedCodeCount);
  EXPECT_EQ(named, 20u);
  // Each entry is an object, a position and the number of fields that pair's packet table holds.
  const struct {
    uint32_t object, position, count;
  } packets[] = {{1, 0, 13}, {1, 1, 7}, {1, 2, 13}, {1, 3, 9},  {3, 0, 9},  {3, 1, 5}, {3, 2, 9}, {3, 3, 4},
                 {3, 4, 3},  {3, 5, 2}, {3, 6, 6},  {3, 7, 4},  {3, 8, 3},  {4, 9, 5}, {5, 0, 3}, {6, 0, 3},
                 {7, 0, 4},  {8, 0, 3}, {9, 0, 2},  {10, 0, 2}, {11, 0, 2}, {12, 3, 8}};
  for (const auto& p : packets)
    EXPECT_EQ(PacketFieldCount(GetPacketFieldTable(p.object, p.position)), p.count);
  // A pair without a table gives null: position 4 lies past object 1's last table, and object 2
  // has none at position 0.
  EXPECT_EQ(GetPacketFieldTable(1, 4), nullptr);
  EXPECT_EQ(GetPacketFieldTable(3, 9), nullptr);
  EXPECT_EQ(GetPacketFieldTable(2, 0), nullptr);
  EXPECT_EQ(GetPacketFieldTable(13, 0), nullptr);
}

TEST(CatalogueNames, FreeFunctions) {
  EXPECT_EQ(FidQuantityName(17), u"Temperature");
  // The 51 quantities have ids 0 to 50, so 51 is the first id out of range. It gives an empty
  // name, as a negative id does.
  EXPECT_EQ(FidQuantityName(51), u"");
  EXPECT_EQ(FidQuantityName(-1), u"");
  EXPECT_EQ(FidObjectName(93), u"Tear");
  EXPECT_EQ(FidObjectName(102), u"Event Obj");
  EXPECT_EQ(FidObjectName(103), u"");
  EXPECT_EQ(FidPositionName(27), u"Pit Lane");
  EXPECT_EQ(FidPositionName(28), u"");
  EXPECT_EQ(FidPositionName(-5), u"");
  // The quantity and object names of both tables agree.
  for (int32_t q = 0; q <= 51; ++q) {
    // The loop goes one past the last id, where a null name has to match an empty string. Widening
    // byte by byte holds for ASCII names.
    const char* name = CodePartDisplayName(CodePart::Quantity, static_cast<uint32_t>(q));
    EXPECT_EQ(FidQuantityName(q), name ? std::u16string(name, name + std::strlen(name)) : u"") << q;
  }
  for (int32_t o = 0; o <= 103; ++o) {
    const char* name = CodePartDisplayName(CodePart::Object, static_cast<uint32_t>(o));
    EXPECT_EQ(FidObjectName(o), name ? std::u16string(name, name + std::strlen(name)) : u"") << o;
  }
}

TEST(CatalogueNames, FunctionAndCompactNames) {
  CFunzioni& f = CFunzioni::Instance();
  // 0x1091 is quantity 17 with object 33, yet the name is a fixed phrase and not "Temperature"
  // followed by an object name.
  EXPECT_EQ(f.GetFunctionName(0x1091, false), u"Water Temp");
  EXPECT_EQ(f.GetFunctionName(0x1712, false), u"Rolling Time");
  EXPECT_EQ(f.GetFunctionName(0x91, false), u"Exhaust Temp");
  EXPECT_EQ(f.GetFunctionName(0x48611, false), u"Gear Box Temp");
  // 0x911 is quantity 17 and object 18, and here the name is put together from the parts, quantity
  // first.
  EXPECT_EQ(f.GetFunctionName(0x911, false), u"Temperature Lambda");
  EXPECT_EQ(f.GetFunctionName(0x911, true), u"Temperature Lambda");
  // Bits 23-24 hold left/right and bits 25-26 front/rear. Both are 2 here, which gives Left and
  // Front, joined without a blank.
  EXPECT_EQ(f.GetFunctionName(0x911 | (1u << 24) | (1u << 26), false), u"Temperature Lambda LeftFront");
  EXPECT_EQ(f.GetFunctionName(0x11, true), u"Temperature");
  EXPECT_EQ(f.GetFunctionName(0x11, false), u"Temperature");
  // With bit 22 set, the bits from 23 up are a plain number, here 12, and no longer sides. Bits
  // 20-21 still give In.
  EXPECT_EQ(f.GetFunctionName(0x911 | (2u << 20) | (1u << 22) | (12u << 23), false),
            u"Temperature Lambda In 12");
  EXPECT_EQ(f.GetFunctionName(0x1A | (3u << 7) | (21u << 15), false), u"Packet GPS GPS");
  EXPECT_EQ(f.GetFunctionName(0x33, false), u" ");  // nothing to name: only the blank remains

  // The compact name of 0xF is the short name of its special record. Codes named from their parts
  // lose the blanks instead.
  EXPECT_EQ(f.GetCompactName(0xF), u"rpm");
  EXPECT_EQ(f.GetCompactName(0x911), u"TemperatureLambda");
  EXPECT_EQ(f.GetCompactName(0x911 | (1u << 22) | (12u << 23)), u"TemperatureLambda12");
  // The full text has 42 characters and is cut after 31, in the middle of "Center".
  const std::u16string longName = f.GetCompactName(0x11 | (56u << 7) | (2u << 20) | (3u << 23) | (3u << 25));
  EXPECT_EQ(longName.size(), 31u);
  EXPECT_EQ(longName, std::u16string(u"TemperaturePredict +- PrevTInCenterxCenter").substr(0, 31));
}

TEST(CatalogueNames, SpecialRecordsAndNamedCodes) {
  CFunzioni& f = CFunzioni::Instance();
  EXPECT_EQ(f.FindCodeByInternalName(u"RPM_MOTORE"), 0xFu);
  EXPECT_EQ(f.FindCodeByInternalName(u"WHEEL_DRIVE"), 0x4B1886u);
  // The search is case sensitive, and a miss gives code 0.
  EXPECT_EQ(f.FindCodeByInternalName(u"rpm_motore"), 0u);
  EXPECT_EQ(f.FindCodeByInternalName(u""), 0xE33B3u);
  // Index 19 is one past Base's last ordinary record: the search hands out the end record itself,
  // and Base comes first in kSpecialTableOrder.
  EXPECT_EQ(f.FindSpecialByInternalName(u""), &SpecialFunctionTable(SpecialTable::Base)[19]);
  EXPECT_EQ(f.FindSpecial(0x1712)->shortName, std::string("RolT"));
  EXPECT_EQ(f.FindSpecial(0x12345), nullptr);

  int32_t id = 0;
  float factor = 0;
  std::u16string unit;
  EXPECT_TRUE(f.GetSpecialInfo(0x10, id, factor, unit));
  EXPECT_EQ(id, 2);
  EXPECT_EQ(factor, 10.0f);
  EXPECT_EQ(unit, u"km/h");
  EXPECT_TRUE(f.GetSpecialInfo(0x1712, id, factor, unit));
  // An id of -1 is still a hit: the record exists but has no logger channel.
  EXPECT_EQ(id, -1);
  EXPECT_EQ(factor, 1.0f);
  EXPECT_EQ(unit, u"#");
  // The preset value shows that a failed lookup leaves id as it was.
  id = 77;
  EXPECT_FALSE(f.GetSpecialInfo(0x12345, id, factor, unit));
  EXPECT_EQ(id, 77);

  // 0xB8A07 and 0xA8A07 share quantity 7 and object 20. They differ in position, 23 against 21,
  // and the second has no ECU index.
  EXPECT_EQ(f.GetEcuGpsIndex(0xB8A07), 1u);
  EXPECT_EQ(f.GetEcuGpsIndex(0xB8008), 16u);
  EXPECT_EQ(f.GetEcuGpsIndex(0xA8A07), kNoIndex);
  EXPECT_EQ(f.GetEcuLapIndex(0xB898B), 2u);
  // 0x98B is 0xB898B with position 0 in place of 23.
  EXPECT_EQ(f.GetEcuLapIndex(0x98B), kNoIndex);

  std::vector<const SSpecialFunction*> list;
  // The list functions append, so one vector collects the five tables, 73 records in all, and ends
  // with the last Derived record.
  f.ListBaseSpecials(list);
  f.ListLapSpecials(list);
  f.ListSystemTimeSpecials(list);
  f.ListGpsSpecials(list);
  f.ListDerivedSpecials(list);
  EXPECT_EQ(list.size(), 19u + 14 + 6 + 19 + 15);
  EXPECT_EQ(list.back()->shortName, std::string("spdrpm"));
}

TEST(CatalogueNames, IterationsMoveTheirCursors) {
  CFunzioni f;
  // Next gives null until First has been called on the same object.
  EXPECT_EQ(f.NextSpecial(), nullptr);
  EXPECT_EQ(f.NextGpsSpecial(), nullptr);
  std::vector<std::string> names;
  // The GPS walk passes over part of its table: 9 of the 19 records come out.
  for (const SSpecialFunction* r = f.FirstGpsSpecial(); r; r = f.NextGpsSpecial())
    names.push_back(r->shortName);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Lat", "Lon", "Alt", "VerV", "Hd", "LOdo", "NSat", "LMLD", "VRcT"}));
  // A finished walk stays finished: further calls give null until First starts it again.
  EXPECT_EQ(f.NextGpsSpecial(), nullptr);
  EXPECT_EQ(f.NextGpsSpecial(), nullptr);
  size_t base = 0;
  for (const SSpecialFunction* r = f.FirstSpecial(); r; r = f.NextSpecial()) ++base;
  EXPECT_EQ(base, 19u);
  EXPECT_EQ(f.NextSpecial(), nullptr);
  EXPECT_EQ(f.FirstSpecial()->shortName, std::string("rpm"));
}

TEST(CatalogueNames, KeysAndNameMaps) {
  CFunzioni& f = CFunzioni::Instance();
  EXPECT_EQ(f.ObjectFromKey(u"FID_OBJ_SHOCK"), 83);
  EXPECT_EQ(f.FrontRearFromKey(u"FID_FRONTREAR_FRONT"), 2);
  EXPECT_EQ(f.PositionFromKey(u"FID_POS_WHEEL"), 14);
  // A display name is not a key. The miss gives 0, the same number as the id of the first row.
  EXPECT_EQ(f.QuantityFromKey(u"Temperature"), 0);
  EXPECT_EQ(f.QuantityFromKey(u"FID_PHI_ENERGIA"), 50);
  EXPECT_EQ(f.GetQuantityKey(17), u"FID_PHI_TEMPERATURE");
  EXPECT_EQ(f.GetQuantityKey(51), u"");
  EXPECT_EQ(f.GetObjectKey(102), u"FID_OBJ_EVENT");
  std::map<int32_t, std::u16string> quantities;
  f.GetQuantityNames(quantities);
  EXPECT_EQ(quantities.size(), 51u);
  EXPECT_EQ(quantities.at(46), u"Stiffness");

  CodePartKeys keys;
  f.GetCodePartKeys(keys);
  // Thirteen lists in a fixed order: the sixth timing key sits in list 6, and list 12 holds the
  // numbers 0 to 63 as text.
  const size_t sizes[] = {51, 103, 28, 13, 9, 4, 6, 2, 4, 4, 4, 4, 64};
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(keys[i].size(), sizes[i]) << i;
  EXPECT_EQ(keys[7], (std::vector<std::u16string>{u"Position", u"Number"}));
  EXPECT_EQ(keys[12][63], u"63");
  EXPECT_EQ(keys[6][5], u"FID_SPEC_MYLAPS_PERSONAL_CLASS");

  FunctionNameMap map;
  f.GetGpsPacketNames(map);
  std::vector<std::u16string> shorts;
  for (const auto& [code, names] : map) shorts.push_back(names.first);
  EXPECT_EQ(map.size(), 7u);
  EXPECT_EQ(map.at(690695), (std::pair<std::u16string, std::u16string>{u"Lat", u"Latitude"}));
  map.clear();
  // The name functions add to the map, so it is cleared between groups of calls.
  f.GetLapTimeNames(map);
  f.GetRefLapTimeNames(map);  // adds only what is new
  EXPECT_EQ(map.size(), 7u);
  EXPECT_EQ(map.at(0x2412).second, u"+- Ref Time");
  map.clear();
  f.GetGpsAccelNames(map);
  f.GetLuminosityNames(map);
  f.GetSafeIgnitionNames(map);
  f.GetTotalOdometerNames(map);
  f.GetTripOdometerNames(map);
  f.GetGpsTimeNames(map);
  f.GetGpsDateNames(map);
  f.GetGpsWeekNames(map);
  f.GetLapCounterNames(map);
  f.GetLapNames(map);
  // The size equals the sum of the single counts only while no two calls give the same code.
  EXPECT_EQ(map.size(), 2u + 1 + 1 + 2 + 2 + 4 + 3 + 2 + 2 + 1);
}

TEST(CatalogueNames, DescriptorListsOfPacketFields) {
  CFunzioni& f = CFunzioni::Instance();
  std::vector<SChannelDescriptor> list;
  // The return value is 51 in each of these calls, whatever was added, so the list size is checked
  // separately.
  EXPECT_EQ(f.ListBestLapDescriptors(list), 51u);
  ASSERT_EQ(list.size(), 2u);
  // 0x1312 and 0x130B share object 38. One is quantity 18, the other quantity 11.
  EXPECT_EQ(list[0].fp_code, 0x1312u);
  EXPECT_EQ(list[0].fmt, 12u);
  EXPECT_EQ(list[1].fp_code, 0x130Bu);
  EXPECT_EQ(list[1].fmt, 3u);
  EXPECT_STREQ(list[1].name, "");
  EXPECT_EQ(f.ListRollingTimeDescriptors(list), 51u);
  EXPECT_EQ(list.size(), 4u);  // the list is not cleared
  EXPECT_STREQ(list[2].short_name, "LRlT");
  EXPECT_STREQ(list[3].name, "Roll SessTime");
  list.clear();
  EXPECT_EQ(f.ListGpsPacketDescriptors(list), 51u);
  // Nine descriptors, as many as the packet table of object 3, position 0 has fields.
  EXPECT_EQ(list.size(), 9u);
  EXPECT_EQ(list[2].fmt, 42u);
  EXPECT_STREQ(list[2].name, "GPS PosAccuracy");
  list.clear();
  EXPECT_EQ(f.ListLapPacketDescriptors(list), 51u);
  EXPECT_EQ(list.size(), 9u);
  EXPECT_STREQ(list[0].short_name, "nRun");
}

}  // namespace
