/*
 * Reads sections until the input is used up, appending the fixes of each to one list. A file needs
 * at least one section, and bytes left behind a section must begin another.
 */
#include "parsers/drk/companions/rrk_file.h"

#include "parsers/drk/companions/companion_blocks.h"

using namespace drk_companion;

namespace {

constexpr size_t kHeadRecordBytes = 32;
constexpr size_t kNsolRecordBytes = 64;
constexpr size_t kFixOffset = 4;

// One section: false when its headers are missing or wrong.
bool ReadSection(DrkInput& input, std::vector<GpsFixRecord>& fixes) {
  uint8_t head[kHeadRecordBytes];
  if (!ReadBlockHeader(input, "HEAD") || !input.Read(head, sizeof head) || !HasTag(head, "HEAD") ||
      !ReadBlockHeader(input, "NSOL"))
    return false;
  const uint32_t count = ReadAt<uint32_t>(head, 14);
  const size_t before = fixes.size();
  uint8_t record[kNsolRecordBytes];
  for (uint32_t i = 0; i < count && ReadTaggedRecord(input, record, sizeof record, "NSOL"); ++i) {
    GpsFixRecord fix;
    std::memcpy(fix.bytes, record + kFixOffset, sizeof fix.bytes);
    fixes.push_back(fix);
  }
  if (before > 0 && fixes.size() > before) {
    // The last fix before this section has already been shifted itself, so offsets add up: if the
    // first section ends at 1000 and the second at its own 500, the third starts from 1500. An
    // empty section leaves the offset as it was.
    const uint32_t offset = fixes[before - 1].LoggerTimeMs();
    for (size_t i = before; i < fixes.size(); ++i) fixes[i].SetLoggerTimeMs(fixes[i].LoggerTimeMs() + offset);
  }
  return true;
}

}  // namespace

bool ReadRrkFile(const std::u16string& path, std::vector<GpsFixRecord>& fixes) {
  fixes.clear();
  try {
    DrkInput input;
    if (!input.Open(path)) return false;
    do {
      if (!ReadSection(input, fixes)) return false;
    } while (input.Left() > 0);
    return true;
  } catch (...) {
    return false;
  }
}
