/*
 * Builds a list of measured objects from constant rows on first use and answers lookups by
 * scanning it from the front. The list, its filtered copies and the fallback entry are
 * function-local statics, unchanged once built, so references to them last until static
 * destruction. Filling a view calls the catalogue accessor, which completes the catalogue first.
 * Graded matching widens from the exact code to the quantity, whereas FindMeasuredObject accepts
 * only equal codes and signals a miss with code 0.
 */
#include "units/measured_objects.h"

#include <cstring>
#include <utility>

#include "foundation/process/first_use_objects.h"
#include "foundation/text/encoding.h"
#include "units/measured_object_code.h"
#include "units/measured_object_data.h"
#include "units/measured_object_names.h"
#include "units/unit_groups.h"

SMeasuredObject::SMeasuredObject(uint32_t code, std::u16string familyName, std::u16string name, uint8_t flag1,
                                 uint8_t flag2, uint8_t flag3, uint8_t flag4, uint8_t flag5)
    : SMeasuredObject(code, std::move(familyName), std::move(name), flag1, flag2, flag3, flag4, flag5, u"") {}

// quantityName is derived from the code rather than passed in, so the two agree at construction:
// code 3 gives "Acceleration".
SMeasuredObject::SMeasuredObject(uint32_t code, std::u16string familyName, std::u16string name, uint8_t flag1,
                                 uint8_t flag2, uint8_t flag3, uint8_t flag4, uint8_t flag5,
                                 std::u16string unit)
    : code(code),
      quantityName(FidQuantityName(static_cast<int32_t>(FidQuantityOf(code)))),
      familyName(std::move(familyName)),
      name(std::move(name)),
      flag1(flag1),
      flag2(flag2),
      flag3(flag3),
      flag4(flag4),
      flag5(flag5),
      unit(std::move(unit)) {}

namespace {

struct Catalogue {
  MeasuredObjects entries;
  FirstUseObjectMark mark{FirstUseObject::MeasuredObjectCatalogue};
  Catalogue() {
    entries.reserve(MeasuredObjectRows.size());
    // The text pointers become std::u16string here, so a row must give an empty literal, not null,
    // for a text it lacks.
    for (const SMeasuredObjectRow& r : MeasuredObjectRows)
      entries.emplace_back(r.code, r.familyName, r.name, r.flags[0], r.flags[1], r.flags[2], r.flags[3],
                           r.flags[4], r.unit);
  }
};

MeasuredObjects View(uint8_t SMeasuredObject::*flag) {
  MeasuredObjects view;
  // Entries are copied, so an iterator or address from a view does not belong to the catalogue.
  for (const SMeasuredObject& e : MeasuredObjectCatalogue())
    if (e.*flag == 1) view.push_back(e);
  return view;
}

const SMeasuredObject& EmptyEntry() {
  static const SMeasuredObject empty;
  return empty;
}

}  // namespace

const MeasuredObjects& MeasuredObjectCatalogue() {
  static const Catalogue catalogue;
  return catalogue.entries;
}

const MeasuredObjects& MeasuredObjectsWithFlag1() {
  static const MeasuredObjects view = View(&SMeasuredObject::flag1);
  return view;
}

const MeasuredObjects& MeasuredObjectsWithFlag2() {
  static const MeasuredObjects view = View(&SMeasuredObject::flag2);
  return view;
}

const MeasuredObjects& MeasuredObjectsWithFlag3() {
  static const MeasuredObjects view = View(&SMeasuredObject::flag3);
  return view;
}

const MeasuredObjects& MeasuredObjectsWithFlag4() {
  static const MeasuredObjects view = View(&SMeasuredObject::flag4);
  return view;
}

// A position found in view 2 gives its own key at once. Otherwise the last entry of the same
// object, or failing that of the quantity, lends its key, so different codes can share one:
// quantity 3, object 99 gets the key of code 3, 128256032 - 3000000 = 125256032.
uint32_t MeasuredObjectSortKey(uint32_t code) {
  const uint32_t q = FidQuantityOf(code), o = FidObjectOf(code), p = FidPositionOf(code);
  const auto key = [](const SMeasuredObject& e) {
    return 128256032u - 1000000u * FidQuantityOf(e.code) - 1000u * FidObjectOf(e.code) -
           FidPositionOf(e.code);
  };
  const SMeasuredObject* lastOfObject = nullptr;
  const SMeasuredObject* last = nullptr;
  for (const SMeasuredObject& e : MeasuredObjectsWithFlag2()) {
    if (FidQuantityOf(e.code) != q) continue;
    if (FidObjectOf(e.code) == o) {
      if (FidPositionOf(e.code) == p) return key(e);
      lastOfObject = &e;
    }
    last = &e;
  }
  if (lastOfObject) return key(*lastOfObject);
  if (last) return key(*last);
  return 0xFFFFFFFFu;
}

