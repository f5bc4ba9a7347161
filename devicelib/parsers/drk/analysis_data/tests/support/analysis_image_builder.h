#pragma once
// Builds version-500 analysis images ("ANALYSIS.DAA") for tests from the format: 64 KiB pages of
// erased memory (0xFF), the configuration page (slot codes and their two further bytes, the
// version word, the sequence table, channel records, the extra code table, the device code at
// 0x8004) and the pair stream behind it (samples by sequence, item headers with running sums,
// item ends, events, erased runs). It keeps the samples each slot receives, for expectations.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/devicelib/byte_append.h"

namespace analysis_test {

using test_bytes::PutAt;
using test_bytes::PutText;

constexpr size_t kPage = 65536;

inline bool IsSampleSlot(int slot) {
  return slot < 24 || (slot >= 32 && slot <= 249);
}

class AnalysisImageBuilder {
 public:
  AnalysisImageBuilder() : page_(kPage, 0xFF) {
    // No codes, flags or channel records unless a test sets them; version 1.3.0.
    for (size_t i = 0; i < 200; ++i) page_[i] = 0;
    for (size_t i = 0; i < 192; ++i) page_[7696 + i] = 0;
    for (size_t i = 0; i < 1440; ++i) page_[6144 + i] = 0;
    Version(1, 3, 0);
  }

  // Fixed slot t (0-23): its code and its two further bytes (header bytes t + 24 and t + 48).
  AnalysisImageBuilder& Code(int slot, uint8_t code, uint8_t further1 = 0, uint8_t further2 = 0) {
    page_[static_cast<size_t>(slot)] = code;
    page_[static_cast<size_t>(slot + 24)] = further1;
    page_[static_cast<size_t>(slot + 48)] = further2;
    return *this;
  }
  // Extra slot 32-95: its code and further bytes in the extra code table at 7696.
  AnalysisImageBuilder& ExtraCode(int slot, uint8_t code) {
    const size_t e = static_cast<size_t>(slot - 32);
    page_[7696 + e] = code;
    page_[7696 + e + 64] = 0;
    page_[7696 + e + 128] = 0;
    return *this;
  }
  // The 60-byte record of a slot: block C for fixed slots, block D for extra ones.
  AnalysisImageBuilder& Channel(int slot, const std::string& name, const std::string& unit) {
    const size_t at =
        slot < 24 ? 6144 + 60 * static_cast<size_t>(slot) : 2208 + 60 * static_cast<size_t>(slot - 32);
    for (size_t i = 0; i < 60; ++i) page_[at + i] = 0;
    PutText(page_, at, name, 20);
    PutText(page_, at + 20, unit, 10);
    return *this;
  }
  AnalysisImageBuilder& DeviceCode(uint32_t code) {
    PutAt<uint32_t>(page_, 0x8004, code);
    return *this;
  }
  AnalysisImageBuilder& Version(uint8_t major, uint8_t minor, uint8_t patch) {
    PutAt<uint32_t>(page_, 0xC0, uint32_t{major} << 8 | uint32_t{minor} << 16 | uint32_t{patch} << 24);
    oldLayout_ = (uint32_t{major} << 16 | uint32_t{minor} << 8 | patch) < 0x010300;
    return *this;
  }
  // The sequence table from offset 200; entries not given stay 0xFF (no sample slot).
  AnalysisImageBuilder& Sequence(const std::vector<uint8_t>& slots) {
    sequence_ = slots;
    next_.clear();
    for (size_t i = 0; i < slots.size(); ++i) page_[200 + i] = slots[i];
    return *this;
  }
  // Lap k's stored duration of the old layout (u32 at 0x2000 + 4k).
  AnalysisImageBuilder& OldLapDuration(size_t k, uint32_t ms) {
    PutAt<uint32_t>(page_, 0x2000 + 4 * k, ms);
    return *this;
  }
  AnalysisImageBuilder& PageByte(size_t offset, uint8_t value) {
    page_[offset] = value;
    return *this;
  }

