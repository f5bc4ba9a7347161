/*
 * Holds the memory side of one loaded file: its tables, its sample blocks and the pointers that
 * tie each measure to its samples. AllocateBuffers takes its sizes from the header and session
 * block, so those must be filled first. SetMeasurePointers then lays the measures end to end in
 * the raw and float blocks by their sample counts. Where LeaveRawSamplesInFile has kept the input,
 * RawSamples reads a measure on demand and ReleaseRawSamples gives its memory back.
 */
#include "parsers/drk/loader/drk_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "foundation/text/encoding.h"
#include "parsers/drk/loader/drk_input.h"
#include "parsers/drk/loader/measure_object.h"
#include "parsers/drk/runs/drk_run.h"

namespace {

// The header's counts are signed: without this, -1 would turn into a huge size_t.
size_t CountOf(int32_t value) {
  return value > 0 ? static_cast<size_t>(value) : 0;
}

// A NUL-terminated narrow text of the file, never read past its field: UTF-8 when it is valid
// UTF-8, else the Windows code page such files carry.
std::string FieldText(const uint8_t* field, size_t size) {
  const size_t length = static_cast<size_t>(std::find(field, field + size, 0) - field);
  const std::string bytes(reinterpret_cast<const char*>(field), length);
  const std::u16string wide = Utf8ToWStr(bytes);
  // Bytes that do not survive the trip to wide text and back were not UTF-8: a lone 0xE9 fails
  // here and is read as code page 1252.
  if (WStrToUtf8(wide) == bytes) return bytes;
  return WStrToUtf8(StrCp1252ToWStr(bytes));
}

}  // namespace

CDRK::CDRK(std::u16string libraryFolder, std::u16string workFolder, CTipoVeicolo* vehicle, CSensori* sensors,
           CDRKGestMathChan* mathChannels, int32_t index)
    : vehicle_(vehicle),
      messages_(BuildDrkMessageTable()),
      sensors_holder_(sensors),
      mathChannels_(mathChannels),
      index_(index),
      libraryFolder_(std::move(libraryFolder)),
      workFolder_(std::move(workFolder)) {
  (void)vehicle_;
  (void)index_;
  (void)bodyRequested_;
}

// Defined here because the unique_ptr members need complete types, which the header only forward
// declares. The vehicle, sensors and math channels are plain pointers and are not deleted.
CDRK::~CDRK() {
  distance_.clear();
  FreeBuffers();
  measureList_.clear();
}

DrkMessage CDRK::MessageText(int32_t code) const {
  return DrkMessageText(code);
}

std::string CDRK::VehicleText() const {
  return FieldText(text_.data(), 40);
}
std::string CDRK::TrackText() const {
  return FieldText(text_.data() + 40, 40);
}
std::string CDRK::RacerText() const {
  return FieldText(text_.data() + 80, 40);
}
// The text ends at byte 596 at the latest, where SessionTypeCode reads its number.
std::string CDRK::ChampionshipText() const {
  return FieldText(championship_.data(), 596);
}

// The header, the fixed blocks and measureList_ stay: AllocateBuffers calls this first and still
// reads its sizes from the header and session block.
void CDRK::FreeBuffers() {
  runList_.clear();  // the runs point into the run records
  measures_ = {};
  sensors_ = {};
  infos_ = {};
  floatPointers_ = {};
  laps_ = {};
  lapExtras_ = {};
  lapDistances_ = {};
  runs_ = {};
  runSummaries_ = {};
  extras_ = {};
  raw_ = {};
  rawPointers_ = {};
  rawFile_.reset();
  rawFileOffset_ = 0;
  rawHeld_ = {};
  floats_ = {};
  distance_ = {};
  bodyLoaded_ = 0;
  headerLoaded_ = 0;
}

