// The pair stream of the analysis data: samples routed to their channel slots by the sequence
// table, items (laps, splits, events) with their headers and running byte sums, and the end
// of the recorded data. Pass 1 indexes the items and counts samples; pass 2 writes them.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "parsers/drk/analysis_data/analysis_converter.h"

using namespace analysis;

namespace {

// A duration in whole ms; one past what 32 bits hold is their largest.
uint32_t TruncatedMs(float ms) {
  return ms >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}

constexpr uint8_t kItemMarker = 0x90;
constexpr uint8_t kItemEnd = 0xD0;
constexpr uint8_t kEvent = 0xD1;
constexpr uint8_t kItemHeader = 0xD2;
constexpr int kEventPairs = 3;
constexpr int kHeaderPairs = 5;

bool IsMarker(uint8_t second) {
  return second == kItemMarker || second == kItemEnd || second == kEvent || second == kItemHeader;
}

// The pairs from `from` on that are plain samples (no marker in the second byte, not an erased
// word 0xFFFF), at most `most` of them; sum gets the sum of their bytes, modulo 256.
size_t PlainSampleRun(const uint8_t* from, size_t most, uint8_t& sum) {
  size_t k = 0;
  uint64_t total = 0;
#if defined(__SSE2__)
  const __m128i erased = _mm_set1_epi16(-1);
  const __m128i marker = _mm_set1_epi16(kItemMarker);
  const __m128i end = _mm_set1_epi16(kItemEnd);
  const __m128i event = _mm_set1_epi16(kEvent);
  const __m128i header = _mm_set1_epi16(kItemHeader);
  __m128i wide = _mm_setzero_si128();
  for (; k + 8 <= most; k += 8) {
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * k));
    const __m128i second = _mm_srli_epi16(pairs, 8);
    const __m128i found =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(pairs, erased), _mm_cmpeq_epi16(second, marker)),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(second, end), _mm_cmpeq_epi16(second, event)),
                                  _mm_cmpeq_epi16(second, header)));
    if (_mm_movemask_epi8(found) != 0) break;
    wide = _mm_add_epi64(wide, _mm_sad_epu8(pairs, _mm_setzero_si128()));
  }
  total = static_cast<uint64_t>(_mm_cvtsi128_si64(wide)) +
          static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(wide, wide)));
#endif
  for (; k < most; ++k) {
    const uint8_t a = from[2 * k];
    const uint8_t c = from[2 * k + 1];
    if (IsMarker(c) || (a == 0xFF && c == 0xFF)) break;
    total += a + c;
  }
  sum = static_cast<uint8_t>(total);
  return k;
}

}  // namespace

void CDRKvers500::ResetScan() {
  lapCount_ = 0;
  runningStart_ = 0;
  sampleCount_ = 0;
  lapCounter_ = 0;
  markerKinds34_ = 0;
  inItem_ = false;
  slotSamples_.fill(0);
  skipList_.fill(0);
  skipNext_ = 0;
  totalSkips_ = 0;
}

void CDRKvers500::StartPass(int pass) {
  pass_ = pass;
  reader_ = AnalysisWordReader{};
  reader_.window = std::span<const uint8_t>(window_.get(), kWindowBufferBytes);
  headerStep_ = 0;
  pendingSkip_ = 0;
  sequencePosition_ = 0;
  endCounter_ = 0;
  itemSkips_ = 0;
  inItem_ = false;
  splitMode_ = false;
  splitIndex_ = -1;
  // The skip list names an item by the end that closes it: the samples before end 1 belong to
  // the item that end 1 closes.
  writeEnable_ = !Skipped(1);
}

float CDRKvers500::ExpectedDuration(uint32_t samples) const {
  // A sequence without sample slots gives no rate: durations of 0 rather than a division by 0.
  if (samples < 2 || lapFrequency_ == 0) return 0;
  return (static_cast<float>(samples) - 1.5f) / static_cast<float>(lapFrequency_) * 1000.0f;
}