  // One sample pair on the next sample slot of the sequence.
  AnalysisImageBuilder& Sample(uint16_t value) {
    const uint8_t high = static_cast<uint8_t>(value >> 8);
    if (value == 0xFFFF || high == 0x90 || high == 0xD0 || high == 0xD1 || high == 0xD2)
      throw std::invalid_argument("not a sample value");
    Pair(value);
    const int slot = NextSlot();
    if (slot >= 0) received_[slot].push_back(value);
    return *this;
  }
  // n samples; sample k gets value(k).
  template <typename F>
  AnalysisImageBuilder& Samples(size_t n, F value) {
    for (size_t k = 0; k < n; ++k) Sample(value(k));
    return *this;
  }
  // An item header: 0xD2 with its kind, then lap number (or split word), the time's low and
  // high words, the flag word and the checksum pair (running sum, last byte).
  AnalysisImageBuilder& Header(uint8_t kind, uint16_t first, uint32_t timeMs, uint16_t flags = 0,
                               bool badSum = false) {
    Pair(static_cast<uint16_t>(0xD200 | kind));
    if (kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 7) position_ = 0;
    Pair(first);
    Pair(static_cast<uint16_t>(timeMs & 0xFFFF));
    Pair(static_cast<uint16_t>(timeMs >> 16));
    Pair(flags);
    Checksum(0, badSum);
    return *this;
  }
  // An item end 0xD0 carrying the running sum (or a wrong one).
  AnalysisImageBuilder& End(bool badSum = false) {
    Checksum(0xD0, badSum);
    position_ = 0;
    return *this;
  }
  // An item end 0xD0 carrying the given sum, whatever the running sum is.
  AnalysisImageBuilder& EndWithSum(uint8_t sum) {
    stream_.push_back(sum);
    stream_.push_back(0xD0);
    sum_ = 0;
    position_ = 0;
    return *this;
  }
  // 0x90 with a kind: an item marker; with 0: an item end without a sum.
  AnalysisImageBuilder& Marker(uint8_t kind) {
    Pair(static_cast<uint16_t>(0x9000 | kind));
    if (kind == 0) position_ = 0;
    return *this;
  }
  // 0xD1 and its three ignored pairs.
  AnalysisImageBuilder& Event(uint16_t a, uint16_t b, uint16_t c) {
    Pair(0xD100);
    Pair(a);
    Pair(b);
    Pair(c);
    return *this;
  }
  // n words 0xFFFF; up to 255 of them read as samples of 0.
  // The decoder zeroes the erased words among the 4096 from the first one it reads before it
  // reads them again, so of those only that first word counts in the running sum.
  AnalysisImageBuilder& Erased(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const size_t at = stream_.size();
      const uint8_t sum = sum_;
      Pair(0xFFFF);
      if (at < zeroedUntil_) {
        sum_ = sum;
      } else {
        sum_ = static_cast<uint8_t>(sum + 0xFE);
        zeroedUntil_ = at + 2 * 4096;
      }
    }
    if (n <= 255) {
      for (size_t i = 0; i < n; ++i) {
        const int slot = NextSlot();
        if (slot >= 0) received_[slot].push_back(0);
      }
    }
    return *this;
  }
  // The stream continues at this many bytes from its start (the gap stays erased).
  AnalysisImageBuilder& SkipTo(size_t streamOffset) {
    if (streamOffset < stream_.size()) throw std::invalid_argument("backwards");
    stream_.resize(streamOffset, 0xFF);
    return *this;
  }
  size_t StreamSize() const { return stream_.size(); }

  // The samples each slot has received so far, in order.
  const std::vector<uint16_t>& Received(int slot) { return received_[slot]; }
  // The image: the configuration page, the stream from 0x10000 (0x6000 for versions below
  // 1.3.0), erased memory up to a whole page and at least one page behind the stream.
  Bytes Build() const {
    const size_t start = oldLayout_ ? 0x6000 : kPage;
    Bytes image = page_;
    const size_t end = start + stream_.size();
    image.resize(((end + kPage - 1) / kPage + 1) * kPage, 0xFF);
    for (size_t i = 0; i < stream_.size(); ++i) image[start + i] = stream_[i];
    return image;
  }

 private:
  void Pair(uint16_t value) {
    const uint8_t lo = static_cast<uint8_t>(value);
    const uint8_t hi = static_cast<uint8_t>(value >> 8);
    stream_.push_back(lo);
    stream_.push_back(hi);
    sum_ = static_cast<uint8_t>(sum_ + lo + hi);
  }
  void Checksum(uint8_t second, bool bad) {
    const uint8_t first = static_cast<uint8_t>(sum_ + (bad ? 1 : 0));
    stream_.push_back(first);
    stream_.push_back(second);
    sum_ = 0;
  }
  int NextSlot() {
    // The next sample entry from each position, cyclically (-1 without any).
    const size_t n = SequenceLength();
    if (next_.size() != n) {
      next_.assign(n, -1);
      long found = -1;
      for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = n; i-- > 0;) {
          if (IsSampleSlot(EntryAt(i))) found = static_cast<long>(i);
          next_[i] = found;
        }
      }
    }
    const long at = next_[position_];
    if (at < 0) return -1;
    position_ = static_cast<size_t>(next_[(static_cast<size_t>(at) + 1) % n]);
    return EntryAt(static_cast<size_t>(at));
  }
  size_t SequenceLength() const { return sequenceLength_; }
  int EntryAt(size_t i) const { return i < sequence_.size() ? sequence_[i] : 0xFF; }

 public:
  // The sequence length the converter uses for the logger family of the test (4000 unless set).
  AnalysisImageBuilder& SequenceLength(size_t n) {
    sequenceLength_ = n;
    next_.clear();
    return *this;
  }

 private:
  Bytes page_;
  Bytes stream_;
  std::vector<uint8_t> sequence_;
  size_t sequenceLength_ = 4000;
  size_t position_ = 0;
  std::vector<long> next_;
  uint8_t sum_ = 0;
  size_t zeroedUntil_ = 0;  // stream offset
  bool oldLayout_ = false;
  std::map<int, std::vector<uint16_t>> received_;
};

}  // namespace analysis_test
