/*
 * Keeps one channel's time and value records in a file-backed store and gives them back as copies,
 * range counts, fixed-period series and statistics. Appending holds pointers to the latest samples
 * inside the mapped window, so a reopen or close has to drop them first. The sample readers reopen
 * the store, walk it from the first record and add the time shift on the way out, which leaves the
 * stored times as they were written. A read therefore ends the append mode. Typed reads serve only
 * the channel's own value type; the other type is logged and refused.
 */
#include "core/channels/parsed_channel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/channels/channel_statistics.h"
#include "foundation/log/log.h"
#include "foundation/mapped/memory_mapped_array.h"
#include "foundation/process/parallel_each.h"
#include "foundation/settings/converter_options.h"
#include "foundation/text/encoding.h"
#include "foundation/text/number_text.h"

namespace {

// A copy-out's records per range on a core of its own.
constexpr uint64_t kRecordsPerCopyRange = 262144;

// Function labels for the log. The general template has no body, so a channel of another value
// type does not compile until its labels are added.
template <typename T>
struct ChannelNames;
template <>
struct ChannelNames<float> {
  static constexpr const char* kStoreValore = "CParsedChannel<float>::StoreValore";
  static constexpr const char* kAddValori = "CParsedChannel<float>::AddValori";
  static constexpr const char* kGetValoriOgni = "CParsedChannel<float>::GetValoriOgni";
  static constexpr const char* kGetValori = "CParsedChannel<float>::GetValori";
};
template <>
struct ChannelNames<double> {
  static constexpr const char* kStoreValore = "CParsedChannel<double>::StoreValore";
  static constexpr const char* kAddValori = "CParsedChannel<double>::AddValori";
  static constexpr const char* kGetValoriOgni = "CParsedChannel<double>::GetValoriOgni";
  static constexpr const char* kGetValori = "CParsedChannel<double>::GetValori";
};

constexpr char16_t kNoRecordMessage[] = u"Can't alloc mem for channel";
constexpr char16_t kWrongTypeMessage[] = u"TRYING TO CALL TEMPLATE FUNCTION WITH WRONG TYPE PARAMETER";

void LogWrongType(const char* function) {
  DEVICELIB_LOG(kLogModuleParsers, kLogError, function, kWrongTypeMessage);
}

// One output entry of a fixed-period read: a packed pair or a bare value.
template <typename T>
void WriteEntry(TimeValuePair<T>* out, uint64_t at, uint64_t time, double value) {
  out[at] = MakeTimeValuePair(time, static_cast<T>(value));
}
// A pair pointer matches both templates, and the more specialised pair form is chosen. This one
// drops the time, which follows from the entry's position in the series.
template <typename T>
void WriteEntry(T* out, uint64_t at, uint64_t, double value) {
  out[at] = static_cast<T>(value);
}
template <typename T>
void ClearEntry(TimeValuePair<T>* out, uint64_t at) {
  out[at] = MakeTimeValuePair<T>(0, T(0));
}
template <typename T>
void ClearEntry(T* out, uint64_t at) {
  out[at] = T(0);
}

}  // namespace

// Channel 7 gets the file "007.tmp" in the work folder. The extremes start inverted, so that the
// first sample replaces them, and the same start values later tell NothingStored that no value
// came.
template <typename T>
CParsedChannel<T>::CParsedChannel(std::string name, int32_t number, const std::u16string& workFolder)
    : store_(std::make_unique<MemoryMappedArray>(
          workFolder + u"/" + UIntToWStrPadded(static_cast<uint32_t>(number), 3) + u".tmp",
          static_cast<uint32_t>(sizeof(Record)), MemoryMappedArray::kAppend, true)),
      firstTime_(std::numeric_limits<uint64_t>::max()),
      minValue_(LargestSampleValue<T>()),
      maxValue_(-LargestSampleValue<T>()),
      number_(number) {
  name_ = NormalizeChannelName(std::move(name));
}