void CDRKvers500::ClearReusedEntry() {
  if (lapCount_ >= kFilledLapEntries) items_[lapCount_] = AnalysisItem{};
}

void CDRKvers500::CloseItem() {
  AnalysisItem& item = CurrentItem();
  // Held against the expected duration as computed; only the duration taken is truncated.
  const float expected = ExpectedDuration(item.samples);
  if (std::fabs(static_cast<double>(item.durationMs) - static_cast<double>(expected)) > 500.0) {
    item.durationMs = TruncatedMs(expected);
    item.flags = static_cast<uint16_t>(item.flags | 0x8000);
  }
  item.startMs = runningStart_;
  runningStart_ += item.durationMs;
  item.counter = lapCounter_;
  sampleCount_ = 0;
  itemSkips_ = 0;
  lapCounter_ = 0;
  if (splitMode_) return;
  if (lapCount_ < kFilledLapEntries) {
    ++lapCount_;
  } else {
    ClearReusedEntry();
  }
}

void CDRKvers500::CloseFinalLap() {
  AnalysisItem& item = CurrentItem();
  const int16_t previous = lapCount_ == 0 ? 0 : items_[std::min(lapCount_, kFilledLapEntries) - 1].lapNumber;
  item = AnalysisItem{};
  item.samples = sampleCount_;
  item.durationMs = TruncatedMs(ExpectedDuration(sampleCount_));
  item.kind = 10;
  item.lapNumber = lapCount_ == 0                   ? 1
                   : lapCount_ >= kFilledLapEntries ? previous
                                                    : static_cast<int16_t>(previous + 1);
  item.counter = lapCounter_;
  item.startMs = runningStart_;
  runningStart_ += item.durationMs;
  if (lapCount_ < kFilledLapEntries) ++lapCount_;
}

void CDRKvers500::SkipBookkeeping() {
  itemSkips_ = std::min(itemSkips_ + 1, kItemSkipCap);
  ++totalSkips_;
  skipList_[skipNext_] = static_cast<int32_t>(endCounter_);
  if (skipNext_ < kSkipListSize - 1) ++skipNext_;
}

int CDRKvers500::EndItem() {
  const bool sumMatches = reader_.lastBytes[0] == reader_.previousSum;
  reader_.sum = 0;
  ++endCounter_;
  if (pass_ == 2) {
    writeEnable_ = !Skipped(static_cast<int32_t>(endCounter_ + 1));
    return 1;
  }
  if (!sumMatches) {
    SkipBookkeeping();
    return 0;
  }
  return 1;
}

bool CDRKvers500::ContinueSkip() {
  while (pendingSkip_ > 0) {
    if (!reader_.NextWord()) return false;
    --pendingSkip_;
  }
  return true;
}

bool CDRKvers500::ContinueItemHeader() {
  while (headerStep_ >= 1 && headerStep_ <= kHeaderPairs) {
    if (!reader_.NextWord()) return false;
    const uint16_t v = reader_.word;
    AnalysisItem& item = CurrentItem();
    switch (headerStep_) {
      case 1:
        if (!splitMode_) {
          item.lapNumber = static_cast<int16_t>(v & 0xFFF);
        } else {
          // Below 0x1000 the index would be -1: no split to record.
          splitIndex_ = v > 0xAFFF ? 0 : static_cast<int>(v / 4096) - 1;
          if (splitIndex_ >= 0) item.splitKind[static_cast<size_t>(splitIndex_)] = splitMarker_;
        }
        break;
      case 2:
        lowWord_ = v;
        break;
      case 3: {
        const uint32_t time = (static_cast<uint32_t>(v) << 16) + lowWord_;
        if (!splitMode_) {
          item.durationMs = time;
        } else if (splitIndex_ >= 0) {
          item.splitTime[static_cast<size_t>(splitIndex_)] = time;
        }
        break;
      }
      case 4:
        item.flags = static_cast<uint16_t>(item.flags | v);
        break;
      default:
        EndItem();
        item.lastHeaderByte = reader_.lastBytes[1];
        item.skipCount = static_cast<uint16_t>(itemSkips_);
        if (!splitMode_) {
          item.samples = sampleCount_;
          if (sampleCount_ != 0) CloseItem();
        }
        break;
    }
    ++headerStep_;
  }
  headerStep_ = 0;
  return true;
}

