// The body readers: each version's measures, laps, runs and samples brought into the form of
// the newest versions. Sizes of the header are checked against the file before anything is
// allocated, so a damaged header gives code 1 rather than an allocation of its size.
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/drk_input.h"
#include "parsers/drk/loader/rate_table.h"
#include "parsers/drk/loader/recording_span.h"

namespace {

// A negative count becomes 0; converted straight to unsigned it would turn into a huge number and
// spoil the size sums.
uint64_t CountOf(int32_t value) {
  return value > 0 ? static_cast<uint64_t>(value) : 0;
}

// Reads one record of a version-600/700 body behind its 32-byte record header; false when the
// sum differs (the record is still read) or the file ends.
bool ReadSummed(DrkInput& input, std::initializer_list<std::pair<uint8_t*, size_t>> records) {
  // The 32-bit word at offset 4 of this header is the sum over the bytes of all records that
  // follow it, taken together.
  uint8_t recordHeader[drk::kGroupHeaderSize];
  bool ok = input.Read(recordHeader, sizeof recordHeader);
  uint32_t sum = 0;
  for (const auto& [record, size] : records) {
    // The read stands before ok in the condition, so every record is still read after a failure
    // and the input moves on as far as it can.
    ok = input.Read(record, size) && ok;
    sum += drk::DrkByteSum(record, size);
  }
  return ok && sum == drk::Load<uint32_t>(recordHeader, 4);
}

}  // namespace

// The readers from version 400 on share one road; the versions differ in the records around
// each measure and lap, in what follows the laps, and in where the samples lie.
class DrkReader {
 public:
  // The version is taken once, here, and every choice of layout rests on it. The CDRK object must
  // therefore know its version before a reader is made.
  DrkReader(CDRK& file, int& code) : f_(file), code_(code), version_(file.Version()) {}

  // Gives 1 on success. On a failure that goes through Fail it gives 0, with the reason in code
  // and the buffers freed.
  int Read(const std::u16string& path, int& dropped, bool noSamples);
  int ReadVersion100(const std::u16string& path, bool noSamples);

 private:
  bool Summed() const { return version_ >= 600; }
  bool WithSensors() const { return version_ >= 500; }
  // Bytes one measure takes up in the file, used to check the header's counts and to find what is
  // left for samples. It must stay in step with what ReadMeasures reads: record, sensor block from
  // version 500, record header from 600.
  uint64_t MeasureRecordBytes() const {
    return drk::kMeasureSize + (WithSensors() ? drk::kSensorSize : 0) +
           (Summed() ? drk::kGroupHeaderSize : 0);
  }
  // The same sum for a lap, which has to match ReadLaps.
  uint64_t LapRecordBytes() const {
    return drk::kLapSize + (WithSensors() ? drk::kLapExtraSize : 0) + (Summed() ? drk::kGroupHeaderSize : 0);
  }
  // Returns 0 so that a reader can leave with one statement. Buffers are freed here, so no record
  // pointer may be used afterwards.
  int Fail(int code) {
    code_ = code;
    f_.FreeBuffers();
    return 0;
  }
  bool ReadMeasures(DrkInput& input, int32_t count);
  bool ReadLaps(DrkInput& input);
  bool ReadRunsAndExtras(DrkInput& input);
  void CutSampleCounts(uint64_t rawBytesPresent);
  // Where a version-550 file's samples of measure 0 or 1 start; 2 gives where its tail starts.
  uint64_t Version550SamplesAt(int32_t measure) const {
    // The division rounds down to a multiple of 65536. With 100 laps and 100 measures, 500 * 256 +
    // 2047 = 130047 gives a base of 65536, so measure 0 starts at 131072, measure 1 at 196608 and
    // the tail at 262144.
    const uint64_t base =
        ((CountOf(f_.LapCount()) + 4 * CountOf(f_.MeasureCount())) * 256 + 2047) / 65536 * 65536;
    return base + 65536 * static_cast<uint64_t>(measure + 1);
  }
  bool ReadSamples(DrkInput& input);
  void LogLapsOfVersion600() const;

  CDRK& f_;
  int& code_;
  uint16_t version_;
  // Once false it stays false, so a whole group of records can be read before it is looked at.
  bool sumsMatch_ = true;
  bool wholeFile_ = false;  // as long as its header says
};