template <typename T>
CParsedChannel<T>::~CParsedChannel() {
  ForgetSampleReferences();
}

template <typename T>
void CParsedChannel<T>::ForgetSampleReferences() {
  // The references point into the mapped window; any reopen or close unmaps it.
  lastSample_ = nullptr;
  previousSample_ = nullptr;
}

// For a mapping that moved but still holds the samples: both pointers go along by the same
// distance.
template <typename T>
void CParsedChannel<T>::MoveSampleReferences(std::ptrdiff_t by) {
  if (lastSample_) lastSample_ = Shifted(lastSample_, by);
  if (previousSample_) previousSample_ = Shifted(previousSample_, by);
}

// Puts the store into windowed reading, so that NextRecord begins at the first record. The readers
// here ignore the answer and go by the record count or a null slot instead.
template <typename T>
bool CParsedChannel<T>::ReopenForReading() {
  ForgetSampleReferences();
  void* base = nullptr;
  store_->Reopen(MemoryMappedArray::kWindowedRead, &base);
  return base != nullptr;
}

// Two separate tests, since the first value has to set both extremes. A NaN fails both
// comparisons: it is stored but leaves the extremes alone.
template <typename T>
void CParsedChannel<T>::NoteValue(T value) {
  if (value > maxValue_) maxValue_ = value;
  if (value < minValue_) minValue_ = value;
}

template <typename T>
void CParsedChannel<T>::SetName(std::string name) {
  name_ = NormalizeChannelName(std::move(name));
}

template <typename T>
void CParsedChannel<T>::SetUnitsWide(const std::u16string& units) {
  units_.clear();
  units_.reserve(units.size());
  // Only the low byte is kept: U+00B0 becomes 0xB0, while U+03A9 becomes 0xA9.
  for (char16_t c : units) units_.push_back(static_cast<char>(c & 0xFF));
}

// Period and frequency are set together: 10000 us gives 100 Hz, and 0 clears both.
template <typename T>
void CParsedChannel<T>::SetSamplePeriod(uint64_t period) {
  if (period == 0) {
    period_ = 0;
    frequency_ = 0.0f;
    return;
  }
  // Keeps the frequency as it was set: 3 Hz has the period 333333, from which a new calculation
  // would make about 3.000003 Hz.
  if (period == period_) return;
  period_ = period;
  frequency_ = static_cast<float>(1.0 / (static_cast<double>(period) * 1e-6));
}

template <typename T>
void CParsedChannel<T>::SetFrequency(float frequency) {
  if (!(frequency > 0.0f)) {  // also NaN
    frequency_ = 0.0f;
    period_ = 0;
    return;
  }
  if (frequency == frequency_) return;
  frequency_ = frequency;
  const double period = (1.0 / static_cast<double>(frequency)) * 1e6;
  // Converting a double that does not fit into 64 bits is undefined, hence the cap: 1e-14 Hz would
  // need 1e20 us. Below the cap the fraction is cut, so 3 Hz gives 333333 us.
  period_ =
      period >= 18446744073709551615.0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(period);
}

template <typename T>
int32_t CParsedChannel<T>::StoreValore(uint64_t time, double value) {
  return Store(time, static_cast<T>(value));
}

template <typename T>
int32_t CParsedChannel<T>::StoreValore(uint64_t time, float value) {
  return Store(time, static_cast<T>(value));
}

