// The conversion's driver: the two walks over the stream in windows of 16 pages, the laps and
// channels of the converted file, its header and records, the samples per channel, the padding
// and the appended image.
#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/datetime/date_time.h"
#include "parsers/drk/analysis_data/analysis_converter.h"
#include "parsers/drk/loader/drk_layout.h"

using namespace analysis;

namespace {

tm LocalNow() {
  tm now{};
  GetLocalDateTime(now);
  return now;
}

}  // namespace

bool CDRKvers500::EndRunIn(const uint8_t* page) {
  uint32_t run = 0;
  const uint8_t* at = page + kPageSize - 2 * kEndRunWindowWords;
  for (uint32_t k = 0; k < kEndRunWindowWords; ++k, at += 2) {
    run = at[0] == 0xFF && at[1] == 0xFF ? run + 1 : 0;
    if (run > kEndRunLength) return true;
  }
  return false;
}

// Reads the next page of the stream; last is set when it ends the recorded data (an end run
// in its last 8 KiB, or the file's end). What a short read leaves of the page is erased memory.
bool CDRKvers500::ReadPage(uint8_t* into, bool& last) {
  const size_t got = daa_.ReadAt(readAt_, into, kPageSize);
  // Pass 2 copies the image into the converted file as it reads it, before the decoder
  // changes anything in the window.
  if (imageAt_ != 0 && got > 0 && !dra_.WriteAt(imageAt_ + readAt_, into, got)) imageFailed_ = true;
  readAt_ += got;
  ++pageCounter_;
  if (got < kPageSize) {
    std::fill(into + got, into + kPageSize, 0xFF);
    last = true;
  } else if (EndRunIn(into)) {
    last = true;
  }
  return got > 0;
}

// One walk over the stream. Pages are read 16 at a time behind the page carried over from the
// previous window; the 17th lands in the look-ahead slot and starts the next window. Ends when
// the decoder finds the end run, or when no page is left that has not been decoded. Behind the
// last page read, one page of erased memory is as far as the decoder can look: it stops in
// the end run there.
bool CDRKvers500::WalkStream() {
  readAt_ = streamStart_;
  pageCounter_ = 0;
  uint8_t* const window = window_.get();
  uint8_t* const slot = window + kWindowBytes;
  bool last = false;
  bool slotFilled = ReadPage(slot, last);
  while (slotFilled) {
    std::memcpy(window, slot, kPageSize);
    slotFilled = false;
    size_t next = 1;
    for (; next <= kWindowPages && !last && pageCounter_ < kPageLimit; ++next) {
      const bool got = ReadPage(window + next * kPageSize, last);
      if (next == kWindowPages) slotFilled = got;
      if (!got) break;
    }
    if (next <= kWindowPages) std::fill(window + next * kPageSize, window + (next + 1) * kPageSize, 0xFF);
    if (DecodeWindow() >= 0) break;
  }
  return true;
}

