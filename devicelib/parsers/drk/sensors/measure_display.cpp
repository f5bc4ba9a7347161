/*
 * Works out a measure's display texts on one object and copies them to its twins, the registered
 * objects with the same owner and measure index. Construction and destruction keep the shared
 * registry in step with the living objects, and both update methods walk it after setting their
 * own fields.
 */
#include "parsers/drk/sensors/measure_display.h"

#include <algorithm>
#include <vector>

#include "foundation/text/encoding.h"
#include "parsers/drk/sensors/sensori.h"

namespace {

// A local static is built on first use, so even an entry constructed during static initialisation
// finds the registry ready.
std::vector<CMeasureDisplayEntry*>& Registry() {
  static std::vector<CMeasureDisplayEntry*> registry;
  return registry;
}

template <typename Copy>
void ForEachTwin(const CMeasureDisplayEntry* self, Copy copy) {
  for (CMeasureDisplayEntry* other : Registry()) {
    // Owners are compared by address, not by content.
    if (other != self && other->DisplayOwner() == self->DisplayOwner() &&
        other->DisplayMeasureIndex() == self->DisplayMeasureIndex())
      copy(*other);
  }
}

// For example, 2 decimals give "%.2f".
std::u16string DecimalsFormat(int32_t decimals) {
  return u"%." + Utf8ToWStr(std::to_string(decimals)) + u"f";
}

}  // namespace

CMeasureDisplayEntry::CMeasureDisplayEntry(const void* owner, int32_t measureIndex)
    : owner_(owner), measureIndex_(measureIndex) {
  Registry().push_back(this);
}

CMeasureDisplayEntry::~CMeasureDisplayEntry() {
  auto& registry = Registry();
  registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
}

void CMeasureDisplayEntry::UpdateFormat(const CSensori& sensors, const SMeasureDisplaySource& source) {
  // The flags take precedence over stored decimals, and stored decimals over those derived from
  // the unit field and sensor code.
  if (source.bitListFlag != 0 || source.wholeNumberFlag != 0) {
    format_ = u"%.0f";
    decimals_ = 0;
  } else if (source.storedDecimalsValid > 0) {
    decimals_ = source.storedDecimals;
    format_ = DecimalsFormat(decimals_);
  } else {
    format_ = sensors.MeasureDisplayFormat(source.unitField, source.sensorCode);
    decimals_ = sensors.MeasureDecimals(source.unitField, source.sensorCode);
  }
  ForEachTwin(this, [this](CMeasureDisplayEntry& other) {
    other.format_ = format_;
    other.decimals_ = decimals_;
  });
}

void CMeasureDisplayEntry::UpdateUnitText(const CSensori& sensors, const SMeasureDisplaySource& source) {
  unitText_ = sensors.GetUnitText(Utf8ToWStr(std::string(source.name)), source.unitField, source.sensorCode);
  ForEachTwin(this, [this](CMeasureDisplayEntry& other) { other.unitText_ = unitText_; });
}

size_t CMeasureDisplayEntry::RegisteredCount() {
  return Registry().size();
}

bool CMeasureDisplayEntry::IsRegistered(const CMeasureDisplayEntry* entry) {
  const auto& registry = Registry();
  return std::find(registry.begin(), registry.end(), entry) != registry.end();
}
