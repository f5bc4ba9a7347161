// The pair stream of the analysis data: samples routed to their channel slots by the sequence
// table, items (laps, splits, events) with their headers and running byte sums, and the end
// of the recorded data. Pass 1 indexes the items and counts samples; pass 2 writes them.
#include <algorithm>
#include <cmath>

#include "parsers/drk/analysis_data/analysis_converter.h"

using namespace analysis;

namespace {

constexpr uint8_t kItemMarker = 0x90;
constexpr uint8_t kItemEnd = 0xD0;
constexpr uint8_t kEvent = 0xD1;
constexpr uint8_t kItemHeader = 0xD2;
constexpr int kEventPairs = 3;
constexpr int kHeaderPairs = 5;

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

uint32_t CDRKvers500::ExpectedDuration(uint32_t samples) const {
  // A sequence without sample slots gives no rate: durations of 0 rather than a division by 0.
  if (samples < 2 || lapFrequency_ == 0) return 0;
  const float ms = (static_cast<float>(samples) - 1.5f) / static_cast<float>(lapFrequency_) * 1000.0f;
  return static_cast<uint32_t>(ms);
}

void CDRKvers500::ClearReusedEntry() {
  if (lapCount_ >= kFilledLapEntries) items_[lapCount_] = AnalysisItem{};
}

void CDRKvers500::CloseItem() {
  AnalysisItem& item = CurrentItem();
  const uint32_t expected = ExpectedDuration(item.samples);
  if (std::fabs(static_cast<double>(item.durationMs) - static_cast<double>(expected)) > 500.0) {
    item.durationMs = expected;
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
  item.durationMs = ExpectedDuration(sampleCount_);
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

int CDRKvers500::NextSampleSlot() {
  // The table of the next sample entry from each position stands for the walk over the
  // entries that are no sample slots (at most one full turn).
  const int32_t at = nextSampleEntry_[sequencePosition_];
  if (at < 0) return -1;
  const uint32_t next = static_cast<uint32_t>(at) + 1 == sequenceLength_ ? 0 : static_cast<uint32_t>(at) + 1;
  sequencePosition_ = static_cast<uint32_t>(nextSampleEntry_[next]);
  return sequence_[static_cast<size_t>(at)];
}

bool CDRKvers500::StoreSample() {
  if (reader_.word == 0xFFFF) {
    reader_.position -= 2;
    return ZeroErasedWords();
  }
  inItem_ = false;
  const int slot = NextSampleSlot();
  // A sample on no sample slot, or on a slot without a channel, is dropped.
  if (slot < 0) return true;
  if (pass_ == 1) {
    if (slot < kFixedSlots || family_ == 7) ++sampleCount_;
    ++slotSamples_[static_cast<size_t>(slot)];
    return true;
  }
  const int16_t index = slotChannel_[static_cast<size_t>(slot)];
  if (index < 0) return true;
  ChannelOut& channel = channels_[static_cast<size_t>(index)];
  const uint16_t value = writeEnable_ ? reader_.word : 0;
  channel.buffer[channel.fill] = static_cast<uint8_t>(value);
  channel.buffer[channel.fill + 1] = static_cast<uint8_t>(value >> 8);
  channel.fill += 2;
  if (channel.fill >= kChannelBufferBytes) FlushChannel(channel);
  return true;
}

int CDRKvers500::DecodeWindow() {
  reader_.position = 0;
  // What the previous window left open continues here.
  if (!ContinueSkip()) return -1;
  if (headerStep_ != 0 && !ContinueItemHeader()) return -1;
  while (reader_.position < kWindowBytes) {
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