void CDRKvers500::BuildDraHeader(int family) {
  // The best lap: the shortest of type 1, else the shortest of all.
  uint32_t best = 0;
  bool found = false;
  for (int pass = 0; pass < 2 && !found; ++pass) {
    for (uint32_t i = 0; i < lapCount_; ++i) {
      if (pass == 0 && items_[i].kind != 1) continue;
      if (!found || items_[i].durationMs < items_[best].durationMs) best = i;
      found = true;
    }
  }
  uint64_t duration = 0;
  for (uint32_t i = 0; i < lapCount_; ++i) duration += items_[i].durationMs;
  const uint64_t channels = channels_.size();
  const uint64_t laps = lapCount_;
  front_.assign(static_cast<size_t>(dra::SampleStart(channels, laps)), 0);
  uint8_t* h = front_.data();
  drk::Store<uint16_t>(h, 0, 0x4452);
  drk::Store<uint16_t>(h, 2, 500);
  const std::string date = DateTimeToShortText(clock_ ? clock_() : LocalNow());
  std::memcpy(h + dra::header::kDateTime, date.data(), std::min<size_t>(date.size(), 39));
  drk::Store<uint32_t>(h, dra::header::kDuration, static_cast<uint32_t>(duration));
  drk::Store<uint32_t>(h, dra::header::kSamplesTimes4, static_cast<uint32_t>(totalSamples_ * 4));
  drk::Store<int16_t>(h, dra::header::kChannels, static_cast<int16_t>(channels));
  drk::Store<int16_t>(h, dra::header::kLaps, static_cast<int16_t>(laps));
  drk::Store<int16_t>(h, 100, static_cast<int16_t>(channels));
  drk::Store<uint32_t>(h, 104, endCounter_);
  drk::Store<uint32_t>(h, 108, static_cast<uint32_t>(duration));
  h[120] = static_cast<uint8_t>(family);
  drk::Store<uint32_t>(h, dra::header::kSampleBytes, static_cast<uint32_t>(totalSamples_ * 2));
  if (found) {
    drk::Store<int16_t>(h, 128, static_cast<int16_t>(best + 1));
    drk::Store<uint32_t>(h, 132, items_[best].durationMs);
  }
  h[136] = flagByte_;
  h[140] = 255;
  drk::Store<uint32_t>(h, 144, 0x215050);
  drk::Store<uint32_t>(h, 152, configurationWord_);
  drk::Store<uint32_t>(h, dra::header::kLength, static_cast<uint32_t>(front_.size() + totalSamples_ * 2));

  uint8_t* s = h + dra::kSessionAt;
  drk::Store<uint32_t>(s, 12, deviceCode_ != 0 ? deviceCode_ : configurationWord_);
  drk::Store<int16_t>(s, 18, 1);

  uint8_t* r = h + dra::kFrontSize;
  for (size_t i = 0; i < channels; ++i) {
    std::memcpy(r, channelRecords_.data() + i * dra::kChannelRecordSize, dra::kChannelRecordSize);
    r += dra::kChannelRecordSize + dra::kSensorRecordSize;
  }
  for (uint32_t i = 0; i < lapCount_; ++i) {
    const AnalysisItem& item = items_[i];
    drk::Store<uint32_t>(r, dra::lap::kStart, item.startMs);
    drk::Store<uint32_t>(r, dra::lap::kDuration, item.durationMs);
    drk::Store<int16_t>(r, dra::lap::kNumber, item.lapNumber);
    drk::Store<uint32_t>(r, dra::lap::kSamples, item.samples);
    r[dra::lap::kType] = item.kind;
    drk::Store<uint16_t>(r, dra::lap::kFlags, item.flags);
    drk::Store<uint16_t>(r, dra::lap::kCounter, item.counter);
    drk::Store<int16_t>(r, dra::lap::kValid, 1);
    r += dra::kLapRecordSize + dra::kLapExtraSize;
  }
  if (found) drk::Store<int16_t>(h, 156, 0);
}

bool CDRKvers500::WriteDra() {
  // Each channel's region, in channel order, from the sample start.
  dataStart_ = front_.size();
  uint64_t at = 0;
  for (ChannelOut& c : channels_) {
    c.sampleAt = at;
    c.written = 0;
    at += c.samples;
  }
  const size_t sampleBytes = static_cast<size_t>(2 * at);
  dataEnd_ = dataStart_ + sampleBytes;
  // The sample part is put together in memory, in the loader's block when it holds it all as
  // the block's measures lay it out.
  const bool laidOut = BlockLaidOutAsRegions();
  if (sampleBlock_ != nullptr && sampleBlockBytes_ > 0 && sampleBlockBytes_ >= sampleBytes && laidOut) {
    samples_ = sampleBlock_;
  } else {
    ownSamples_.reset(new uint8_t[std::max<size_t>(sampleBytes, 1)]);
    samples_ = ownSamples_.get();
  }
  if (!dra_.WriteAt(0, front_.data(), front_.size())) return false;
  BuildChannelTurn();
  StartPass(2);
  imageAt_ = (dataEnd_ / kPageSize + 1) * kPageSize;
  WalkStream();
  const uint64_t imageReadTo = readAt_;
  if (imageFailed_) return false;
  // What the second walk did not reach of a region is zeros, as the file leaves it.
  for (const ChannelOut& c : channels_) {
    std::memset(samples_ + 2 * (c.sampleAt + c.written), 0, 2 * size_t{c.samples - c.written});
  }
  if (!dra_.WriteAt(dataStart_, samples_, sampleBytes)) return false;
  if (sampleBlock_ != nullptr && sampleBlockBytes_ > 0 && laidOut) {
    const size_t kept = std::min(sampleBytes, sampleBlockBytes_);
    if (samples_ != sampleBlock_) std::memcpy(sampleBlock_, samples_, kept);
    std::memset(sampleBlock_ + kept, 0, sampleBlockBytes_ - kept);
  } else if (sampleBlock_ != nullptr && sampleBlockBytes_ > 0) {
    CopyIntoLayout();
  }
  ownSamples_.reset();
  samples_ = nullptr;
  return WriteImage(imageReadTo);
}

