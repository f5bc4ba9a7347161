// The catalogue's vocabulary: names and keys of codes and their parts, the special function
// records and the name maps of packet fields.
#include <cstdio>
#include <cstring>

#include "core/channels/channel_descriptor.h"
#include "parsers/tagged/catalogue/code_part_names.h"
#include "parsers/tagged/catalogue/funzioni.h"
#include "parsers/tagged/converters/packet_fields.h"
#include "units/measured_object_code.h"
#include "units/unit_catalogue.h"

namespace {

// Copies bytes one for one, so a byte from 0x80 up becomes the code point of the same number. The
// cast keeps such bytes from being sign-extended where char is signed. A null text gives an empty
// string.
std::u16string Widen(const char* text) {
  std::u16string out;
  if (text)
    for (; *text; ++text) out.push_back(static_cast<unsigned char>(*text));
  return out;
}

const char* NameOrEmpty(CodePart part, uint64_t n) {
  const char* name = CodePartDisplayName(part, n);
  return name ? name : "";
}

// Walks the tables in kSpecialTableOrder and returns the first record the predicate accepts, so
// for a code or name held by several tables that order decides which record is seen. arg carries
// the value to compare with.
const SSpecialFunction* FindSpecialWhere(bool (*match)(const SSpecialFunction&, const void*),
                                         const void* arg) {
  for (SpecialTable table : kSpecialTableOrder) {
    const SSpecialFunction* records = SpecialFunctionTable(table);
    for (size_t i = 0;; ++i) {
      // The match is tested before the end check, so a search for kSpecialEndCode returns the
      // first table's end record, not null.
      if (match(records[i], arg)) return &records[i];
      if (records[i].code == kSpecialEndCode) break;
    }
  }
  return nullptr;
}

const SNamedCode* FindNamedCode(uint32_t code) {
  for (const SNamedCode* n = NamedCodeTable(); n->code != kSpecialEndCode; ++n)
    if (n->code == code) return n;
  return nullptr;
}

struct Details {
  uint32_t inOut, numbered, number, leftRight, frontRear, upDown;
};

// The number and the three side fields are two readings of the same bits 23-28, and bit 22 tells
// which one holds. 0x2C00000 has bit 22 set and means number 5; 0x2800000 has it clear and means
// leftRight 1, frontRear 1. Both readings are filled in, so callers must test numbered first.
Details CodeDetails(uint32_t code) {
  return {(code >> 20) & 3, (code >> 22) & 1, (code >> 23) & 0x3F,
          (code >> 23) & 3, (code >> 25) & 3, (code >> 27) & 3};
}

// Reads up to the entry with quantity 51, which ends a packet table. Fields without a long name
// are left out, and emplace keeps an entry the map already has for the code.
void AppendTableNames(const SPacketField* table, FunctionNameMap& map) {
  for (; FidQuantityOf(table->code) != 51; ++table)
    if (table->longName && *table->longName)
      map.emplace(static_cast<int32_t>(table->code),
                  std::make_pair(Widen(table->shortName), Widen(table->longName)));
}

// Appends one descriptor per field, in table order. The return value is the quantity of the entry
// that stopped the loop, so it is 51 whatever the table's length.
uint32_t AppendDescriptors(const SPacketField* table, std::vector<SChannelDescriptor>& list) {
  for (; FidQuantityOf(table->code) != 51; ++table) {
    SChannelDescriptor d;
    // Zeroing first gives the members not set below the value 0. It also ends the names: strncpy
    // copies at most size - 1 characters, so the last byte stays the terminator of a name that was
    // cut.
    std::memset(&d, 0, sizeof d);
    d.fp_code = table->code;
    d.fmt = static_cast<uint32_t>(table->dataType);
    if (table->shortName) std::strncpy(d.short_name, table->shortName, sizeof d.short_name - 1);
    if (table->longName) std::strncpy(d.name, table->longName, sizeof d.name - 1);
    list.push_back(d);
  }
  return FidQuantityOf(table->code);
}

void AppendRecords(SpecialTable table, std::vector<const SSpecialFunction*>& list) {
  const SSpecialFunction* records = SpecialFunctionTable(table);
  for (size_t i = 0; records[i].code != kSpecialEndCode; ++i) list.push_back(&records[i]);
}

// Accepts ids whose second byte is 0xB0 or 0xE0, less the low bytes 7-11 and 17-19. 0xE005
// (Heading) and 0xB00F (Video Rec Time) pass; 0xE009 (Master Clock), 0xF000 (Lap Time) and -1,
// whose second byte is 0xFF, do not.
bool IsGpsSpecial(const SSpecialFunction& r) {
  const uint32_t id = static_cast<uint32_t>(r.id);
  const uint32_t low = id & 0xFF;
  return ((id & 0xFF00) == 0xB000 || (id & 0xFF00) == 0xE000) && !(low >= 7 && low <= 11) &&
         !(low >= 17 && low <= 19);
}

// Compares whole keys, case included, and returns the id of the first equal one. An unknown key
// gives 0, the same result as a record whose id is 0.
int32_t IdFromKey(CodePart part, const std::u16string& key) {
  const std::string narrow = NarrowUnitText(key);
  const CodePartNameTable t = CodePartNames(part);
  for (size_t i = 0; i < t.count; ++i)
    if (narrow == t.records[i].key) return static_cast<int32_t>(t.records[i].id);
  return 0;
}

void Add(FunctionNameMap& map, int32_t code, const char* shortName, const char* longName) {
  map.emplace(code, std::make_pair(Widen(shortName), Widen(longName)));
}

}  // namespace