// Below version 600 a short read returns false at once. From 600 on it counts as a sum that
// differs: the function still returns true, and the caller must test sumsMatch_ as well. The
// tables must already have room for count records.
bool DrkReader::ReadMeasures(DrkInput& input, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* measure = f_.Measure(i);
    if (Summed()) {
      if (!ReadSummed(input, {{measure, drk::kMeasureSize}, {f_.Sensor(i), drk::kSensorSize}}))
        sumsMatch_ = false;
    } else if (!input.Read(measure, drk::kMeasureSize) ||
               (WithSensors() && !input.Read(f_.Sensor(i), drk::kSensorSize))) {
      return false;
    }
  }
  return true;
}

// Follows the same rule as ReadMeasures: from version 600 on, trouble shows in sumsMatch_ and not
// in the return value. Before version 500 the file has no extra blocks, so those stay as they were
// allocated.
bool DrkReader::ReadLaps(DrkInput& input) {
  for (int32_t i = 0; i < f_.LapCount(); ++i) {
    uint8_t* lap = f_.Lap(i);
    uint8_t* extra = f_.lapExtras_.data() + static_cast<size_t>(i) * drk::kLapExtraSize;
    if (Summed()) {
      if (!ReadSummed(input, {{lap, drk::kLapSize}, {extra, drk::kLapExtraSize}})) sumsMatch_ = false;
    } else if (!input.Read(lap, drk::kLapSize) || (WithSensors() && !input.Read(extra, drk::kLapExtraSize))) {
      return false;
    }
  }
  return true;
}

// Only used from version 600 on, where the runs follow the laps and the extra records follow the
// runs. A short read and a wrong sum both end as false, which the caller reports as code 3.
bool DrkReader::ReadRunsAndExtras(DrkInput& input) {
  for (uint32_t i = 0; i < f_.RunCount(); ++i) {
    if (!ReadSummed(input, {{f_.Run(i), drk::kRunSize}})) sumsMatch_ = false;
  }
  // No extra records are read once a sum of any earlier record has failed.
  if (!sumsMatch_) return false;
  const uint32_t extras = drk::Load<uint16_t>(f_.SessionBlock(), drk::session::kExtraCount);
  for (uint32_t i = 0; i < extras; ++i) {
    if (!ReadSummed(input, {{f_.extras_.data() + i * drk::kExtraRecordSize, drk::kExtraRecordSize}}))
      sumsMatch_ = false;
  }
  return sumsMatch_;
}