// Appends one sample that must be later than the last one. The steps depend on their order:
// statistics, time check and merging all read the old references, which the append may then
// invalidate.
template <typename T>
int32_t CParsedChannel<T>::Store(uint64_t time, T value) {
  // Read once per process and never again: held here, so that a sample tests a guard rather
  // than calling into the options.
  static const ConverterOptions& options = ConverterOptions::Instance();
  // Counted before the time check, so a repeated time adds to interval 0 although the sample is
  // then refused. Counting needs two earlier samples: times 0, 10, 20, 20 count 10 once and 0
  // once.
  if (options.StatMisure() && previousSample_ && lastSample_ && time >= lastSample_->time)
    ++intervals_[time - lastSample_->time];
  if (lastSample_) {
    // Without a last sample, as at the start or after the references were dropped, there is
    // nothing to compare with and any time is accepted.
    if (time <= lastSample_->time) return kStoreNotAfter;
    // A run of equal values keeps only its two ends: the value 5 at 0, 10, 20 and 30 leaves
    // records at 0 and 30, since the third and fourth samples just move the second one's time. The
    // extremes already include the value.
    if (options.FilterSamples() && previousSample_ && value == lastSample_->value &&
        value == previousSample_->value) {
      lastSample_->time = time;
      lastTime_ = time;
      return kStoreMerged;
    }
  }
  void* slot = nullptr;
  std::ptrdiff_t relocated = 0;
  // previousSample_ may still point into the old window here; it is replaced below by lastSample_,
  // now null, or cleared when no record came.
  if (store_->AppendRecord(&slot, &relocated))
    lastSample_ = nullptr;  // the old window is gone
  else if (relocated != 0)
    MoveSampleReferences(relocated);
  if (slot == nullptr) {
    ForgetSampleReferences();
    DEVICELIB_LOG(kLogModuleParsers, kLogError, ChannelNames<T>::kStoreValore, kNoRecordMessage);
    return kStoreNoRecord;
  }
  Record* record = static_cast<Record*>(slot);
  record->time = time;
  record->value = value;
  // The old last sample moves down before the new record takes its place. After a change of window
  // it is null, so merging and interval counting pause until two samples are at hand again.
  previousSample_ = lastSample_;
  lastSample_ = record;
  NoteValue(value);
  if (time > lastTime_) lastTime_ = time;
  if (time < firstTime_) firstTime_ = time;
  return kStoreStored;
}

// Appends a block of evenly spaced samples. Unlike Store it does not check the order against
// earlier samples, merge equal values or count intervals.
template <typename T>
void CParsedChannel<T>::AddValori(uint64_t start, uint64_t step, uint64_t count, const T* values) {
  if (values == nullptr || count == 0) return;
  Record* before = lastSample_;
  Record* final = nullptr;
  bool moved = false;
  for (uint64_t i = 0; i < count; ++i) {
    void* slot = nullptr;
    std::ptrdiff_t relocated = 0;
    if (store_->AppendRecord(&slot, &relocated)) moved = true;
    if (relocated != 0 && before) before = Shifted(before, relocated);
    Record* record = static_cast<Record*>(slot);
    // A failed append loses only that sample; the later ones keep their own times, because the
    // time comes from i and not from the number stored.
    if (record == nullptr) {
      DEVICELIB_LOG(kLogModuleParsers, kLogError, ChannelNames<T>::kAddValori, kNoRecordMessage);
    } else {
      record->time = start + i * step;
      record->value = values[i];
      NoteValue(values[i]);
    }
    if (i + 1 == count) final = record;
  }
  // A new window anywhere in the block unmapped the sample before it, so that pointer cannot be
  // kept.
  previousSample_ = moved ? nullptr : before;
  lastSample_ = final;
  // The end of the block lies one step past its last sample: start 0, step 10 and count 3 store 0,
  // 10 and 20 and give 30.
  const uint64_t end = start + count * step;
  if (end > lastTime_) lastTime_ = end;
  if (start < firstTime_) firstTime_ = start;
}

template <typename T>
void CParsedChannel<T>::CloseStore() {
  ForgetSampleReferences();
  store_->Close();
}

// Only a count of zero reopens the store and asks again. With records counted, the store stays in
// its present mode and the sample references stay valid.
template <typename T>
uint64_t CParsedChannel<T>::GetSampleCount() {
  uint64_t count = store_->GetRecordCount();
  if (count == 0) {
    ReopenForReading();
    count = store_->GetRecordCount();
  }
  return count;
}

// An empty channel answers 0 here and 1 from GetLastTime, instead of the start value of
// firstTime_, the largest 64-bit number.
template <typename T>
uint64_t CParsedChannel<T>::GetFirstTime() const {
  return store_->GetRecordCount() != 0 ? firstTime_ : 0;
}