// Ready-made names come first, specials before named codes; a name is built from the code's parts
// when neither has it. 0x3070010 is thus found as Speed Wheel RL, not put together. With
// nameEmptyParts, the names of zero-valued parts are added too.
std::u16string CFunzioni::GetFunctionName(uint32_t code, bool nameEmptyParts) {
  if (const SSpecialFunction* special = FindSpecial(code)) return Widen(special->longName);
  if (const SNamedCode* named = FindNamedCode(code)) return Widen(named->displayName);

  std::string text;
  auto part = [&](const char* name) {
    text += name;
    text += ' ';
  };
  const uint32_t quantity = FidQuantityOf(code), object = FidObjectOf(code), position = FidPositionOf(code);
  const Details d = CodeDetails(code);
  if (quantity < 51) part(NameOrEmpty(CodePart::Quantity, quantity));
  // For quantity 26 the object field is a packet kind and the position gets a name. In the other
  // branch the position is left out, so codes that differ in nothing else get the same built name.
  if (quantity == 26) {
    if (object < 13) part(NameOrEmpty(CodePart::PacketKind, object));
    if ((position >= 1 && position <= 27) || (position == 0 && nameEmptyParts))
      part(NameOrEmpty(CodePart::Position, position));
  } else if ((object >= 1 && object <= 102) || (object == 0 && nameEmptyParts)) {
    part(NameOrEmpty(CodePart::Object, object));
  }
  if (d.inOut != 0 || nameEmptyParts) part(NameOrEmpty(CodePart::InOut, d.inOut));
  if (d.numbered) {
    text += std::to_string(d.number);
    text += ' ';
  } else {
    if (d.leftRight != 0 || nameEmptyParts) text += NameOrEmpty(CodePart::LeftRight, d.leftRight);
    if (d.frontRear != 0 || nameEmptyParts) text += NameOrEmpty(CodePart::FrontRear, d.frontRear);
    if (d.upDown != 0 || nameEmptyParts) text += NameOrEmpty(CodePart::UpDown, d.upDown);
    text += ' ';
  }
  // A part adds its blank even when its name is empty, so several trailing blanks may have to go.
  const size_t last = text.find_last_not_of(' ');
  if (last != std::string::npos) text.erase(last + 1);
  return Widen(text.c_str());
}