// Stored measures keep only the samples the raw block holds. In a file of its stated length the
// block is whole, so a count larger than the whole block is the fault, not the block: that measure
// takes what the others' counts leave of it, rather than every later measure's samples as its own.
void DrkReader::CutSampleCounts(uint64_t rawBytesPresent) {
  // The header's raw size is lowered to what the file can hold, so the counts below are measured
  // against real data.
  uint64_t rawBytes = std::min<uint64_t>(f_.HeaderValue<uint32_t>(drk::header::kRawSize), rawBytesPresent);
  f_.SetHeaderValue<uint32_t>(drk::header::kRawSize, static_cast<uint32_t>(rawBytes));
  uint64_t used = 0;
  const int32_t stored = std::min(f_.StoredCount(), f_.MeasureCount());
  int32_t first = 0;
  if (version_ == 550) {
    // Its two stored measures lie each at a place of its own, whatever the other's count: what
    // the file holds from that place on bounds it.
    for (; first < 2 && first < stored; ++first) {
      const uint64_t at = Version550SamplesAt(first);
      // Bytes from the measure's place to the end of the file, halved into 16-bit samples. The
      // inner min makes this 0 when the place lies past the end.
      const uint64_t held = (rawBytesPresent - std::min(rawBytesPresent, at)) / 2;
      const uint64_t kept = std::min<uint64_t>(f_.SampleCount(first), held);
      drk::Store<uint32_t>(f_.Measure(first), drk::measure::kSampleCount, static_cast<uint32_t>(kept));
      used += 2 * kept;
    }
    // The others have no samples in the file: they keep their counts and read as the raw block
    // leaves them. Only a count far beyond the recording is a damaged one, and all of them
    // together take no more than the float block may hold.
    const uint64_t recordingMs = f_.RecordingSpanMs();
    // Counted in floats: the block limit is in bytes, four to a float, while used has two bytes to
    // a sample. The room therefore starts out without the samples of the first two measures.
    uint64_t room = f_.LargestFloatBlock() / 4 - std::min(f_.LargestFloatBlock() / 4, used / 2);
    for (; first < stored; ++first) {
      const uint64_t periodMs =
          DrkRateOf(drk::Load<int16_t>(f_.Measure(first), drk::measure::kRateCode)).periodMs;
      uint64_t count = f_.SampleCount(first);
      // A damaged count is replaced by what the recording time allows, for example 60000 ms at a
      // period of 100 ms gives 600.
      if (BeyondRecording(count * periodMs, recordingMs)) count = recordingMs / periodMs;
      const uint64_t kept = std::min(count, room);
      drk::Store<uint32_t>(f_.Measure(first), drk::measure::kSampleCount, static_cast<uint32_t>(kept));
      room -= kept;
      used += 2 * kept;
    }
    // The raw size is raised to cover the measures without samples in the file, and capped because
    // the header field has 32 bits.
    rawBytes = std::min<uint64_t>(std::max(rawBytes, used), 0xFFFFFFFFu);
    f_.SetHeaderValue<uint32_t>(drk::header::kRawSize, static_cast<uint32_t>(rawBytes));
  } else if (wholeFile_) {
    const uint64_t room = rawBytes / 2;
    // Counts that fit on their own are summed first, and the first oversized one gets the
    // remainder. With room for 1000 samples, counts of 300, 5000 and 200 become 300, 500 and 200;
    // a second oversized measure would get 0.
    uint64_t fitting = 0;
    for (int32_t i = 0; i < stored; ++i) {
      if (f_.SampleCount(i) <= room) fitting += f_.SampleCount(i);
    }
    uint64_t rest = room - std::min(room, fitting);
    for (int32_t i = 0; i < stored; ++i) {
      if (f_.SampleCount(i) <= room) continue;
      drk::Store<uint32_t>(f_.Measure(i), drk::measure::kSampleCount, static_cast<uint32_t>(rest));
      rest = 0;
    }
  }
  // Hands out the raw block in measure order until it is used up: 1000 bytes hold 500 samples, so
  // counts of 300 and 400 become 300 and 200. For version 550 first has already reached stored,
  // and nothing is done here.
  for (int32_t i = first; i < stored; ++i) {
    const uint64_t count = f_.SampleCount(i);
    const uint64_t room = (rawBytes - std::min(rawBytes, used)) / 2;
    const uint64_t kept = std::min(count, room);
    drk::Store<uint32_t>(f_.Measure(i), drk::measure::kSampleCount, static_cast<uint32_t>(kept));
    used += 2 * kept;
  }
}

// Three ways by version: 550 reads its two series from their fixed places, 500 has a reader of its
// own, and the others hand over the open file.
bool DrkReader::ReadSamples(DrkInput& input) {
  if (version_ == 550) {
    size_t at = 0;
    for (int32_t i = 0; i < 2 && i < f_.StoredCount() && i < f_.MeasureCount(); ++i) {
      // The two series lie apart in the file but are packed one behind the other in raw_, so the
      // second may only have what the first left.
      const size_t count = std::min<size_t>(f_.SampleCount(i), f_.raw_.size() - at);
      input.Seek(Version550SamplesAt(i));
      input.ReadOrZero(f_.raw_.data() + at, count * 2);
      at += count;
    }
    const uint64_t tail = Version550SamplesAt(2);
    // A file that ends before the tail would start has a tail of 0; the plain unsigned difference
    // would be huge.
    f_.tailSize_ = input.Length() > tail ? input.Length() - tail : 0;
    return true;
  }
  if (version_ == 500) {
    const uint64_t tail = drk::Load<uint32_t>(f_.SessionBlock(), drk::session::kTailOffset);
    f_.tailSize_ = input.Length() > tail ? input.Length() - tail : 0;
    input.Seek(tail);
    return f_.ReadVersion500Samples(input, code_) != 0;
  }
  // Each stored measure's samples are read when the measure is decoded (CDRK::RawSamples).
  f_.LeaveRawSamplesInFile(std::move(input));
  return true;
}

