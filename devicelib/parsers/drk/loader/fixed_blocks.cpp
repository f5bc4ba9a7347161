// The start of a ".drk" file: the header and the fixed blocks of its version.
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/drk_input.h"

uint32_t drk::DrkByteSum(const uint8_t* bytes, size_t length) {
  if (!bytes) return 0;
  uint32_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum += bytes[i];
  return sum;
}

namespace {

// One group of a version-600/700 start: its 32-byte header, then the blocks it sums.
// A file that ends inside a group reads as zeros from there, as its sum then shows.
bool ReadGroup(DrkInput& input, std::initializer_list<std::pair<uint8_t*, size_t>> blocks) {
  const bool whole = input.Left() >= drk::kGroupHeaderSize;
  uint8_t groupHeader[drk::kGroupHeaderSize];
  input.ReadOrZero(groupHeader, sizeof groupHeader);
  uint32_t sum = 0;
  bool present = whole;
  for (const auto& [block, size] : blocks) {
    present = present && input.Left() >= size;
    input.ReadOrZero(block, size);
    sum += drk::DrkByteSum(block, size);
  }
  return present && sum == drk::Load<uint32_t>(groupHeader, 4);
}

}  // namespace

// What the file does not hold reads as zeros, as a plain read of the file would leave it: the
// checks of the load then name the fault (length, sums, counts).
bool CDRK::ReadFixedBlocks(DrkInput& input, int& code) {
  blocksRead_ = false;
  input.Seek(0);
  input.ReadOrZero(header_.data(), header_.size());
  switch (Version()) {
    case 100:
    case 200:
    case 320:
    case 400:
    case 450:
    case 451:
      input.ReadOrZero(text_.data(), text_.size());
      blocksRead_ = input.Position() <= input.Length();
      return true;
    case 500:
    case 550:
      input.ReadOrZero(session_.data(), session_.size());
      input.ReadOrZero(text_.data(), text_.size());
      input.ReadOrZero(championship_.data(), championship_.size());
      blocksRead_ = input.Position() <= input.Length();
      return true;
    case 600:
    case 700: {
      // The first group's header carries the version the file is laid out in; the header read
      // again after it may say otherwise only when damaged, and the body is read as laid out.
      const uint16_t version = Version();
      input.Seek(0);
      if (ReadGroup(input, {{header_.data(), header_.size()}, {session_.data(), session_.size()}}) &&
          ReadGroup(input, {{text_.data(), text_.size()}, {championship_.data(), championship_.size()}}) &&
          ReadGroup(input, {{device_.data(), device_.size()}})) {
        SetHeaderValue<uint16_t>(drk::header::kVersion, version);
        blocksRead_ = true;
        return true;
      }
      code = 3;
      return false;
    }
    default:
      code = 2;
      return false;
  }
}