template <typename T>
uint64_t CParsedChannel<T>::GetLastTime() const {
  return store_->GetRecordCount() != 0 ? lastTime_ : 1;
}

namespace {
// True while both extremes still have their start values. The getters below then answer the range
// -1 to 1, so that a caller does not see the inverted start values.
template <typename T>
bool NothingStored(T minimum, T maximum) {
  return minimum == LargestSampleValue<T>() && maximum == -LargestSampleValue<T>();
}
}  // namespace

template <typename T>
float CParsedChannel<T>::GetMinValueFloat() const {
  return NothingStored(minValue_, maxValue_) ? -1.0f : static_cast<float>(minValue_);
}
template <typename T>
double CParsedChannel<T>::GetMinValue() const {
  return NothingStored(minValue_, maxValue_) ? -1.0 : static_cast<double>(minValue_);
}
template <typename T>
float CParsedChannel<T>::GetMaxValueFloat() const {
  return NothingStored(minValue_, maxValue_) ? 1.0f : static_cast<float>(maxValue_);
}
template <typename T>
double CParsedChannel<T>::GetMaxValue() const {
  return NothingStored(minValue_, maxValue_) ? 1.0 : static_cast<double>(maxValue_);
}

// Copies the whole channel or nothing: a capacity below the record count answers 0. Times go out
// in seconds with the shift added, so a stored 2500000 us with a shift of 500000 us becomes 3
// seconds.
template <typename T>
uint64_t CParsedChannel<T>::CopySamples(double* times, double* values, int32_t capacity) {
  ReopenForReading();
  const uint64_t count = store_->GetRecordCount();
  // A negative capacity is below every count: compare before widening it.
  if (capacity < 0 || static_cast<uint64_t>(capacity) < count) return 0;
  if (count != 0 && (times == nullptr || values == nullptr)) return 0;
  const uint64_t shift = timeShift_;
  auto convert = [times, values, shift](const Record& record, uint64_t at) {
    times[at] = static_cast<double>(record.time + shift) * 1e-6;
    values[at] = static_cast<double>(record.value);
  };
  // The whole store in one view, converted by ranges on the cores; the store is then left in
  // its windowed read again, as the other readers expect it. A short store too: window by
  // window it would take a call per record on one core.
  void* base = nullptr;
  if (count != 0) store_->Reopen(MemoryMappedArray::kWholeRead, &base);
  if (base) {
    // The file's size bounds the count as well, so that no range reads past the end of the view.
    const uint64_t held = std::min<uint64_t>(count, uint64_t(store_->GetWholeFileSize()) / sizeof(Record));
    const auto* records = static_cast<const Record*>(base);
    // 600000 records make three ranges, beginning at 0, 262144 and 524288.
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (uint64_t begin = 0; begin < held; begin += kRecordsPerCopyRange)
      ranges.emplace_back(begin, std::min(held, begin + kRecordsPerCopyRange));
    // A store of one range is unmapped at once below; a longer one gives back what it has read.
    const bool release = ranges.size() > 1;
    // The ranges do not overlap and each record writes its own index, so the workers need no lock.
    ParallelEach(ranges, [&](const std::pair<uint64_t, uint64_t>& range) {
      for (uint64_t i = range.first; i < range.second; ++i) convert(records[i], i);
      if (release) store_->ReleaseWholeViewRecords(range.first, range.second);
    });
    ReopenForReading();
    return held;
  }
  // No whole view could be had: reopen, so that the walk below starts at the first record in
  // windowed reading.
  if (count != 0) ReopenForReading();
  uint64_t copied = 0;
  void* slot = nullptr;
  while (copied < count) {
    store_->NextRecord(&slot);
    // The store may end before its count; the answer is then the number really copied.
    if (slot == nullptr) break;
    convert(*static_cast<const Record*>(slot), copied);
    ++copied;
  }
  return copied;
}