void DrkReader::LogLapsOfVersion600() const {
  if (!LogIsEnabled(0, 6)) return;
  const char* function = "CDRK::ReadDrackFileVers600";
  // The note starts at byte 120 of the text block and may fill its 240 bytes without a NUL, hence
  // the bounded length.
  const uint8_t* note = f_.TextBlock() + 120;
  const std::u16string text = Utf8ToWStr(
      std::string(reinterpret_cast<const char*>(note), strnlen(reinterpret_cast<const char*>(note), 240)));
  LogMessage(0, 6, nullptr, __LINE__, function, u"\n%s\n", text.c_str());
  int64_t accumulated = 0;
  uint32_t trueTotal = 0;
  for (int32_t i = 0; i < f_.LapCount(); ++i) {
    const uint8_t* lap = f_.Lap(i);
    const uint32_t duration = drk::Load<uint32_t>(lap, drk::lap::kDuration);
    const uint32_t trueTime = drk::Load<uint32_t>(lap, drk::lap::kTrueLapTime);
    // Signed and 64-bit, because the true time may be shorter than the stored duration.
    const int64_t difference = int64_t{trueTime} - duration;
    trueTotal += trueTime;
    LogMessage(0, 6, nullptr, __LINE__, function,
               u"Lap %d / %u -> tsulgiro %u dwTempoGiroVero %u diff (accum) %ld (%d) lunghezza %u "
               u"lunghezzaVera %u\n",
               static_cast<int>(drk::Load<int16_t>(lap, drk::lap::kNumber)),
               static_cast<unsigned>(drk::Load<uint16_t>(lap, drk::lap::kRun)), duration, trueTime,
               static_cast<long>(difference), static_cast<int>(accumulated),
               drk::Load<uint32_t>(lap, drk::lap::kStart) + duration, trueTotal);
    // Added after the line is logged, so each line shows the sum over the laps before it:
    // differences of 5 and -2 are logged with 0 and 5.
    accumulated += difference;
  }
}