// Erased memory at the position. Every 0xFFFF word among the next 4096 is zeroed, later runs
// included, and read again as a sample of 0, so a run zeroed ahead adds nothing to the running
// sum when the decoder reaches it. A run of more than 255 words ends the recorded data where it
// starts: the zeroing stops in front of it, so the samples between a short run and it are still
// read, and one that crosses the 4096th word is measured whole rather than read as zeros.
bool CDRKvers500::ZeroErasedWords() {
  uint8_t* const from = window_.get() + reader_.position;
  const size_t room = (kWindowBufferBytes - reader_.position) / 2;
  const size_t examined = std::min<size_t>(kEndRunWindowWords, room);
  const auto erased = [from](size_t k) { return from[2 * k] == 0xFF && from[2 * k + 1] == 0xFF; };
  size_t stop = examined;
  for (size_t k = 0; k < examined;) {
    if (!erased(k)) {
      ++k;
      continue;
    }
    size_t end = k;
    while (end < room && end - k <= kEndRunLength && erased(end)) ++end;
    if (end - k > kEndRunLength) {
      stop = k;
      break;
    }
    k = end;
  }
  if (stop == 0) return false;
  for (size_t k = 0; k < stop; ++k) {
    if (erased(k)) from[2 * k] = from[2 * k + 1] = 0;
  }
  return true;
}

void CDRKvers500::BuildSequenceTurn() {
  turnPosition_.clear();
  turnSlot_.clear();
  turnSlots_.clear();
  turnSlotSamples_.fill(0);
  turnCounted_ = 0;
  std::vector<uint32_t> entryOf(sequenceLength_, 0);
  for (uint32_t i = 0; i < sequenceLength_; ++i) {
    const uint8_t slot = sequence_[i];
    if (!IsSampleSlot(slot)) continue;
    entryOf[i] = static_cast<uint32_t>(turnPosition_.size());
    turnPosition_.push_back(i);
    turnSlot_.push_back(slot);
    if (turnSlotSamples_[slot]++ == 0) turnSlots_.push_back(slot);
    if (slot < kFixedSlots || family_ == 7) ++turnCounted_;
  }
  // A sample at a position that is no sample entry goes to the next one that is (at most one
  // full turn on).
  turnEntryAt_.assign(sequenceLength_, 0);
  for (uint32_t i = 0; i < sequenceLength_; ++i) {
    if (nextSampleEntry_[i] >= 0) turnEntryAt_[i] = entryOf[static_cast<size_t>(nextSampleEntry_[i])];
  }
}

void CDRKvers500::BuildChannelTurn() {
  const size_t none = channels_.size();
  turnChannel_.assign(turnSlot_.size(), static_cast<uint8_t>(none));
  turnChannelSamples_.assign(none, 0);
  for (size_t e = 0; e < turnSlot_.size(); ++e) {
    const int16_t index = slotChannel_[turnSlot_[e]];
    if (index < 0) continue;
    turnChannel_[e] = static_cast<uint8_t>(index);
    ++turnChannelSamples_[static_cast<size_t>(index)];
  }
  // Each channel's entries of the turn, in order, one channel after the other.
  channelEntriesAt_.assign(none, 0);
  for (size_t i = 1; i < none; ++i)
    channelEntriesAt_[i] = channelEntriesAt_[i - 1] + turnChannelSamples_[i - 1];
  channelEntries_.assign(turnSlot_.size(), 0);
  std::vector<uint32_t> next(channelEntriesAt_);
  for (size_t e = 0; e < turnSlot_.size(); ++e) {
    if (turnChannel_[e] < none) channelEntries_[next[turnChannel_[e]]++] = static_cast<uint32_t>(e);
  }
}