// Covers times from start up to but not including end, both compared with shifted times. The
// answer is the number in range even when fewer were copied: 5 in range with a capacity of 3
// writes 3 and answers 5, and null arrays only count.
template <typename T>
uint32_t CParsedChannel<T>::CopySamplesInRange(uint64_t start, uint64_t end, double* times, double* values,
                                               uint32_t capacity) {
  ReopenForReading();
  const bool canCopy = times != nullptr && values != nullptr;
  uint32_t inRange = 0;
  void* slot = nullptr;
  for (;;) {
    store_->NextRecord(&slot);
    if (slot == nullptr) break;
    const Record* record = static_cast<const Record*>(slot);
    const uint64_t time = record->time + timeShift_;
    // Ending at the first time past the range relies on records in ascending time order.
    if (time >= end) break;
    if (time < start) continue;
    if (canCopy && inRange < capacity) {
      times[inRange] = static_cast<double>(time) * 1e-6;
      values[inRange] = static_cast<double>(record->value);
    }
    ++inRange;
  }
  return inRange;
}

// Same bounds and same reliance on ascending times as CopySamplesInRange, but with a 64-bit count.
template <typename T>
uint64_t CParsedChannel<T>::CountSamplesInRange(uint64_t start, uint64_t end) {
  ReopenForReading();
  if (store_->GetRecordCount() == 0) return 0;
  uint64_t inRange = 0;
  void* slot = nullptr;
  for (;;) {
    store_->NextRecord(&slot);
    if (slot == nullptr) break;
    const uint64_t time = static_cast<const Record*>(slot)->time + timeShift_;
    if (time >= end) break;
    if (time >= start) ++inRange;
  }
  return inRange;
}

// All or nothing like CopySamples, but in the stored form, with times in microseconds.
template <typename T>
uint64_t CParsedChannel<T>::CopyRecords(Record* out, uint64_t capacity) {
  ReopenForReading();
  const uint64_t count = store_->GetRecordCount();
  if (capacity < count) return 0;
  if (count != 0 && out == nullptr) return 0;
  uint64_t copied = 0;
  void* slot = nullptr;
  while (copied < count) {
    store_->NextRecord(&slot);
    if (slot == nullptr) break;
    std::memcpy(out + copied, slot, sizeof(Record));
    // The shift goes onto the copy; the record in the store must keep its time, or the next read
    // would add the shift twice.
    out[copied].time += timeShift_;
    ++copied;
  }
  return copied;
}

template <typename T>
template <typename U>
uint64_t CParsedChannel<T>::RecordsIfOwnType(TimeValuePair<U>* out, uint64_t capacity) {
  // Decided at compile time, because CopyRecords takes only this channel's record type and a call
  // with the other would not compile.
  if constexpr (std::is_same_v<U, T>) {
    return CopyRecords(out, capacity);
  } else {
    LogWrongType(ChannelNames<T>::kGetValori);
    return 0;
  }
}

template <typename T>
uint64_t CParsedChannel<T>::GetValori(TimeValuePair<double>* out, uint64_t capacity) {
  return RecordsIfOwnType(out, capacity);
}
template <typename T>
uint64_t CParsedChannel<T>::GetValori(TimeValuePair<float>* out, uint64_t capacity) {
  return RecordsIfOwnType(out, capacity);
}

// Adds to count rather than setting it, so the caller must give it a start value. 0 to 1000000 at
// a period of 300000 adds 3, the same whole-period division that ReadEvery uses; a period of 0
// adds nothing.
template <typename T>
bool CParsedChannel<T>::AddPeriodCount(uint64_t period, uint64_t start, uint64_t end, uint32_t& count) {
  if (period == 0) return true;
  if (GetSampleCount() != 0 && end > start) count += static_cast<uint32_t>((end - start) / period);
  return true;
}