// Measures are read twice: once to learn the sizes, then again into tables of their final size.
// Laps, runs, extra records and samples follow in file order, so a step that leaves the input
// elsewhere would shift all the later ones.
int DrkReader::Read(const std::u16string& path, int& dropped, bool noSamples) {
  code_ = 0;
  DrkInput input;
  if (!input.Open(path)) return Fail(1);
  if (!f_.ReadFixedBlocks(input, code_)) return Fail(code_);
  // Compared before the header is corrected below, because CutSampleCounts treats a file of its
  // stated length differently from one cut short.
  wholeFile_ = f_.HeaderValue<uint32_t>(drk::header::kStoredLength) == input.Length();
  if (!wholeFile_) {
    f_.SetHeaderValue<uint32_t>(drk::header::kStoredLength, static_cast<uint32_t>(input.Length()));
    f_.modified_ = 1;
  }
  // Every record the header announces must lie within the file.
  const uint64_t records =
      CountOf(f_.MeasureCount()) * MeasureRecordBytes() + CountOf(f_.LapCount()) * LapRecordBytes() +
      (Summed() ? uint64_t{f_.RunCount()} * (drk::kRunSize + drk::kGroupHeaderSize) +
                      uint64_t{drk::Load<uint16_t>(f_.SessionBlock(), drk::session::kExtraCount)} *
                          (drk::kExtraRecordSize + drk::kGroupHeaderSize)
                : 0);
  // Checked before the first allocation, so that a damaged count cannot ask for more records than
  // the file could contain.
  if (records > input.Left()) return Fail(1);
  if (!f_.AllocateBuffers(false, false)) return Fail(1);
  const uint64_t measuresAt = input.Position();
  if (!ReadMeasures(input, f_.MeasureCount())) return Fail(1);
  if (!sumsMatch_) return Fail(3);
  f_.ComputeSizes();
  // An upper bound for the sample bytes. Versions 500 to 599 find their samples by absolute place,
  // so the whole length stands in. For the others it is what remains after the measures, less the
  // laps, runs and extra records still to come.
  const uint64_t rawPresent =
      version_ >= 500 && version_ < 600
          ? input.Length()
          : input.Left() - (records - CountOf(f_.MeasureCount()) * MeasureRecordBytes());
  CutSampleCounts(rawPresent);
  // The counts may just have been cut, so the sizes are worked out again before the final
  // allocation.
  f_.ComputeSizes();
  // dropped is set only for versions below 500, yet the skip further down uses it for every
  // version, so a caller has to pass it in as 0.
  if (version_ < 500) {
    dropped = f_.DropStaleMathMeasures();
    if (dropped > 0) DEVICELIB_LOG(0, 6, "CDRK::ReadDrackFileVers400", u"Eliminati i canali matematici !!\n");
  }
  // The measure records are read again into the tables of their final sizes.
  if (!f_.AllocateBuffers(true, true)) return Fail(1);
  // Goes back to the first measure record. The second reading brings back the counts as the file
  // has them, so they are cut again afterwards.
  input.Seek(measuresAt);
  if (!ReadMeasures(input, f_.MeasureCount())) return Fail(1);
  if (!sumsMatch_) return Fail(3);
  f_.ComputeSizes();
  CutSampleCounts(rawPresent);
  // The records of dropped measures still lie in the file before the laps and have to be passed
  // over. Only versions below 500 drop any, and there a record has no sensor block or header
  // around it.
  input.Skip(static_cast<uint64_t>(dropped) * drk::kMeasureSize);
  f_.FixMeasures();
  if (!ReadLaps(input)) return Fail(1);
  if (!sumsMatch_) return Fail(3);
  // These versions have no run records in the file, so all laps are put into run 1 before the runs
  // are matched to them.
  if (version_ < 500) {
    for (int32_t i = 0; i < f_.LapCount(); ++i) drk::Store<uint16_t>(f_.Lap(i), drk::lap::kRun, 1);
  }
  f_.FixLaps();
  f_.FollowMeasuresTheLapsCover();
  if (version_ == 600) LogLapsOfVersion600();
  if (Summed() && !ReadRunsAndExtras(input)) return Fail(3);
  // SyncRunsWithLaps stands first in the condition so that it runs for every version; only the
  // modified mark is limited to 600 and up.
  if (f_.SyncRunsWithLaps() && Summed()) f_.modified_ = 1;
  f_.FindBestLaps();
  if (!noSamples) {
    // A reader that failed without naming a reason is reported as code 1.
    if (!ReadSamples(input)) return Fail(code_ == 0 ? 1 : code_);
    f_.SetMeasurePointers(true, true);
  } else if (version_ == 500) {
    return 0;
  }
  return 1;
}