// Unlike GetFunctionName, this does not consult the named codes, names zero-valued parts too and
// puts no blanks between parts. The buffer holds 31 characters and the terminator, and snprintf
// cuts what is longer.
std::u16string CFunzioni::GetCompactName(uint32_t code) {
  char buffer[32] = {};
  if (const SSpecialFunction* special = FindSpecial(code)) {
    std::snprintf(buffer, sizeof buffer, "%s", special->shortName);
    return Widen(buffer);
  }
  std::string text;
  const uint32_t quantity = FidQuantityOf(code), object = FidObjectOf(code), position = FidPositionOf(code);
  const Details d = CodeDetails(code);
  text += NameOrEmpty(CodePart::Quantity, quantity);
  if (quantity == 26) {
    text += NameOrEmpty(CodePart::PacketKind, object);
    text += NameOrEmpty(CodePart::Position, position);
  } else {
    text += NameOrEmpty(CodePart::Object, object);
  }
  text += NameOrEmpty(CodePart::InOut, d.inOut);
  if (d.numbered) {
    text += std::to_string(d.number);
  } else {
    text += NameOrEmpty(CodePart::LeftRight, d.leftRight);
    text += NameOrEmpty(CodePart::FrontRear, d.frontRear);
    text += NameOrEmpty(CodePart::UpDown, d.upDown);
  }
  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
  return Widen(buffer);
}

const SSpecialFunction* CFunzioni::FindSpecial(uint32_t code) {
  return FindSpecialWhere(
      [](const SSpecialFunction& r, const void* c) { return r.code == *static_cast<const uint32_t*>(c); },
      &code);
}

const SSpecialFunction* CFunzioni::FindSpecialByInternalName(const std::u16string& name) {
  const std::string narrow = NarrowUnitText(name);
  return FindSpecialWhere([](const SSpecialFunction& r,
                             const void* n) { return *static_cast<const std::string*>(n) == r.internalName; },
                          &narrow);
}

// Returns 0 for an unknown name. An internal name can belong to several codes: LAP_TIME stands
// beside 0x992, 0x2112, 0x28992 and 0xB8992, and 0x992 comes first in both tables that hold it, so
// the others are not found by name.
uint32_t CFunzioni::FindCodeByInternalName(const std::u16string& name) {
  if (const SSpecialFunction* special = FindSpecialByInternalName(name)) return special->code;
  const std::string narrow = NarrowUnitText(name);
  for (const SNamedCode* n = NamedCodeTable(); n->code != kSpecialEndCode; ++n)
    if (narrow == n->internalName) return n->code;
  return 0;
}

// Leaves the outputs untouched when it returns false. On success factor is written only if the
// record's is above 0, and unit only if the record's text is not empty, so the caller must set
// defaults for both beforehand.
bool CFunzioni::GetSpecialInfo(uint32_t code, int32_t& id, float& factor, std::u16string& unit) {
  const SSpecialFunction* special = FindSpecial(code);
  if (!special) return false;
  id = special->id;
  if (special->factor > 0) factor = special->factor;
  if (*special->unit) unit = Widen(special->unit);
  return true;
}

// Starts a walk over the base table. The place is kept in a member, so NextSpecial must be called
// on the same object, and two walks on one object disturb each other.
const SSpecialFunction* CFunzioni::FirstSpecial() {
  specialCursor_ = 0;
  const SSpecialFunction* records = SpecialFunctionTable(SpecialTable::Base);
  return records[0].code == kSpecialEndCode ? nullptr : &records[0];
}

// After the last record the cursor rests on the end record, so further calls keep returning null
// instead of running off the table. A cursor of kNoIndex gives null as well.
const SSpecialFunction* CFunzioni::NextSpecial() {
  if (specialCursor_ == kNoIndex) return nullptr;
  const SSpecialFunction* records = SpecialFunctionTable(SpecialTable::Base);
  if (records[specialCursor_].code == kSpecialEndCode) return nullptr;
  ++specialCursor_;
  return records[specialCursor_].code == kSpecialEndCode ? nullptr : &records[specialCursor_];
}

// Has its own cursor, so this walk over the logger table can run beside one over the base table.
// Records that IsGpsSpecial refuses are stepped over.
const SSpecialFunction* CFunzioni::FirstGpsSpecial() {
  gpsCursor_ = 0;
  const SSpecialFunction* records = SpecialFunctionTable(SpecialTable::Logger);
  for (;; ++gpsCursor_) {
    if (records[gpsCursor_].code == kSpecialEndCode) return nullptr;
    if (IsGpsSpecial(records[gpsCursor_])) return &records[gpsCursor_];
  }
}

