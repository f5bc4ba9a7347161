#include "parsers/tagged/atom_tags.h"

#include <cstring>

namespace {

uint32_t ReadU32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Whether a valid tag starts at offset; fills tag when it does. All bounds in 64 bits, so no
// length field can carry a read past the buffer.
bool IsTagAt(const uint8_t* buffer, uint64_t length, uint64_t offset, SAtomTag& tag) {
  if (offset + kAtomTagFraming > length) return false;
  const uint8_t* head = buffer + offset;
  if (head[0] != '<' || head[1] != 'h' || head[11] != '>') return false;
  const uint64_t payloadLength = ReadU32(head + 6);
  if (offset + payloadLength + kAtomTagFraming > length) return false;
  const uint8_t* payload = head + kAtomTagHeaderSize;
  const uint8_t* trailer = payload + payloadLength;
  if (trailer[0] != '<' || trailer[7] != '>') return false;
  for (int i = 0; i < 4; ++i) {
    if (head[2 + i] != trailer[1 + i]) return false;
    if (head[2 + i] == 0) break;
  }
  if (!AtomTagByteSum(trailer, payload, static_cast<uint32_t>(payloadLength))) return false;
  const char* name = reinterpret_cast<const char*>(head + 2);
  tag.name.assign(name, strnlen(name, 4));
  tag.start = head;
  tag.payload = payload;
  tag.payloadLength = static_cast<uint32_t>(payloadLength);
  tag.totalLength = static_cast<uint32_t>(payloadLength + kAtomTagFraming);
  tag.version = head[10];
  return true;
}

}  // namespace

bool AtomTagByteSum(const uint8_t* trailer, const uint8_t* payload, uint32_t payloadLength) {
  const uint16_t stored = static_cast<uint16_t>(trailer[5] | (trailer[6] << 8));
  return ByteSum16(payload, payloadLength) == stored;
}

bool DecodeAtomTags(const uint8_t* buffer, uint32_t length, IExternalHelper* helper) {
  if (!buffer || !helper || length <= 4) return true;
  uint64_t offset = 0;
  SAtomTag tag;
  // The last 20 bytes never start anything the walk looks at.
  while (offset + kAtomTagFraming < length) {
    if (IsTagAt(buffer, length, offset, tag)) {
      if (!helper->FoundTag(tag)) return false;
      offset += tag.totalLength;
      continue;
    }
    const uint32_t consumed = helper->FoundUnknownData(buffer, length, static_cast<uint32_t>(offset));
    if (consumed == kStopWalk) return false;
    // A callback must consume at least one byte; one that answers 0 is taken as 1 rather than
    // walking in place for ever.
    offset += consumed == 0 ? 1 : consumed;
  }
  return true;
}

uint32_t FindNextAtomTag(const uint8_t* buffer, uint32_t length, SAtomTag& tag, uint32_t from) {
  if (!buffer || length <= 4) return 0;
  for (uint64_t offset = from; offset + kAtomTagFraming < length; ++offset) {
    if (IsTagAt(buffer, length, offset, tag)) return static_cast<uint32_t>(offset + tag.totalLength);
  }
  return 0;
}

void DecodeAtomTags(const uint8_t* buffer, uint32_t length, std::vector<SAtomTag>& tags) {
  SAtomTag tag;
  for (uint32_t next = FindNextAtomTag(buffer, length, tag, 0); next != 0;
       next = FindNextAtomTag(buffer, length, tag, next)) {
    tags.push_back(tag);
  }
}