// Pass 1: count samples from turn entry `entry` on; whole turns add each slot's share at once.
void CDRKvers500::CountSamples(uint32_t& entry, size_t count) {
  const uint32_t turn = static_cast<uint32_t>(turnSlot_.size());
  const auto one = [&] {
    const uint8_t slot = turnSlot_[entry];
    ++slotSamples_[slot];
    if (slot < kFixedSlots || family_ == 7) ++sampleCount_;
    entry = entry + 1 == turn ? 0 : entry + 1;
  };
  for (; count > 0 && entry != 0; --count) one();
  if (count >= turn) {
    const size_t turns = count / turn;
    const uint32_t times = static_cast<uint32_t>(turns);
    for (uint8_t slot : turnSlots_) slotSamples_[slot] += times * turnSlotSamples_[slot];
    sampleCount_ += times * turnCounted_;
    count -= turns * turn;
  }
  for (; count > 0; --count) one();
}

// Pass 2: the pairs from turn entry `entry` on into their channels' regions (zeros while
// writing is off); never beyond the samples pass 1 counted for a channel.
void CDRKvers500::PlaceSamples(uint32_t& entry, const uint8_t* pairs, size_t count) {
  const uint32_t turn = static_cast<uint32_t>(turnSlot_.size());
  const auto one = [&] {
    const uint8_t index = turnChannel_[entry];
    if (index < channels_.size()) {
      ChannelOut& c = channels_[index];
      if (c.written < c.samples) {
        uint8_t* to = samples_ + 2 * (c.sampleAt + c.written);
        to[0] = writeEnable_ ? pairs[0] : 0;
        to[1] = writeEnable_ ? pairs[1] : 0;
        ++c.written;
      }
    }
    pairs += 2;
    entry = entry + 1 == turn ? 0 : entry + 1;
  };
  for (; count > 0 && entry != 0; --count) one();
  if (count >= turn && writeEnable_) {
    const size_t turns = count / turn;
    bool room = true;
    for (size_t i = 0; i < channels_.size(); ++i) {
      room = room && channels_[i].written + uint64_t{turnChannelSamples_[i]} * turns <= channels_[i].samples;
    }
    if (room) {
      PlaceWholeTurns(pairs, turns);
      pairs += 2 * turns * turn;
      count -= turns * turn;
    }
  }
  for (; count > 0; --count) one();
}

// Whole turns from entry 0, each channel's room checked. Turns are taken a few at a time, as
// many as fit in 16 KiB, and each channel gathers its pairs from them.
void CDRKvers500::PlaceWholeTurns(const uint8_t* pairs, size_t turns) {
  const size_t turn = turnSlot_.size();
  const size_t n = channels_.size();
  uint8_t* to[kMostChannels];
  for (size_t i = 0; i < n; ++i) to[i] = samples_ + 2 * (channels_[i].sampleAt + channels_[i].written);
  const size_t group = std::max<size_t>(1, 8192 / turn);
  for (size_t first = 0; first < turns; first += group) {
    const size_t count = std::min(group, turns - first);
    const uint8_t* const block = pairs + 2 * first * turn;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t m = turnChannelSamples_[i];
      const uint32_t* const entries = channelEntries_.data() + channelEntriesAt_[i];
      uint8_t* out = to[i];
      for (size_t t = 0; t < count; ++t, out += 2 * size_t{m}) {
        const uint8_t* const from = block + 2 * t * turn;
        for (uint32_t k = 0; k < m; ++k) std::memcpy(out + 2 * k, from + 2 * size_t{entries[k]}, 2);
      }
      to[i] = out;
    }
  }
  for (size_t i = 0; i < n; ++i)
    channels_[i].written += static_cast<uint32_t>(turns * turnChannelSamples_[i]);
}