const SSpecialFunction* CFunzioni::NextGpsSpecial() {
  if (gpsCursor_ == kNoIndex) return nullptr;
  const SSpecialFunction* records = SpecialFunctionTable(SpecialTable::Logger);
  if (records[gpsCursor_].code == kSpecialEndCode) return nullptr;
  for (;;) {
    ++gpsCursor_;
    if (records[gpsCursor_].code == kSpecialEndCode) return nullptr;
    if (IsGpsSpecial(records[gpsCursor_])) return &records[gpsCursor_];
  }
}

uint32_t CFunzioni::ListGpsPacketDescriptors(std::vector<SChannelDescriptor>& list) {
  return AppendDescriptors(GetPacketFieldTable(3, 0), list);
}

uint32_t CFunzioni::ListLapPacketDescriptors(std::vector<SChannelDescriptor>& list) {
  return AppendDescriptors(GetPacketFieldTable(1, 3), list);
}

uint32_t CFunzioni::ListRollingTimeDescriptors(std::vector<SChannelDescriptor>& list) {
  return AppendDescriptors(GetPacketFieldTable(11, 0), list);
}

uint32_t CFunzioni::ListBestLapDescriptors(std::vector<SChannelDescriptor>& list) {
  return AppendDescriptors(GetPacketFieldTable(10, 0), list);
}

// The index is the low byte of the id the GPS table gives the code: 0xB950B has 0xE009 and gives
// 9, 0xB940B has 0xE00F and gives 15. 0xB8008 is not in that table; its 16 is the low byte of
// 0xE010, the logger table's id for 0x98008.
uint32_t CFunzioni::GetEcuGpsIndex(uint32_t code) {
  switch (code) {
    case 0xB8A07:
      return 1;
    case 0xB8A87:
      return 2;
    case 0xB8107:
      return 3;
    case 0xB950B:
      return 9;
    case 0xB940B:
      return 15;
    case 0xB8008:
      return 16;
    default:
      return kNoIndex;
  }
}

// Follows the ids of the lap table in the same way: 0xF000 gives 0 and 0xF002 gives 2. As 0 is a
// real index, a miss must be told by kNoIndex.
uint32_t CFunzioni::GetEcuLapIndex(uint32_t code) {
  switch (code) {
    case 0xB8992:
      return 0;
    case 0xB898B:
      return 2;
    default:
      return kNoIndex;
  }
}

void CFunzioni::ListBaseSpecials(std::vector<const SSpecialFunction*>& list) {
  AppendRecords(SpecialTable::Base, list);
}
void CFunzioni::ListLapSpecials(std::vector<const SSpecialFunction*>& list) {
  AppendRecords(SpecialTable::Lap, list);
}
void CFunzioni::ListSystemTimeSpecials(std::vector<const SSpecialFunction*>& list) {
  AppendRecords(SpecialTable::SystemTime, list);
}
void CFunzioni::ListGpsSpecials(std::vector<const SSpecialFunction*>& list) {
  AppendRecords(SpecialTable::Gps, list);
}
void CFunzioni::ListDerivedSpecials(std::vector<const SSpecialFunction*>& list) {
  AppendRecords(SpecialTable::Derived, list);
}

void CFunzioni::GetGpsPacketNames(FunctionNameMap& map) {
  AppendTableNames(GetPacketFieldTable(3, 0), map);
}
void CFunzioni::GetGpsAccelNames(FunctionNameMap& map) {
  AppendTableNames(GpsAccelerationFieldTable(), map);
}
void CFunzioni::GetGpsTimeNames(FunctionNameMap& map) {
  AppendTableNames(GetPacketFieldTable(3, 7), map);
}
void CFunzioni::GetGpsDateNames(FunctionNameMap& map) {
  AppendTableNames(GetPacketFieldTable(3, 8), map);
}
void CFunzioni::GetGpsWeekNames(FunctionNameMap& map) {
  AppendTableNames(GetPacketFieldTable(3, 5), map);
}
void CFunzioni::GetTotalOdometerNames(FunctionNameMap& map) {
  AppendTableNames(GetPacketFieldTable(5, 0), map);
}
void CFunzioni::GetTripOdometerNames(FunctionNameMap& map) {
  AppendTableNames(GetPacketFieldTable(6, 0), map);
}
void CFunzioni::GetLuminosityNames(FunctionNameMap& map) {
  AppendTableNames(LuminosityFieldTable(), map);
}
void CFunzioni::GetSafeIgnitionNames(FunctionNameMap& map) {
  AppendTableNames(SafeIgnitionFieldTable(), map);
}

