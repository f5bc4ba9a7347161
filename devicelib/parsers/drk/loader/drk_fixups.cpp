// The fix-ups every version reader runs: sizes, measure records, laps and the run table.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/rate_table.h"
#include "parsers/drk/loader/recording_span.h"

namespace {

// A negative count is taken as none: a plain cast to uint64_t would turn -1 into an enormous
// record count in the size sums.
uint64_t CountOf(int32_t value) {
  return value > 0 ? static_cast<uint64_t>(value) : 0;
}

// For a rate of 0 MathSampleCount answers 0 samples, and FixLaps adds nothing to its sum of rates.
uint16_t RateHz(const uint8_t* measure) {
  return DrkRateOf(drk::Load<int16_t>(measure, drk::measure::kRateCode)).hz;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

// Estimates the recording's length as twice the median span of the recorded measures, so that one
// damaged rate or count hardly moves it. Measures without a rate or samples are left out; when
// none remain the answer is 0.
uint64_t CDRK::RecordingSpanMs() const {
  const int32_t stored = std::min(StoredCount(), MeasureCount());
  std::vector<uint64_t> spans;
  for (int32_t i = 0; i < stored; ++i) {
    const DrkRate own = DrkRateOf(drk::Load<int16_t>(Measure(i), drk::measure::kRateCode));
    if (own.hz != 0 && SampleCount(i) != 0) spans.push_back(uint64_t{SampleCount(i)} * own.periodMs);
  }
  if (spans.empty()) return 0;
  // For an even count this takes the lower of the two middle spans: of 10, 20, 30 and 40 s the
  // index is (4 - 1) / 2 = 1, and the answer is 2 * 20 = 40 s.
  const auto middle = spans.begin() + static_cast<ptrdiff_t>((spans.size() - 1) / 2);
  std::nth_element(spans.begin(), middle, spans.end());
  return 2 * *middle;
}

// Answers 0, which MathSampleCount reads as no limit, unless a recorded measure lies beyond the
// recording. The limit does not depend on a rate, so loops over math measures fetch it once and
// pass it on.
uint64_t CDRK::MathSpanLimitMs() const {
  const uint64_t limit = RecordingSpanMs();
  const int32_t stored = std::min(StoredCount(), MeasureCount());
  for (int32_t i = 0; i < stored; ++i) {
    const DrkRate own = DrkRateOf(drk::Load<int16_t>(Measure(i), drk::measure::kRateCode));
    const uint64_t span = uint64_t{SampleCount(i)} * own.periodMs;
    if (own.hz != 0 && BeyondRecording(span, limit)) return limit;
  }
  return 0;
}

uint32_t CDRK::MathSampleCount(uint32_t rateHz) const {
  return MathSampleCount(rateHz, MathSpanLimitMs());
}

// A math measure gets the largest recorded count after each has been scaled to rateHz, so it
// covers the longest measure that is not skipped as damaged.
uint32_t CDRK::MathSampleCount(uint32_t rateHz, uint64_t spanLimitMs) const {
  const int32_t stored = std::min(StoredCount(), MeasureCount());
  // The span that half of the recorded samples reach, and how many there are.
  std::vector<std::pair<uint64_t, uint64_t>> spans;  // (ms, samples)
  uint64_t recorded = 0;
  for (int32_t i = 0; spanLimitMs != 0 && i < stored; ++i) {
    const DrkRate own = DrkRateOf(drk::Load<int16_t>(Measure(i), drk::measure::kRateCode));
    if (own.hz == 0 || SampleCount(i) == 0) continue;
    spans.emplace_back(uint64_t{SampleCount(i)} * own.periodMs, SampleCount(i));
    recorded += SampleCount(i);
  }
  std::sort(spans.begin(), spans.end());
  uint64_t halfOfTheSamples = 0;
  // Walks from the shortest span up until half of the samples are seen. With 10 samples at 1 s, 20
  // at 2 s and 30 at 9 s, recorded is 60 and the walk stops at 2 s, as 2 * 30 reaches 60.
  for (uint64_t seen = 0; const auto& [ms, samples] : spans) {
    seen += samples;
    halfOfTheSamples = ms;
    if (2 * seen >= recorded) break;
  }
  uint32_t largest = 0;
  for (int32_t i = 0; i < stored; ++i) {
    const DrkRate own = DrkRateOf(drk::Load<int16_t>(Measure(i), drk::measure::kRateCode));
    // A measure without a rate (codes 10 and 14) says nothing about the others' length.
    if (own.hz == 0) continue;
    // Adding 0.5 before the later truncation rounds to the nearest count: 333 samples at 20 Hz
    // give 832.5 + 0.5 = 833 at 50 Hz.
    const double count = static_cast<double>(SampleCount(i)) * rateHz / own.hz + 0.5;
    // A measure beyond the recording is taken for a damaged rate only when few of the samples
    // reach that far either, the laps do not, and following it would give the math measure more
    // samples than the file records: a measure that ran longer than the others (sensors that
    // stopped apart) is followed.
    const uint64_t span = uint64_t{SampleCount(i)} * own.periodMs;
    // lapsSpanMs_ is 0 until FollowMeasuresTheLapsCover has summed the laps; before that the lap
    // test excuses no measure.
    if (spanLimitMs != 0 && span > spanLimitMs && span > 2 * halfOfTheSamples && span > 2 * lapsSpanMs_ &&
        count > static_cast<double>(recorded))
      continue;
    // The clamp comes before the cast because converting a double beyond the 32-bit range is
    // undefined.
    largest = std::max(largest, static_cast<uint32_t>(std::min(count, 4294967295.0)));
  }
  return largest;
}

// Brings the header's sizes in line with the counts. The order matters: math counts are derived
// from the recorded ones, and the duration and float size are then taken over both.
void CDRK::ComputeSizes() {
  const int32_t measures = MeasureCount();
  const int32_t stored = std::min(StoredCount(), measures);
  SetHeaderValue<int16_t>(drk::header::kMathCount,
                          static_cast<int16_t>(std::max(measures - StoredCount(), 0)));
  if (measures < 1) SetHeaderValue<uint32_t>(drk::header::kFloatSize, 0);
  if (measures_.empty() || measures < 1) return;
  const uint16_t version = Version();
  uint64_t raw = HeaderValue<uint32_t>(drk::header::kRawSize);
  // Below version 500 the raw size is what the stored length leaves after the other records: 10000
  // bytes with 2 laps and 3 measures give 10000 - 510 - 268 - 2004 = 7218. The subtraction is
  // signed, so a length too short for its records gives 0 and does not wrap.
  if (version < 500) {
    const int64_t rest = int64_t{HeaderValue<uint32_t>(drk::header::kStoredLength)} - 510 -
                         int64_t(CountOf(LapCount()) * drk::kLapSize) -
                         int64_t(CountOf(measures) * drk::kMeasureSize);
    raw = rest > 0 ? static_cast<uint64_t>(rest) : 0;
  } else {
    uint64_t sum = 0;
    for (int32_t i = 0; i < stored; ++i) sum += SampleCount(i);
    // Recorded samples take 2 bytes each; the header's figure stands only when it is at least that
    // large.
    raw = std::max(raw, 2 * sum);
  }
  SetHeaderValue<uint32_t>(drk::header::kRawSize,
                           static_cast<uint32_t>(std::min<uint64_t>(raw, 0xFFFFFFFFu)));
  // Without a recorded measure every math count is 0, and so is the float block: the header's
  // own figure is only a claim.
  const uint64_t span = MathSpanLimitMs();
  // A negative stored count would index in front of the measure table, so the math measures start
  // at 0 at the earliest.
  for (int32_t i = std::max(stored, 0); i < measures; ++i) {
    drk::Store<uint32_t>(Measure(i), drk::measure::kSampleCount, MathSampleCount(RateHz(Measure(i)), span));
  }
  StoreDurationAndFloatSize();
}

// Works from the counts now in the measure records, so it has to run again after they change. The
// duration is the longest span, not a sum: 500 samples every 20 ms and 100 every 50 ms give 10000
// ms, while their 600 samples need 2400 bytes of floats.
void CDRK::StoreDurationAndFloatSize() {
  uint64_t duration = 0;
  uint64_t samples = 0;
  for (int32_t i = 0; i < MeasureCount(); ++i) {
    duration = std::max<uint64_t>(
        duration, uint64_t{DrkRateOf(drk::Load<int16_t>(Measure(i), drk::measure::kRateCode)).periodMs} *
                      SampleCount(i));
    samples += SampleCount(i);
  }
  SetHeaderValue<uint32_t>(drk::header::kDuration,
                           static_cast<uint32_t>(std::min<uint64_t>(duration, 0xFFFFFFFFu)));
  // The float block holds every measure's samples and nothing beyond them: a larger size (a
  // damaged header, or the estimate from the rates) would only be allocated and never used.
  SetHeaderValue<uint32_t>(drk::header::kFloatSize,
                           static_cast<uint32_t>(std::min<uint64_t>(4 * samples, 0xFFFFFFFFu)));
}

// Recounts the math measures once the laps are known, since a long measure that the laps also
// cover is no longer skipped by MathSampleCount. It has to run after the laps are read and before
// the samples are.
void CDRK::FollowMeasuresTheLapsCover() {
  const int32_t laps = std::min<int32_t>(LapCount(), static_cast<int32_t>(laps_.size() / drk::kLapSize));
  uint64_t lapsMs = 0;
  for (int32_t i = 0; i < laps; ++i) lapsMs += drk::Load<uint32_t>(Lap(i), drk::lap::kDuration);
  lapsSpanMs_ = lapsMs;
  const uint64_t span = MathSpanLimitMs();
  const int32_t measures = std::min<int32_t>(MeasureCount(), static_cast<int32_t>(infos_.size()));
  if (span == 0 || measures < 1 || floats_.size() == 0) return;
  std::vector<uint32_t> counts;
  uint64_t floats = 0;
  bool changed = false;
  for (int32_t i = 0; i < measures; ++i) {
    const uint32_t count = i < StoredCount() ? SampleCount(i) : MathSampleCount(RateHz(Measure(i)), span);
    changed = changed || count != SampleCount(i);
    counts.push_back(count);
    floats += count;
  }
  // Samples are read into the float block after the laps: it is made again, empty, for the new
  // counts. Without room for it the counts of the fix-ups stand.
  if (!changed || floats * 4 > LargestFloatBlock()) return;
  // The new block is made before any record is touched: if memory runs out, the counts, the sizes
  // and the old block still agree.
  DrkSampleBlock<float> block;
  try {
    block = DrkSampleBlock<float>(static_cast<size_t>(floats), true);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int32_t i = std::max(StoredCount(), 0); i < measures; ++i)
    drk::Store<uint32_t>(Measure(i), drk::measure::kSampleCount, counts[static_cast<size_t>(i)]);
  floats_ = std::move(block);
  StoreDurationAndFloatSize();
}

// Recounts the math measures, cleans names, corrects kinds and copies the rates into infos_. The
// limit is taken once, before the loop; it depends on recorded measures only, which the recount
// does not change.
void CDRK::FixMeasures() {
  const int32_t measures = std::min<int32_t>(MeasureCount(), static_cast<int32_t>(infos_.size()));
  if (measures < 1) return;
  const uint64_t span = MathSpanLimitMs();
  for (int32_t i = std::max(StoredCount(), 0); i < measures; ++i) {
    drk::Store<uint32_t>(Measure(i), drk::measure::kSampleCount, MathSampleCount(RateHz(Measure(i)), span));
  }
  for (int32_t i = 0; i < measures; ++i) {
    uint8_t* m = Measure(i);
    char* name = reinterpret_cast<char*>(m + drk::measure::kName);
    // A name may fill all 20 bytes without a closing zero, so its length has to be bounded.
    size_t length = strnlen(name, drk::measure::kNameSize);
    while (length > 0 && IsSpace(name[length - 1])) --length;
    size_t first = 0;
    while (first < length && IsSpace(name[first])) ++first;
    // The ranges can overlap, hence memmove. A name of two spaces, "RPM" and one space has length
    // 5 and first 2: 3 bytes move to the front and the other 17 are cleared.
    std::memmove(name, name + first, length - first);
    std::memset(name + (length - first), 0, drk::measure::kNameSize - (length - first));
    // A blank name is replaced by one built from the index, so the third measure becomes "ch_2".
    if (length == first) std::snprintf(name, drk::measure::kNameSize, "ch_%d", i);
    const int16_t sensor = drk::Load<int16_t>(m, drk::measure::kSensorCode);
    // Sensor codes outside these two lists keep the kind from the file. Kind 3 matters later:
    // ChooseReferenceSpeed accepts no other kind as the reference.
    if (sensor == 0) {
      drk::Store<int16_t>(m, drk::measure::kKind, 4);
    } else if (sensor == 1 || sensor == 2 || sensor == 38 || sensor == 49 || sensor == 50 || sensor == 93 ||
               sensor == 111 || sensor == 3001) {
      drk::Store<int16_t>(m, drk::measure::kKind, 3);
    }
    DrkMeasureInfo& info = infos_[static_cast<size_t>(i)];
    const DrkRate rate = DrkRateOf(drk::Load<int16_t>(m, drk::measure::kRateCode));
    info.periodMs = static_cast<int16_t>(rate.periodMs);
    info.rateHz = static_cast<int16_t>(rate.hz);
    if (drk::Load<int32_t>(m, drk::measure::kKeepRateWords) != 1) info.first = info.second = 0;
    info.wordA = drk::Load<uint32_t>(m, drk::measure::kWordA);
    info.wordB = drk::Load<uint32_t>(m, drk::measure::kWordB);
  }
  // Runs after the loop so that its kind 1 replaces whatever the loop chose from the old sensor
  // code.
  if (header_[drk::header::kFamily] == 4 && measures > 1) {
    uint8_t* second = Measure(1);
    const int16_t sensor = drk::Load<int16_t>(second, drk::measure::kSensorCode);
    if (sensor != 91 && sensor != 95) {
      drk::Store<int16_t>(second, drk::measure::kSensorCode, 91);
      drk::Store<int16_t>(second, drk::measure::kKind, 1);
    }
  }
}

// Repairs laps in dependent steps: durations first, then the starts summed from them, then run
// numbers, and last lap numbers, which are compared within a run.
void CDRK::FixLaps() {
  const int32_t laps = std::min<int32_t>(LapCount(), static_cast<int32_t>(laps_.size() / drk::kLapSize));
  if (laps < 1) return;
  const uint16_t version = Version();
  const uint8_t family = header_[drk::header::kFamily];
  uint32_t s = 0;
  // A lap's sample count covers the recorded measures together, so their rates are added: at 100
  // and 50 Hz, 9000 samples last 9000 * 1000 / 150 = 60000 ms. A sum of 0 would divide by zero and
  // skips both corrections.
  for (int32_t i = 0; i < std::min(StoredCount(), MeasureCount()); ++i) s += RateHz(Measure(i));
  if (s >= 1) {
    if (version == 500 && family > 3) {
      for (int32_t i = 0; i < laps; ++i) {
        uint8_t* lap = Lap(i);
        const double fromSamples =
            static_cast<double>(drk::Load<uint32_t>(lap, drk::lap::kSamples)) * 1000.0 / s;
        const double duration = drk::Load<uint32_t>(lap, drk::lap::kDuration);
        if (std::fabs(duration - fromSamples) > 100.0) {
          drk::Store<uint32_t>(lap, drk::lap::kDuration,
                               static_cast<uint32_t>(std::min(fromSamples, 4294967295.0)));
        }
      }
    }
    // Cuts the laps to the header's duration, which must be up to date by now. For 100000 ms, laps
    // of 60000, 50000 and 10000 ms become 60000, 40000 and 0.
    if (family > 2) {
      const uint64_t test = HeaderValue<uint32_t>(drk::header::kDuration);
      uint64_t end = 0;
      for (int32_t i = 0; i < laps; ++i) {
        uint8_t* lap = Lap(i);
        const uint64_t duration = drk::Load<uint32_t>(lap, drk::lap::kDuration);
        if (end + duration > test) {
          const uint64_t cut = test > end ? test - end : 0;
          drk::Store<uint32_t>(lap, drk::lap::kDuration, static_cast<uint32_t>(cut));
          // The samples shrink with the time: 40000 ms at a rate sum of 150 leave 6000. The
          // product is 64 bits wide, so it does not overflow before the division.
          drk::Store<uint32_t>(lap, drk::lap::kSamples, static_cast<uint32_t>(cut * s / 1000));
          end += cut;
        } else {
          end += duration;
        }
      }
    }
  }
  uint32_t start = 0;
  for (int32_t i = 0; i < laps; ++i) {
    uint8_t* lap = Lap(i);
    const uint32_t duration = drk::Load<uint32_t>(lap, drk::lap::kDuration);
    const uint32_t trueTime = drk::Load<uint32_t>(lap, drk::lap::kTrueLapTime);
    // Zero and the sentinel both mean that no lap time was stored; the duration, already corrected
    // above, takes its place.
    if (trueTime == 0 || trueTime == drk::kLapTimeSentinel)
      drk::Store<uint32_t>(lap, drk::lap::kTrueLapTime, duration);
    if (duration == 0) drk::Store<uint32_t>(lap, drk::lap::kField114, 0);
    // Laps follow each other without gaps, whatever starts the file held: durations of 60000,
    // 40000 and 0 ms start at 0, 60000 and 100000.
    drk::Store<uint32_t>(lap, drk::lap::kStart, start);
    start += duration;
  }
  if (version == 500 || version == 550) {
    const uint32_t firmware = HeaderValue<uint32_t>(drk::header::kFirmware);
    const uint16_t hardware = HeaderValue<uint16_t>(drk::header::kHardwareMinor);
    // BuildVersionTexts would show firmware 0x200010 as 2.00.01. The 16-bit hardware value has the
    // minor byte low and the major byte high, so 311, or 0x137, is 01.37.
    const bool oneRun = firmware < 0x200010 || family == 3 ||
                        ((family == 5 || family == 9 || family == 10) && hardware < 311);
    if (oneRun) {
      for (int32_t i = 0; i < laps; ++i) drk::Store<uint16_t>(Lap(i), drk::lap::kRun, 1);
    }
  }
  for (int32_t i = 1; i < laps; ++i) {
    const uint16_t previous = drk::Load<uint16_t>(Lap(i - 1), drk::lap::kRun);
    const uint16_t own = drk::Load<uint16_t>(Lap(i), drk::lap::kRun);
    // A run number that falls is taken for a new run, and its whole stretch of laps is renumbered
    // together: 1, 2, 1, 1 becomes 1, 2, 3, 3.
    if (own >= previous) continue;
    const uint16_t next = static_cast<uint16_t>(previous + 1);
    for (int32_t j = i; j < laps && drk::Load<uint16_t>(Lap(j), drk::lap::kRun) == own; ++j) {
      drk::Store<uint16_t>(Lap(j), drk::lap::kRun, next);
    }
  }
  for (int32_t i = 1; i < laps; ++i) {
    const uint8_t* previous = Lap(i - 1);
    uint8_t* lap = Lap(i);
    if (drk::Load<uint16_t>(previous, drk::lap::kRun) != drk::Load<uint16_t>(lap, drk::lap::kRun)) continue;
    const int16_t before = drk::Load<int16_t>(previous, drk::lap::kNumber);
    // Compares with the number just corrected, so a repeat pushes the later ones up: 1, 2, 2, 3 in
    // one run becomes 1, 2, 3, 4.
    if (drk::Load<int16_t>(lap, drk::lap::kNumber) <= before) {
      drk::Store<int16_t>(lap, drk::lap::kNumber, static_cast<int16_t>(before + 1));
    }
  }
  FindBestLaps();
}

// Rebuilds the run table with one record for each run number the laps use, in order of first
// appearance; records no lap refers to are dropped. On false the old tables are untouched.
bool CDRK::SyncRunsWithLaps() {
  const int32_t laps = std::min<int32_t>(LapCount(), static_cast<int32_t>(laps_.size() / drk::kLapSize));
  if (laps < 1) return false;
  // Tables over every 16-bit run number keep a file of thousands of runs linear.
  std::vector<uint16_t> numbers;
  std::vector<bool> listed(uint32_t{1} << 16, false);
  for (int32_t i = 0; i < laps; ++i) {
    const uint16_t run = drk::Load<uint16_t>(Lap(i), drk::lap::kRun);
    if (listed[run]) continue;
    listed[run] = true;
    numbers.push_back(run);
  }
  // With run numbers in ascending order, a last one of 0 means that no lap names a run other than
  // 0.
  if (numbers.back() == 0) return false;
  std::vector<uint8_t> runs;
  std::vector<uint8_t> summaries;
  try {
    runs.assign(numbers.size() * drk::kRunSize, 0);
    summaries.assign(numbers.size() * drk::kRunSummarySize, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const uint32_t oldRuns = static_cast<uint32_t>(runs_.size() / drk::kRunSize);
  constexpr uint32_t kNoRecord = UINT32_MAX;
  std::vector<uint32_t> firstRecord(uint32_t{1} << 16, kNoRecord);
  // Going backwards lets the lowest index win when a run number occurs twice: for records of runs
  // 1, 2, 1, run 1 maps to record 0.
  for (uint32_t j = oldRuns; j-- > 0;) firstRecord[drk::Load<uint16_t>(Run(j), 0)] = j;
  for (size_t k = 0; k < numbers.size(); ++k) {
    uint8_t* run = runs.data() + k * drk::kRunSize;
    const uint32_t j = firstRecord[numbers[k]];
    // A run without an old record keeps only its number; the rest of its record and its summary
    // stay zero.
    if (j == kNoRecord) {
      drk::Store<uint16_t>(run, 0, numbers[k]);
      continue;
    }
    std::memcpy(run, Run(j), drk::kRunSize);
    std::memcpy(summaries.data() + k * drk::kRunSummarySize, RunSummary(j), drk::kRunSummarySize);
  }
  runs_ = std::move(runs);
  runSummaries_ = std::move(summaries);
  drk::Store<uint16_t>(session_.data(), drk::session::kRunCount, static_cast<uint16_t>(numbers.size()));
  // From version 600 the expected length has a term for each run, so it changes with the table.
  if (Version() >= 600) SetHeaderValue<uint32_t>(drk::header::kStoredLength, ExpectedFileLength());
  return true;
}

uint32_t CDRK::ExpectedFileLength() const {
  const uint64_t measures = CountOf(MeasureCount());
  const uint64_t laps = CountOf(LapCount());
  const uint64_t raw = HeaderValue<uint32_t>(drk::header::kRawSize);
  const uint16_t version = Version();
  uint64_t length;
  if (version >= 600) {
    length = raw + 4128 * uint64_t{RunCount()} +
             96 * uint64_t{drk::Load<uint16_t>(session_.data(), drk::session::kExtraCount)} +
             1056 * measures + 288 * laps + 2272;
  } else if (version >= 500) {
    // Clearing the low 16 bits rounds down to a multiple of 65536. In version 500, 100 measures
    // and 10 laps give 418 * 256 = 107008, rounded to 65536, and with 0x10000 added 131072 beyond
    // tailSize_.
    length = tailSize_ + (((4 * measures + laps + 8) * 256) & ~uint64_t{0xFFFF}) +
             (version >= 550 ? 0x30000 : 0x10000);
  } else {
    // The inverse of the subtraction by which ComputeSizes finds the raw size for these versions.
    length = raw + 668 * measures + 134 * laps + 510;
  }
  return static_cast<uint32_t>(length);
}

// Removes all math measures unless the first is marked as current, and answers how many went; 0
// means nothing changed.
int CDRK::DropStaleMathMeasures() {
  const int32_t math = HeaderValue<int16_t>(drk::header::kMathCount);
  const int32_t stored = std::max(StoredCount(), 0);
  // The table must hold at least one record past the recorded ones before the mark in it can be
  // read.
  if (math <= 0 || measures_.size() < (static_cast<size_t>(stored) + 1) * drk::kMeasureSize) return 0;
  if (drk::Load<int32_t>(Measure(stored), drk::measure::kCurrentMath) == 1) return 0;
  const int32_t reference = ReferenceSpeed();
  SetHeaderValue<int16_t>(drk::header::kMeasureCount, static_cast<int16_t>(stored));
  SetHeaderValue<int16_t>(drk::header::kMathCount, 0);
  // Only recorded samples remain, at 2 bytes in the raw block and 4 as floats, hence twice the raw
  // size.
  SetHeaderValue<uint32_t>(drk::header::kFloatSize, 2 * HeaderValue<uint32_t>(drk::header::kRawSize));
  // The reference speed was one of the dropped measures: the first recorded measure of kind 3
  // takes over, or -1 if there is none, and the distance is computed again from that choice.
  if (reference >= stored) {
    int32_t first = -1;
    for (int32_t i = 0; i < stored && first < 0; ++i) {
      if (drk::Load<int16_t>(Measure(i), drk::measure::kKind) == 3) first = i;
    }
    SetHeaderValue<int16_t>(drk::header::kReferenceSpeed, static_cast<int16_t>(first));
    ComputeDistance();
  }
  SetHeaderValue<uint32_t>(drk::header::kStoredLength, ExpectedFileLength());
  modified_ = 1;
  if (!measureList_.empty()) BuildMeasureList();
  return math;
}