// Resamples the channel onto the times start, start + period and so on, written from out[index]
// onwards. The pair previous and current moves along the records so that it encloses the grid
// time. clearCount entries are zeroed first and stay zero if the period is 0 or the channel is
// empty. The number written does not depend on clearCount, so out needs room for the larger of the
// two after index.
template <typename T>
template <typename Out>
bool CParsedChannel<T>::ReadEvery(uint64_t period, uint64_t start, uint64_t end, Out* out, uint32_t index,
                                  uint32_t clearCount, bool hold) {
  if (out == nullptr) return false;
  for (uint64_t i = 0; i < clearCount; ++i) ClearEntry(out, uint64_t{index} + i);
  if (period == 0) return true;
  ReopenForReading();
  // Records are copied out: a window move unmaps the one they were read from.
  auto next = [this](Record& into) {
    void* slot = nullptr;
    store_->NextRecord(&slot);
    if (slot == nullptr) return false;
    std::memcpy(&into, slot, sizeof(Record));
    into.time += timeShift_;
    return true;
  };
  Record current;
  if (!next(current)) return true;
  // Whole periods only: 0 to 95 at a period of 10 gives 9 entries, at 0 to 80.
  const uint32_t n = end > start ? static_cast<uint32_t>((end - start) / period) : 0;

  // Until a second record is read both are the first sample, so grid times ahead of it take its
  // value.
  Record previous = current;
  // Skips to the first sample at or after start. If there is none, the entries get their grid
  // times with the value 0, not the last sample's value.
  while (current.time < start) {
    previous = current;
    if (!next(current)) {
      for (uint32_t i = 0; i < n; ++i) WriteEntry(out, uint64_t{index} + i, start + i * period, 0.0);
      return true;
    }
  }

  double lastWritten = 0.0;
  uint64_t grid = start;
  uint32_t i = 0;
  bool exhausted = false;
  for (; i < n && !exhausted; ++i) {
    double value;
    // Equal times must not reach the interpolation: it would divide by zero, and a grid time
    // before the first sample would wrap in the unsigned subtraction.
    if (hold || previous.time == current.time) {
      value = static_cast<double>(previous.value);
    } else {
      const double vp = static_cast<double>(previous.value);
      const double vc = static_cast<double>(current.value);
      // Between 10 at time 0 and 30 at time 40, grid time 10 gives 10 + 10 * 20 / 40 = 15.
      value = vp + static_cast<double>(grid - previous.time) * (vc - vp) /
                       static_cast<double>(current.time - previous.time);
    }
    WriteEntry(out, uint64_t{index} + i, grid, value);
    lastWritten = value;
    grid += period;
    // One grid step may pass several samples; only the last one before the new grid time stays as
    // previous.
    while (current.time < grid) {
      previous = current;
      if (!next(current)) {
        exhausted = true;
        break;
      }
    }
  }
  // Past the last sample the last written entry is repeated, not the sample itself: with 1.0 at 0
  // and 3.5 at 25, a linear read at a period of 10 gives 1, 2, 3 and then 3 again from 30 on.
  for (; i < n; ++i, grid += period) WriteEntry(out, uint64_t{index} + i, grid, lastWritten);
  return true;
}

template <typename T>
bool CParsedChannel<T>::GetValoriOgniHold(uint64_t period, uint64_t start, uint64_t end, Record* out,
                                          uint32_t index, uint32_t clearCount) {
  return ReadEvery(period, start, end, out, index, clearCount, true);
}
template <typename T>
bool CParsedChannel<T>::GetValoriOgniHold(uint64_t period, uint64_t start, uint64_t end, T* out,
                                          uint32_t index, uint32_t clearCount) {
  return ReadEvery(period, start, end, out, index, clearCount, true);
}
template <typename T>
bool CParsedChannel<T>::GetValoriOgniLinear(uint64_t period, uint64_t start, uint64_t end, Record* out,
                                            uint32_t index, uint32_t clearCount) {
  return ReadEvery(period, start, end, out, index, clearCount, false);
}
template <typename T>
bool CParsedChannel<T>::GetValoriOgniLinear(uint64_t period, uint64_t start, uint64_t end, T* out,
                                            uint32_t index, uint32_t clearCount) {
  return ReadEvery(period, start, end, out, index, clearCount, false);
}