int CDRK::AllocateBuffers(bool rawWanted, bool floatWanted) {
  FreeBuffers();
  try {
    const size_t measures = CountOf(MeasureCount());
    const size_t laps = CountOf(LapCount());
    measures_.assign(measures * drk::kMeasureSize, 0);
    sensors_.assign(measures * drk::kSensorSize, 0);
    infos_.assign(measures, DrkMeasureInfo{});
    floatPointers_.assign(measures, nullptr);
    laps_.assign(laps * drk::kLapSize, 0);
    lapExtras_.assign(laps * drk::kLapExtraSize, 0);
    lapDistances_.assign(laps * drk::kLapDistanceSize, 0);
    if (Version() >= 600) {
      const size_t runs = RunCount();
      runs_.assign(runs * drk::kRunSize, 0);
      runSummaries_.assign(runs * drk::kRunSummarySize, 0);
      extras_.assign(
          size_t{drk::Load<uint16_t>(session_.data(), drk::session::kExtraCount)} * drk::kExtraRecordSize, 0);
    }
    const uint32_t rawBytes = HeaderValue<uint32_t>(drk::header::kRawSize);
    // Versions 400-451, 600 and 700 leave the block in the file and give its ranges back
    // measure by measure (DrkReader::ReadSamples): small pages. The others fill it whole.
    const uint16_t version = Version();
    const bool rawWhole = version < 400 || version == 500 || version == 550;
    if (rawWanted && rawBytes != 0) raw_ = DrkSampleBlock<int16_t>(rawBytes / 2, rawWhole);
    rawPointers_.assign(CountOf(StoredCount()), nullptr);
    const uint32_t floatBytes = HeaderValue<uint32_t>(drk::header::kFloatSize);
    // The float size is only the header's claim, so it is bounded by the length of the file; a
    // larger one ends like a failed allocation, with 0 and nothing kept.
    if (floatWanted && floatBytes > LargestFloatBlock()) throw std::bad_alloc();
    if (floatWanted && floatBytes != 0) floats_ = DrkSampleBlock<float>(floatBytes / 4, true);
  } catch (const std::bad_alloc&) {
    FreeBuffers();
    return 0;
  } catch (const std::length_error&) {
    FreeBuffers();
    return 0;
  }
  return 1;
}

void CDRK::SetMeasurePointers(bool raw, bool floats) {
  const int32_t measures = std::min<int32_t>(MeasureCount(), static_cast<int32_t>(floatPointers_.size()));
  const int32_t stored = std::min<int32_t>(StoredCount(), static_cast<int32_t>(rawPointers_.size()));
  // 64 bits, so that adding up 32-bit counts does not wrap and let a measure pass the bounds test.
  uint64_t sum = 0;
  for (int32_t i = 0; i < measures; ++i) {
    const uint64_t count = SampleCount(i);
    // A measure whose samples do not lie wholly inside a block gets no pointer into it.
    if (raw && i < stored)
      rawPointers_[static_cast<size_t>(i)] = sum + count <= raw_.size() ? raw_.data() + sum : nullptr;
    if (floats)
      floatPointers_[static_cast<size_t>(i)] = sum + count <= floats_.size() ? floats_.data() + sum : nullptr;
    // Advances even past a measure that got no pointer. With counts 100, 50 and 200 in a block of
    // 300, the starts are 0, 100 and 150; the third would end at 350 and gets null.
    sum += count;
  }
}

float* CDRK::Samples(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= floatPointers_.size()) return nullptr;
  return floatPointers_[static_cast<size_t>(i)];
}

const int16_t* CDRK::RawSamples(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= rawPointers_.size()) return nullptr;
  int16_t* raw = rawPointers_[static_cast<size_t>(i)];
  // Without a kept file, or once the measure is held, the block's own samples are returned as they
  // are.
  if (!raw || !rawFile_ || static_cast<size_t>(i) >= rawHeld_.size() || rawHeld_[static_cast<size_t>(i)])
    return raw;
  // What the file no longer holds reads as 0, as when the block was read whole.
  const size_t bytes = size_t{SampleCount(i)} * 2;
  // The place in the block gives the place in the file, at two bytes a sample: with the block at
  // byte 1000, a measure starting at sample 150 is read from byte 1300.
  const uint64_t at = rawFileOffset_ + static_cast<uint64_t>(raw - raw_.data()) * 2;
  const size_t got = rawFile_->ReadAt(at, raw, bytes);
  if (got < bytes) std::memset(reinterpret_cast<uint8_t*>(raw) + got, 0, bytes - got);
  rawHeld_[static_cast<size_t>(i)] = 1;
  return raw;
}

void CDRK::ReleaseRawSamples(int32_t i) {
  if (!rawFile_ || i < 0 || static_cast<size_t>(i) >= rawHeld_.size() || !rawHeld_[static_cast<size_t>(i)])
    return;
  const int16_t* raw = rawPointers_[static_cast<size_t>(i)];
  raw_.Discard(static_cast<size_t>(raw - raw_.data()), SampleCount(i));
  // Makes the next RawSamples call read the file again instead of returning the discarded memory.
  rawHeld_[static_cast<size_t>(i)] = 0;
}

// Needs rawPointers_ at its final size, since rawHeld_ takes its length from it. The position is
// taken before input is moved away.
void CDRK::LeaveRawSamplesInFile(DrkInput&& input) {
  rawFileOffset_ = input.Position();
  rawFile_ = std::make_unique<DrkInput>(std::move(input));
  rawHeld_.assign(rawPointers_.size(), 0);
}

void CDRK::BuildMeasureList() {
  measureList_.clear();
  // Bounded by infos_ too, because the header may count measures while no buffers are allocated.
  for (int32_t i = 0; i < MeasureCount() && static_cast<size_t>(i) < infos_.size(); ++i) {
    measureList_.push_back(std::make_unique<CDRKMisura>(*this, i));
  }
}