// Converts the old layout in memory: old records go into temporary buffers, the header is
// rewritten as version 451, the final tables are allocated, and the records are then carried over
// field by field.
int DrkReader::ReadVersion100(const std::u16string& path, bool noSamples) {
  code_ = 0;
  DrkInput input;
  if (!input.Open(path)) return Fail(1);
  if (!f_.ReadFixedBlocks(input, code_)) return Fail(code_ == 0 ? 1 : code_);
  const uint64_t measures = CountOf(f_.MeasureCount());
  const uint64_t laps = CountOf(f_.LapCount());
  // The old measure records have a size of their own, so the check uses that one and not
  // kMeasureSize.
  if (measures * drk::kOldMeasureSize + laps * drk::kLapSize > input.Left()) return Fail(1);
  std::vector<uint8_t> oldMeasures;
  std::vector<uint8_t> oldLaps;
  std::vector<float> oldSamples;
  try {
    oldMeasures.resize(measures * drk::kOldMeasureSize);
    oldLaps.resize(laps * drk::kLapSize);
    if (!input.Read(oldMeasures.data(), oldMeasures.size()) || !input.Read(oldLaps.data(), oldLaps.size()))
      return Fail(1);
    // The samples buffer of the format is the float size and a margin; only what the file
    // holds of it is kept.
    const uint64_t wanted = (uint64_t{f_.HeaderValue<uint32_t>(drk::header::kFloatSize)} + 50000) / 4 * 4;
    // A header size of 100000 asks for 150000 bytes, or 37500 floats; with 80000 bytes left in the
    // file, 20000 are kept.
    oldSamples.resize(static_cast<size_t>(std::min(wanted, input.Left()) / 4));
    input.ReadOrZero(oldSamples.data(), oldSamples.size() * 4);
  } catch (const std::bad_alloc&) {
    return Fail(1);
  } catch (const std::length_error&) {
    return Fail(1);
  }

  const uint32_t duration = f_.HeaderValue<uint32_t>(drk::header::kDuration);
  std::vector<int16_t> rateCodes(measures);
  std::vector<uint32_t> counts(measures);
  uint64_t samplesLeft = oldSamples.size();
  for (size_t i = 0; i < measures; ++i) {
    int16_t old = drk::Load<int16_t>(oldMeasures.data() + i * drk::kOldMeasureSize, 46);
    // Old rate codes lie one below the present ones, and codes from 6 up are taken as 1. So 5
    // becomes 6, while 7 becomes 2.
    if (old >= 6) old = 1;
    rateCodes[i] = static_cast<int16_t>(old + 1);
    // A measure holds only the samples the file has.
    const uint64_t count = std::min<uint64_t>(duration / DrkRateOf(rateCodes[i]).periodMs, samplesLeft);
    counts[i] = static_cast<uint32_t>(count);
    // Measures share the samples in file order, so in a short file the later ones get fewer or
    // none.
    samplesLeft -= count;
  }
  // A first lap numbered 0 means that all laps are renumbered from 1, whatever numbers the others
  // had.
  if (laps > 0 && drk::Load<int16_t>(oldLaps.data(), drk::lap::kNumber) == 0) {
    for (size_t i = 0; i < laps; ++i)
      drk::Store<int16_t>(oldLaps.data() + i * drk::kLapSize, drk::lap::kNumber, static_cast<int16_t>(i + 1));
  }
  for (size_t i = 0; i < laps; ++i)
    drk::Store<uint16_t>(oldLaps.data() + i * drk::kLapSize, drk::lap::kRun, 1);

  // Measures beyond the stored ones are not carried over, which is why the math count becomes 0.
  // The min keeps the stored count within the records actually read.
  const int16_t stored =
      static_cast<int16_t>(std::min<int32_t>(f_.StoredCount(), static_cast<int32_t>(measures)));
  f_.SetHeaderValue<uint16_t>(drk::header::kVersion, 451);
  f_.SetHeaderValue<int16_t>(drk::header::kMeasureCount, stored);
  f_.SetHeaderValue<int16_t>(drk::header::kMathCount, 0);
  f_.SetHeaderValue<int16_t>(drk::header::kReferenceSpeed, -1);
  uint64_t storedSamples = 0;
  for (int32_t i = 0; i < std::max<int16_t>(stored, 0); ++i) storedSamples += counts[static_cast<size_t>(i)];
  // Two bytes per raw sample; the float size below is twice that, four bytes per sample.
  const uint32_t rawBytes = static_cast<uint32_t>(2 * storedSamples);
  f_.SetHeaderValue<uint32_t>(drk::header::kRawSize, rawBytes);
  f_.SetHeaderValue<uint32_t>(drk::header::kFloatSize, 2 * rawBytes);
  f_.SetHeaderValue<uint32_t>(
      drk::header::kStoredLength,
      static_cast<uint32_t>(stored * drk::kMeasureSize + 510 + laps * drk::kLapSize + rawBytes));
  if (!f_.AllocateBuffers(true, true)) return Fail(1);

  for (int32_t i = 0; i < f_.MeasureCount(); ++i) {
    const uint8_t* old = oldMeasures.data() + static_cast<size_t>(i) * drk::kOldMeasureSize;
    uint8_t* m = f_.Measure(i);
    std::memcpy(m + drk::measure::kName, old, 30);
    // The old record has 16-bit words here and the new one 32-bit words, so the values are
    // widened.
    drk::Store<uint32_t>(m, drk::measure::kWord30, drk::Load<uint16_t>(old, 30));
    drk::Store<uint32_t>(m, drk::measure::kWord34, drk::Load<uint16_t>(old, 32));
    drk::Store<uint32_t>(m, drk::measure::kWord38, 1);
    drk::Store<uint32_t>(m, drk::measure::kWord42, 0);
    drk::Store<int16_t>(m, drk::measure::kFilterFlags, 0);
    drk::Store<int16_t>(m, drk::measure::kSensorCode, drk::Load<int16_t>(old, 36));
    drk::Store<int16_t>(m, drk::measure::kRateCode, rateCodes[static_cast<size_t>(i)]);
    drk::Store<uint32_t>(m, drk::measure::kSampleCount, counts[static_cast<size_t>(i)]);
    drk::Store<uint32_t>(m, drk::measure::kWordA, drk::Load<uint32_t>(old, 38));
    drk::Store<uint32_t>(m, drk::measure::kWordB, drk::Load<uint32_t>(old, 42));
    drk::Store<uint32_t>(m, drk::measure::kWord84, drk::Load<uint32_t>(old, 50));
    drk::Store<uint32_t>(m, drk::measure::kWord88, drk::Load<uint32_t>(old, 54));
    // Together with the next line this copies 20 bytes in one unbroken stretch, the five float
    // parameters that the sensor conversions read.
    std::memcpy(m + drk::measure::kParameters, old + 58, 16);
    std::memcpy(m + drk::measure::kParameters + 16, old + 74, 4);
    // Scale 1 and offset 0 leave the values unchanged when ProcessMeasure applies them.
    drk::Store<float>(m, drk::measure::kScale, 1.0f);
    drk::Store<float>(m, drk::measure::kOffset, 0.0f);
    DrkMeasureInfo& info = f_.Info(i);
    const DrkRate rate = DrkRateOf(rateCodes[static_cast<size_t>(i)]);
    info.periodMs = static_cast<int16_t>(rate.periodMs);
    info.rateHz = static_cast<int16_t>(rate.hz);
    info.wordA = drk::Load<uint32_t>(old, 38);
    info.wordB = drk::Load<uint32_t>(old, 42);
  }
  f_.SetMeasurePointers(true, true);
  // A file without laps or samples leaves these buffers empty: memcpy must not see their null data.
  if (const size_t n = std::min(oldLaps.size(), f_.laps_.size()))
    std::memcpy(f_.laps_.data(), oldLaps.data(), n);
  // The samples can be copied in one piece because the old block has the measures in the same
  // order, with the stored ones first.
  if (const size_t n = std::min(oldSamples.size(), f_.floats_.size()))
    std::memcpy(f_.floats_.data(), oldSamples.data(), n * sizeof(float));
  // The true lap time is not taken from the old records; the duration stands for it.
  for (int32_t i = 0; i < f_.LapCount(); ++i) {
    drk::Store<uint32_t>(f_.Lap(i), drk::lap::kTrueLapTime,
                         drk::Load<uint32_t>(f_.Lap(i), drk::lap::kDuration));
  }
  f_.FindBestLaps();
  if (!noSamples) {
    // Raw samples have to be made before the floats are cleared, since they are computed from
    // them. Afterwards the measures can be decoded from raw data like those of a newer file.
    for (int32_t i = 0; i < f_.StoredCount() && i < f_.MeasureCount(); ++i) f_.ValueToRaw(i);
    std::fill(f_.floats_.begin(), f_.floats_.end(), 0.0f);
  }
  return 1;
}