// Picks hold for channels whose values change in steps and linear for the others. A wrong type
// answers false before anything is cleared or written. U is named by the caller, since Out may be
// a pair or a bare number.
template <typename T>
template <typename U, typename Out>
bool CParsedChannel<T>::EveryIfOwnType(uint64_t period, uint64_t start, uint64_t end, Out* out,
                                       uint32_t index, uint32_t clearCount) {
  if constexpr (std::is_same_v<U, T>) {
    return stepValues_ ? GetValoriOgniHold(period, start, end, out, index, clearCount)
                       : GetValoriOgniLinear(period, start, end, out, index, clearCount);
  } else {
    LogWrongType(ChannelNames<T>::kGetValoriOgni);
    return false;
  }
}

template <typename T>
bool CParsedChannel<T>::GetValoriOgni(uint64_t period, uint64_t start, uint64_t end,
                                      TimeValuePair<double>* out, uint32_t index, uint32_t clearCount) {
  return EveryIfOwnType<double>(period, start, end, out, index, clearCount);
}
template <typename T>
bool CParsedChannel<T>::GetValoriOgni(uint64_t period, uint64_t start, uint64_t end,
                                      TimeValuePair<float>* out, uint32_t index, uint32_t clearCount) {
  return EveryIfOwnType<float>(period, start, end, out, index, clearCount);
}
template <typename T>
bool CParsedChannel<T>::GetValoriOgni(uint64_t period, uint64_t start, uint64_t end, double* out,
                                      uint32_t index, uint32_t clearCount) {
  return EveryIfOwnType<double>(period, start, end, out, index, clearCount);
}
template <typename T>
bool CParsedChannel<T>::GetValoriOgni(uint64_t period, uint64_t start, uint64_t end, float* out,
                                      uint32_t index, uint32_t clearCount) {
  return EveryIfOwnType<float>(period, start, end, out, index, clearCount);
}

template <typename T>
void CParsedChannel<T>::ShiftTimes(uint64_t from, uint64_t to) {
  // From 100 to 40, d is 2^64 - 60, and a stored time of 150 comes out as 90.
  const uint64_t d = to - from;  // wraps: a target before the origin shifts backwards
  // Added on the way out instead of rewriting every stored record: the sum wraps alike either
  // way, and the store takes no records once closed here.
  ForgetSampleReferences();
  store_->Close();
  // Shifts add up over several calls, and the extremes move along so that they match the times the
  // readers give.
  timeShift_ += d;
  firstTime_ += d;
  lastTime_ += d;
}

template <typename T>
void CParsedChannel<T>::GetIntervalHistogram(std::map<std::string, int32_t>& out) const {
  IntervalHistogramByMilliseconds(intervals_, out);
}

template <typename T>
void CParsedChannel<T>::WriteStatistics(std::ostream& out) const {
  SamplingReport report;
  report.name = name_;
  report.type = reportType_;
  report.index = reportIndex_;
  report.period = period_;
  report.firstTime = firstTime_;
  report.lastTime = lastTime_;
  // Borrowed for this call only; the report must not outlive the channel.
  report.intervals = &intervals_;
  WriteSamplingStatistics(out, report);
}

// Tells whether the store is mapped at this moment and does not open it; path may be null when
// only that is wanted.
template <typename T>
bool CParsedChannel<T>::CheckStore(std::u16string* path) const {
  if (path != nullptr) *path = store_->GetFileName();
  return store_->IsMapped();
}

template <typename T>
bool CParsedChannel<T>::CheckStoreUtf8(std::string* path) const {
  if (path != nullptr) *path = WStrToUtf8(store_->GetFileName());
  return store_->IsMapped();
}

// The member definitions are in this source file, so other sources can link only against the two
// types instantiated here.
template class CParsedChannel<float>;
template class CParsedChannel<double>;