// A run of pairs that are all plain samples, with the sum of their bytes: the reader moves past
// them as it would pair by pair (the running sums, the last pair), and they are routed by the
// turn of the sequence.
void CDRKvers500::TakePlainSamples(size_t run, uint8_t sum) {
  const uint8_t* const pairs = window_.get() + reader_.position;
  const size_t last = 2 * (run - 1);
  reader_.sum = static_cast<uint8_t>(reader_.sum + sum);
  reader_.previousSum = static_cast<uint8_t>(reader_.sum - pairs[last] - pairs[last + 1]);
  reader_.lastBytes[0] = pairs[last];
  reader_.lastBytes[1] = pairs[last + 1];
  reader_.word = static_cast<uint16_t>(pairs[last + 1] << 8 | pairs[last]);
  reader_.position += static_cast<uint32_t>(2 * run);
  RouteSamples(pairs, run);
}

void CDRKvers500::RouteSamples(const uint8_t* pairs, size_t count) {
  inItem_ = false;
  // A sequence without sample entries drops every sample.
  if (turnSlot_.empty()) return;
  uint32_t entry = turnEntryAt_[sequencePosition_];
  if (pass_ == 1) {
    CountSamples(entry, count);
  } else {
    PlaceSamples(entry, pairs, count);
  }
  sequencePosition_ = turnPosition_[entry];
}

bool CDRKvers500::StoreSample() {
  if (reader_.word == 0xFFFF) {
    reader_.position -= 2;
    return ZeroErasedWords();
  }
  RouteSamples(window_.get() + reader_.position - 2, 1);
  return true;
}

int CDRKvers500::DecodeWindow() {
  reader_.position = 0;
  // What the previous window left open continues here.
  if (!ContinueSkip()) return -1;
  if (headerStep_ != 0 && !ContinueItemHeader()) return -1;
  while (reader_.position < kWindowBytes) {
    uint8_t sum = 0;
    const size_t run =
        PlainSampleRun(window_.get() + reader_.position, (kWindowBytes - reader_.position) / 2, sum);
    if (run > 0) {
      TakePlainSamples(run, sum);
      continue;
    }
    if (!reader_.NextWord()) return -1;
    const uint8_t a = reader_.lastBytes[0];
    const uint8_t c = reader_.lastBytes[1];
    switch (c) {
      case kItemMarker:
        if (a != 0) {
          inItem_ = true;
          if (pass_ == 1) {
            AnalysisItem& item = CurrentItem();
            item.kind = a;
            if (a == 3 || a == 4) {
              ++markerKinds34_;
              ++lapCounter_;
            }
            item.samples = sampleCount_;
            CloseItem();
          }
        } else {
          ++endCounter_;
          inItem_ = false;
          if (pass_ == 2) writeEnable_ = !Skipped(static_cast<int32_t>(endCounter_ + 1));
          if (pass_ == 1 && sequencePosition_ != 0) SkipBookkeeping();
          sequencePosition_ = 0;
        }
        break;
      case kItemEnd:
        inItem_ = false;
        EndItem();
        if (pass_ == 1 && sequencePosition_ != 0) SkipBookkeeping();
        sequencePosition_ = 0;
        break;
      case kEvent:
        inItem_ = false;
        pendingSkip_ = kEventPairs;
        if (!ContinueSkip()) return -1;
        break;
      case kItemHeader:
        inItem_ = true;
        if (a == 2 || a == 3 || a == 4 || a == 5 || a == 7) sequencePosition_ = 0;
        if (pass_ == 1 && sampleCount_ != 0) {
          splitMode_ = a == 14 || a == 15;
          splitMarker_ = a;
          if (a <= 13) CurrentItem().kind = a;
          if (a > 15) CurrentItem().kind = 10;
          headerStep_ = 1;
          if (!ContinueItemHeader()) return -1;
        } else {
          EndItem();
          pendingSkip_ = kHeaderPairs;
          if (!ContinueSkip()) return -1;
        }
        break;
      default:
        if (!StoreSample()) return static_cast<int>(reader_.position);
        break;
    }
  }
  return -1;
}