// Leaves the caller's dropped count untouched, as the unnamed parameter shows.
int CDRK::ReadDrackFileVers100(const std::u16string& path, int&, bool noSamples, int& code) {
  return DrkReader(*this, code).ReadVersion100(path, noSamples);
}
// This and the readers below share one path: the layout follows from the version that the CDRK
// object reports, not from which of them is called.
int CDRK::ReadDrackFileVers400(const std::u16string& path, int& dropped, bool noSamples, int& code) {
  return DrkReader(*this, code).Read(path, dropped, noSamples);
}
int CDRK::ReadDrackFileVers500(const std::u16string& path, int& dropped, bool noSamples, int& code) {
  return DrkReader(*this, code).Read(path, dropped, noSamples);
}
int CDRK::ReadDrackFileVers550(const std::u16string& path, int& dropped, bool noSamples, int& code) {
  return DrkReader(*this, code).Read(path, dropped, noSamples);
}
int CDRK::ReadDrackFileVers600(const std::u16string& path, int& dropped, bool noSamples, int& code) {
  return DrkReader(*this, code).Read(path, dropped, noSamples);
}
int CDRK::ReadDrackFileVers700(const std::u16string& path, int& dropped, bool noSamples, int& code) {
  return DrkReader(*this, code).Read(path, dropped, noSamples);
}