// Whether every measure of the block starts where its channel's region does: a file whose
// counts disagree with its stream (one cut short in its tail) would otherwise give a measure the
// samples of the channels before or after it.
bool CDRKvers500::BlockLaidOutAsRegions() const {
  uint64_t at = 0;
  for (size_t i = 0; i < layout_.size() && i < channels_.size(); ++i) {
    if (channels_[i].sampleAt != at) return false;
    at += layout_[i];
  }
  return true;
}

void CDRKvers500::CopyIntoLayout() {
  std::memset(sampleBlock_, 0, sampleBlockBytes_);
  const uint64_t blockSamples = sampleBlockBytes_ / 2;
  uint64_t at = 0;
  for (size_t i = 0; i < layout_.size() && i < channels_.size() && at < blockSamples; ++i) {
    const uint64_t n = std::min<uint64_t>({layout_[i], channels_[i].samples, blockSamples - at});
    std::memcpy(sampleBlock_ + 2 * at, samples_ + 2 * channels_[i].sampleAt, static_cast<size_t>(2 * n));
    at += layout_[i];
  }
}

// Zeros up to the next multiple of 64 KiB (a whole 64 KiB when the samples end on one), then
// what the second walk has not copied of the image: what lies before the stream and behind
// the pages it read. The window, which the walks are done with, carries the bytes.
bool CDRKvers500::WriteImage(uint64_t copiedTo) {
  uint8_t* const chunk = window_.get();
  const size_t padding = static_cast<size_t>(imageAt_ - dataEnd_);
  std::memset(chunk, 0, padding);
  if (!dra_.WriteAt(dataEnd_, chunk, padding)) return false;
  // A file that ends early ends the image there.
  const uint64_t length = daa_.Length();
  uint64_t end = length;
  const auto copy = [&](uint64_t from, uint64_t to) {
    for (uint64_t at = from; at < to;) {
      const size_t got =
          daa_.ReadAt(at, chunk, static_cast<size_t>(std::min<uint64_t>(to - at, kWindowBufferBytes)));
      if (got == 0) {
        end = std::min(end, at);
        return true;
      }
      if (!dra_.WriteAt(imageAt_ + at, chunk, got)) return false;
      at += got;
    }
    return true;
  };
  const uint64_t front = std::min(streamStart_, length);
  if (!copy(0, front) || !copy(std::min(std::max(copiedTo, front), length), length)) return false;
  uint8_t word[4];
  drk::Store<uint32_t>(word, 0, static_cast<uint32_t>(imageAt_ + end));
  if (!dra_.WriteAt(dra::header::kLength, word, 4)) return false;
  drk::Store<uint32_t>(word, 0, static_cast<uint32_t>(imageAt_));
  return dra_.WriteAt(dra::kSessionAt, word, 4);
}

bool CDRKvers500::ConvertAnalysisCompanion(int family, int& code) {
  code = 0;
  imageAt_ = 0;
  imageFailed_ = false;
  try {
    if (!OpenAnalysisData(code, family == 7 ? kExtraChannelSlots : 0)) return false;
    LoadConfigurationPage();
    if (!daa_.IsOpen()) {
      FreeAnalysisData();
      code = 1003;
      return false;
    }
    PrepareLapScan(family);
    ResetScan();
    StartPass(1);
    WalkStream();
    if (!inItem_) CloseFinalLap();
    BuildChannelTable(family == 7 ? kFirstExtraSlot + kExtraChannelSlots : kFirstExtraSlot);
    BuildConvertedChannels();
    BuildDraHeader(family);
    if (!dra_.Create(draPath_)) {
      FreeAnalysisData();
      code = 1003;
      return false;
    }
    draCreated_ = true;
    const bool written = WriteDra();
    FreeAnalysisData();
    if (!written) {
      code = 1004;
      return false;
    }
  } catch (const std::bad_alloc&) {
    FreeAnalysisData();
    code = 1002;
    return false;
  }
  return true;
}
