// Math measures: appended, replaced by name, or dropped. Every change builds its new tables
// first and commits them only when all could be had, so no pointer ever points into a block
// that is gone.
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/rate_table.h"

namespace {

// Only ASCII letters are folded, so bytes from 0x80 up must match exactly. Two NULs at the same
// place end the comparison with true and whatever lies behind them is ignored; a name that fills
// all size bytes needs no NUL.
bool SameIgnoringCase(const char* a, const char* b, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    const unsigned char lx = x >= 'A' && x <= 'Z' ? x + 32 : x;
    const unsigned char ly = y >= 'A' && y <= 'Z' ? y + 32 : y;
    if (lx != ly) return false;
    if (x == 0) return true;
  }
  return true;
}

// The whole field is zeroed first, so no rest of a longer old text stays behind the new one. A
// text of size bytes or more is cut and then has no NUL, so readers must bound the length by the
// field size.
void CopyField(uint8_t* to, const char* from, size_t size) {
  std::memset(to, 0, size);
  std::memcpy(to, from, strnlen(from, size));
}

}  // namespace

// Returns -1 for a definition that is not enabled, with index and created untouched, and 0 in
// every other case, even when nothing could be added. The caller has to look at created to learn
// whether the definition took effect.
int CDRK::ApplyMathDefinition(const DrkMathDefinition& definition, int32_t& index, bool& created) {
  if (definition.enabled != 1) return -1;
  index = -1;
  created = false;
  // The search starts after the stored measures, so a recorded channel of the same name neither
  // blocks the definition nor gets replaced by it.
  for (int32_t i = std::max(StoredCount(), 0); i < MeasureCount(); ++i) {
    if (!SameIgnoringCase(reinterpret_cast<const char*>(Measure(i)), definition.name,
                          drk::measure::kNameSize))
      continue;
    // A taken name without leave to replace changes nothing: index stays -1 and created stays
    // false.
    if (definition.replace != 1) return 0;
    if (!ReplaceMathMeasure(definition, i)) return 0;
    index = MeasureCount() - 1;
    created = true;
    return 0;
  }
  if (!AddMathMeasure(definition, false, 0)) return 0;
  index = MeasureCount() - 1;
  created = true;
  return 0;
}

// Writes what an added and a replaced measure have in common; rate, sample count, scale and the
// info entry are left to the callers. Record i must already exist in both tables, so
// AddMathMeasure calls this after its commit.
void CDRK::FillFromDefinition(int32_t i, const DrkMathDefinition& definition) {
  uint8_t* m = Measure(i);
  CopyField(m + drk::measure::kName, definition.name, drk::measure::kNameSize);
  CopyField(m + drk::measure::kUnit, definition.unit, drk::measure::kUnitSize);
  drk::Store<int16_t>(m, drk::measure::kFilterFlags, definition.filterFlags);
  drk::Store<int16_t>(m, drk::measure::kKind, definition.kind);
  drk::Store<uint32_t>(m, drk::measure::kWordA, definition.wordA);
  drk::Store<uint32_t>(m, drk::measure::kWordB, definition.wordB);
  CopyField(m + drk::measure::kFormula, definition.formula, drk::measure::kTextSize);
  CopyField(m + drk::measure::kSecondText, definition.secondText, drk::measure::kTextSize);
  drk::Store<int32_t>(m, drk::measure::kWord652, definition.word652);
  uint8_t* sensor = Sensor(i);
  sensor[drk::sensor::kOwnFormat] = 1;
  sensor[drk::sensor::kByte113] = definition.sensorByte113;
  // With both codes zero, a replaced measure keeps the letter codes it had. The session flag is
  // raised only from 0, so another value already there survives.
  if (definition.letterCode[0] != 0 || definition.letterCode[1] != 0) {
    drk::Store<int32_t>(sensor, drk::sensor::kLetterCode, definition.letterCode[0]);
    drk::Store<int32_t>(sensor, drk::sensor::kLetterCode2, definition.letterCode[1]);
    if (drk::Load<int16_t>(session_.data(), drk::session::kLetterCodeFlag) == 0) {
      drk::Store<int16_t>(session_.data(), drk::session::kLetterCodeFlag, 1);
    }
  }
}