namespace {

// The lap time names; the fifth entry is the difference to the best or to the reference time.
void AddLapTimeNames(FunctionNameMap& map, int32_t differenceCode, const char* differenceName) {
  // Five of the six codes are common to both callers. If both fill the same map, these five stay
  // as first written and the two difference codes, 0x1B92 and 0x2412, stand side by side.
  Add(map, 0x992, "LapT", "Lap Time");
  Add(map, 0x1712, "RunT", "Rolling Time");
  Add(map, 0x2192, "RlST", "Rolling Sess Time");
  Add(map, 0x1392, "PreT", "Predictive Time");
  Add(map, differenceCode, "PT+-", differenceName);
  Add(map, 0x1312, "best", "Best Time");
}

}  // namespace

void CFunzioni::GetLapTimeNames(FunctionNameMap& map) {
  AddLapTimeNames(map, 0x1B92, "+- Test Best Time");
}
void CFunzioni::GetRefLapTimeNames(FunctionNameMap& map) {
  AddLapTimeNames(map, 0x2412, "+- Ref Time");
}

void CFunzioni::GetLapCounterNames(FunctionNameMap& map) {
  Add(map, 0x130B, "BLAP", "Best Lap Num");
  Add(map, 0x170B, "RLAP", "Rolling Lap Num");
}

void CFunzioni::GetLapNames(FunctionNameMap& map) {
  Add(map, 0x98B, "LAP", "LAP");
}
void CFunzioni::GetLapNumberNames(FunctionNameMap& map) {
  Add(map, 0x98B, "LAP", "LAP");
}

std::u16string CFunzioni::GetQuantityKey(uint32_t quantity) {
  return Widen(CodePartKey(CodePart::Quantity, quantity));
}
std::u16string CFunzioni::GetObjectKey(uint32_t object) {
  return Widen(CodePartKey(CodePart::Object, object));
}

void CFunzioni::GetQuantityNames(std::map<int32_t, std::u16string>& map) {
  const CodePartNameTable t = CodePartNames(CodePart::Quantity);
  for (size_t i = 0; i < t.count; ++i)
    map.emplace(static_cast<int32_t>(t.records[i].id), Widen(t.records[i].displayName));
}

int32_t CFunzioni::QuantityFromKey(const std::u16string& key) {
  return IdFromKey(CodePart::Quantity, key);
}
int32_t CFunzioni::ObjectFromKey(const std::u16string& key) {
  return IdFromKey(CodePart::Object, key);
}
int32_t CFunzioni::PositionFromKey(const std::u16string& key) {
  return IdFromKey(CodePart::Position, key);
}
int32_t CFunzioni::FrontRearFromKey(const std::u16string& key) {
  return IdFromKey(CodePart::FrontRear, key);
}

// The lists made by fill are resized and overwritten, while slots 7 and 12 are appended to, so
// those two hold just their own entries only if they arrive empty.
void CFunzioni::GetCodePartKeys(CodePartKeys& keys) {
  auto fill = [](std::vector<std::u16string>& v, CodePart part) {
    const CodePartNameTable t = CodePartNames(part);
    v.resize(t.count);
    for (size_t i = 0; i < t.count; ++i) v[i] = Widen(t.records[i].key);
  };
  fill(keys[0], CodePart::Quantity);
  fill(keys[1], CodePart::Object);
  fill(keys[2], CodePart::Position);
  fill(keys[3], CodePart::PacketKind);
  fill(keys[4], CodePart::GpsVariant);
  fill(keys[5], CodePart::LapVariant);
  fill(keys[6], CodePart::TimingVariant);
  keys[7].push_back(u"Position");
  keys[7].push_back(u"Number");
  fill(keys[8], CodePart::InOut);
  fill(keys[9], CodePart::LeftRight);
  fill(keys[10], CodePart::FrontRear);
  fill(keys[11], CodePart::UpDown);
  // 0 to 63 is the range of the six-bit number that CodeDetails reads.
  for (int n = 0; n < 64; ++n) keys[12].push_back(Widen(std::to_string(n).c_str()));
}