// Each step needs its own pass: in a combined one, an earlier entry with the same position would
// beat a later exact code. The returned iterator points into the given sequence, which must
// outlive it unchanged.
SMeasuredObjectMatch MatchMeasuredObject(uint32_t code, const MeasuredObjects& sequence) {
  const uint32_t q = FidQuantityOf(code), o = FidObjectOf(code), p = FidPositionOf(code);
  const auto first = [&](auto&& fits) {
    for (auto it = sequence.begin(); it != sequence.end(); ++it)
      if (fits(*it)) return it;
    return sequence.end();
  };
  auto it = first([&](const SMeasuredObject& e) { return e.code == code; });
  if (it != sequence.end()) return {it, u""};
  it = first([&](const SMeasuredObject& e) {
    return FidQuantityOf(e.code) == q && FidObjectOf(e.code) == o && FidPositionOf(e.code) == p;
  });
  if (it != sequence.end()) return {it, u"MINOR WARN: DETAILS NOK"};
  // 101534 is quantity 30, object 25, position 3; it lands here on the first position 0 entry,
  // "Inner AFR", whatever details that entry carries.
  it = first([&](const SMeasuredObject& e) {
    return FidQuantityOf(e.code) == q && FidObjectOf(e.code) == o && FidPositionOf(e.code) == 0;
  });
  if (it != sequence.end()) return {it, u"MAJOR WARN: POS AND/OR DETAILS NOK"};
  it = first([&](const SMeasuredObject& e) {
    return FidQuantityOf(e.code) == q && FidObjectOf(e.code) == 0 && FidPositionOf(e.code) == 0;
  });
  // The gear quantity's generic entry gets an empty grade, so an empty grade alone does not prove
  // an exact code.
  if (it != sequence.end())
    return {it, q == FID_PHI_GEAR ? std::u16string()
                                  : std::u16string(u"ERROR: OBJ AND/OR POS AND/OR DETAILS NOK")};
  return {sequence.end(), u"CRITICAL: NO MATCH"};
}

SMeasuredObjectName MatchMeasuredObjectName(uint32_t code) {
  const MeasuredObjects& catalogue = MeasuredObjectCatalogue();
  SMeasuredObjectMatch match = MatchMeasuredObject(code, catalogue);
  return {match.entry == catalogue.end() ? std::u16string() : match.entry->name, std::move(match.grade)};
}

std::u16string MeasuredObjectDefaultUnit(uint32_t code) {
  const SMeasuredObject& entry = FindMeasuredObject(code);
  if (entry.code != 0 && !entry.unit.empty()) return entry.unit;
  // Only an equal code counts here, with no graded fallback, and the scan stops at the first row
  // that has the end row's quantity.
  for (const SFunctionCodeRow& row : FunctionCodeTable) {
    if (FidQuantityOf(row.code) == FidQuantityOf(kFunctionCodeEndRow)) break;
    if (row.code == code && row.unitCount > 0) {
      const char* symbol = row.units[0].Symbol;
      // strnlen bounds the copy in case a symbol fills its array without a terminator.
      return Utf8ToWStr(std::string(symbol, strnlen(symbol, sizeof row.units[0].Symbol)));
    }
  }
  return u"";
}

// An unlisted code takes the flag of whichever entry the graded match settles on.
uint8_t MeasuredObjectFlag5(uint32_t code) {
  const MeasuredObjects& catalogue = MeasuredObjectCatalogue();
  const SMeasuredObjectMatch match = MatchMeasuredObject(code, catalogue);
  return match.entry == catalogue.end() ? 0 : match.entry->flag5;
}

const SMeasuredObject& FindMeasuredObject(uint32_t code) {
  for (const SMeasuredObject& e : MeasuredObjectCatalogue())
    if (e.code == code) return e;
  return EmptyEntry();
}

uint32_t FindMeasuredObjectByName(const std::u16string& name) {
  for (const SMeasuredObject& e : MeasuredObjectCatalogue())
    if (e.name == name) return e.code;
  return 0;
}