bool CDRK::AddMathMeasure(const DrkMathDefinition& definition, bool builtIn, int16_t mathKind) {
  if (HeaderValue<uint32_t>(drk::header::kFloatSize) == 0 ||
      HeaderValue<uint32_t>(drk::header::kRawSize) == 0)
    return false;
  const int32_t measures = std::max(MeasureCount(), 0);
  // The header keeps the measure count as a signed 16-bit number, so 32767 is the largest that
  // fits. The size checks protect the copies below, which read that many records from each table.
  if (measures >= 32767 || measures_.size() < static_cast<size_t>(measures) * drk::kMeasureSize ||
      sensors_.size() < static_cast<size_t>(measures) * drk::kSensorSize ||
      infos_.size() < static_cast<size_t>(measures)) {
    return false;
  }
  const DrkRate rate = DrkRateOf(definition.rateCode);
  const uint32_t count = MathSampleCount(rate.hz);
  const uint64_t floatsNow = floats_.size();
  // The counts are in floats of four bytes. The sum is 64-bit, so it does not wrap before it is
  // compared.
  if ((floatsNow + count) * 4 > LargestFloatBlock()) return false;
  std::vector<uint8_t> measuresNew;
  std::vector<uint8_t> sensorsNew;
  std::vector<DrkMeasureInfo> infosNew;
  DrkSampleBlock<float> floatsNew;
  try {
    // Room for the extra record is reserved first, so the resize after the copy need not move the
    // records again.
    measuresNew.reserve((static_cast<size_t>(measures) + 1) * drk::kMeasureSize);
    measuresNew.assign(measures_.begin(),
                       measures_.begin() + static_cast<ptrdiff_t>(measures * drk::kMeasureSize));
    measuresNew.resize((static_cast<size_t>(measures) + 1) * drk::kMeasureSize, 0);
    sensorsNew.assign(sensors_.begin(),
                      sensors_.begin() + static_cast<ptrdiff_t>(measures * drk::kSensorSize));
    sensorsNew.resize((static_cast<size_t>(measures) + 1) * drk::kSensorSize, 0);
    infosNew.assign(infos_.begin(), infos_.begin() + measures);
    infosNew.push_back(DrkMeasureInfo{});
    floatsNew = DrkSampleBlock<float>(static_cast<size_t>(floatsNow + count), true);
    // Old samples keep their places at the front of the larger block, so the stored measures need
    // no new decoding after an add.
    std::copy(floats_.begin(), floats_.end(), floatsNew.begin());
    floatPointers_.reserve(static_cast<size_t>(measures) + 1);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  // Everything is in hand: commit.
  measures_ = std::move(measuresNew);
  sensors_ = std::move(sensorsNew);
  infos_ = std::move(infosNew);
  floats_ = std::move(floatsNew);
  // Needs no allocation, because the capacity was reserved inside the try block.
  floatPointers_.resize(static_cast<size_t>(measures) + 1, nullptr);
  const int32_t i = measures;
  FillFromDefinition(i, definition);
  // Taken only now, since an address from before the commit would point into the old table.
  uint8_t* m = Measure(i);
  drk::Store<int32_t>(m, drk::measure::kWord30, 1);
  drk::Store<int32_t>(m, drk::measure::kWord34, 1);
  drk::Store<int32_t>(m, drk::measure::kWord38, builtIn ? 2 : 0);
  drk::Store<int32_t>(m, drk::measure::kWord42, 0);
  drk::Store<int16_t>(m, drk::measure::kSensorCode, 71);
  drk::Store<int16_t>(m, drk::measure::kRateCode, definition.rateCode);
  drk::Store<uint32_t>(m, drk::measure::kSampleCount, count);
  drk::Store<float>(m, drk::measure::kScale, 1.0f);
  drk::Store<float>(m, drk::measure::kOffset, 0.0f);
  drk::Store<int32_t>(m, drk::measure::kCurrentMath, 1);
  m[drk::measure::kByte660] = 0;
  m[drk::measure::kGpsMark] = static_cast<uint8_t>(-1);
  drk::Store<int16_t>(m, drk::measure::kMathKind, mathKind);
  drk::Store<int32_t>(m, drk::measure::kKeepRateWords, 0);
  DrkMeasureInfo& info = Info(i);
  info.periodMs = static_cast<int16_t>(rate.periodMs);
  info.rateHz = static_cast<int16_t>(rate.hz);
  info.wordA = definition.wordA;
  info.wordB = definition.wordB;
  SetHeaderValue<int16_t>(drk::header::kMeasureCount, static_cast<int16_t>(measures + 1));
  SetHeaderValue<int16_t>(drk::header::kMathCount,
                          static_cast<int16_t>(HeaderValue<int16_t>(drk::header::kMathCount) + 1));
  SetHeaderValue<uint32_t>(drk::header::kFloatSize, static_cast<uint32_t>(floats_.size() * 4));
  SetMeasurePointers(false, true);
  SetHeaderValue<uint32_t>(drk::header::kStoredLength, ExpectedFileLength());
  // The new measure becomes the reference speed if its kind is 3; otherwise the first measure of
  // that kind does. The distance is then worked out again.
  if (definition.speedReference != 0) {
    SetHeaderValue<int16_t>(
        drk::header::kReferenceSpeed,
        static_cast<int16_t>(drk::Load<int16_t>(m, drk::measure::kKind) == 3 ? i : FirstOfKind3()));
    ComputeDistance();
  }
  modified_ = 1;
  BuildMeasureList();
  for (int32_t k = std::max(StoredCount(), 0); k < MeasureCount(); ++k) ProcessMeasure(k, false);
  return true;
}

// An index past the end turns into an add, and a stored measure is refused. For an existing math
// measure only a changed rate can fail, and it does so before anything is written, so the old
// measure is still whole after false.
bool CDRK::ReplaceMathMeasure(const DrkMathDefinition& definition, int32_t i) {
  if (i >= MeasureCount()) return AddMathMeasure(definition, false, 0);
  if (i < std::max(StoredCount(), 0)) return false;
  uint8_t* m = Measure(i);
  const int16_t oldRate = drk::Load<int16_t>(m, drk::measure::kRateCode);
  if (definition.rateCode != oldRate) {
    const DrkRate rate = DrkRateOf(definition.rateCode);
    const uint64_t newCount = MathSampleCount(rate.hz);
    const uint64_t oldCount = SampleCount(i);
    // The old count is taken out and the new one put in: 10000 floats with 1000 replaced by 2000
    // give 11000. The min keeps the unsigned subtraction from passing below zero when the record
    // claims more samples than the block has.
    const uint64_t floatsNew = floats_.size() - std::min<uint64_t>(oldCount, floats_.size()) + newCount;
    if (floatsNew * 4 > LargestFloatBlock()) return false;
    DrkSampleBlock<float> block;
    try {
      block = DrkSampleBlock<float>(static_cast<size_t>(floatsNew), true);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // The record table is not reallocated, so m stays valid. No old samples are copied into the
    // new block, which is why the stored measures are decoded again below and the math measures at
    // the end.
    floats_ = std::move(block);
    drk::Store<int16_t>(m, drk::measure::kRateCode, definition.rateCode);
    drk::Store<uint32_t>(m, drk::measure::kSampleCount, static_cast<uint32_t>(newCount));
    Info(i).periodMs = static_cast<int16_t>(rate.periodMs);
    Info(i).rateHz = static_cast<int16_t>(rate.hz);
    SetHeaderValue<uint32_t>(drk::header::kFloatSize, static_cast<uint32_t>(floats_.size() * 4));
    SetMeasurePointers(false, true);
    SetHeaderValue<uint32_t>(drk::header::kStoredLength, ExpectedFileLength());
    modified_ = 1;
    BuildMeasureList();
    for (int32_t k = 0; k < std::min(StoredCount(), MeasureCount()); ++k) ProcessMeasure(k, false);
  }
  FillFromDefinition(i, definition);
  std::memset(m + drk::measure::kParameters, 0, 40);
  // Kind 0 leads ComputeMathMeasure to the formula evaluator, so a channel that had a kind of its
  // own is computed from its definition from now on.
  drk::Store<int16_t>(m, drk::measure::kMathKind, 0);
  if (definition.speedReference != 0) {
    SetHeaderValue<int16_t>(
        drk::header::kReferenceSpeed,
        static_cast<int16_t>(drk::Load<int16_t>(m, drk::measure::kKind) == 3 ? i : FirstOfKind3()));
    ComputeDistance();
  }
  for (int32_t k = std::max(StoredCount(), 0); k < MeasureCount(); ++k) ProcessMeasure(k, false);
  modified_ = 1;
  BuildMeasureList();
  return true;
}
