#pragma once
// Framed tags of a tagged logger file and the scanner that walks a byte buffer tag by tag.
//
// A tag is "<h" name(4) length(4) version(1) ">" payload "<" name(4) bytesum(2) ">", numbers
// little-endian, names padded with NUL. The scanner reads in place: a tag it reports points into
// the caller's buffer and is valid only while that buffer lives.
#include <cstdint>
#include <string>
#include <vector>

#include "core/numeric/byte_sum.h"

struct SAtomTag {
  std::string name;  // the header's name bytes up to the first NUL
  const uint8_t* start = nullptr;
  const uint8_t* payload = nullptr;
  uint32_t payloadLength = 0;
  uint32_t totalLength = 0;  // payload + header + trailer
  uint8_t version = 0;
};

inline constexpr uint32_t kAtomTagHeaderSize = 12;
inline constexpr uint32_t kAtomTagTrailerSize = 8;
inline constexpr uint32_t kAtomTagFraming = kAtomTagHeaderSize + kAtomTagTrailerSize;
// What FoundUnknownData answers to stop the walk.
inline constexpr uint32_t kStopWalk = 0xFFFFFFFF;

class IExternalHelper {
 public:
  virtual ~IExternalHelper() = default;
  // False stops the walk.
  virtual bool FoundTag(const SAtomTag& tag) = 0;
  // Called at the first byte (offset) that is not a tag; answers the bytes consumed (at least
  // 1), or kStopWalk.
  virtual uint32_t FoundUnknownData(const uint8_t* buffer, uint32_t length, uint32_t offset) = 0;
};

// Walks the buffer: true when it reached the end, false when a callback stopped it. A null
// buffer or helper walks nothing and answers true.
bool DecodeAtomTags(const uint8_t* buffer, uint32_t length, IExternalHelper* helper);
// Appends every valid tag of the buffer in order, passing over everything else.
void DecodeAtomTags(const uint8_t* buffer, uint32_t length, std::vector<SAtomTag>& tags);
// The first valid tag at from or later: fills tag and answers the offset just after it; 0 when
// there is none.
uint32_t FindNextAtomTag(const uint8_t* buffer, uint32_t length, SAtomTag& tag, uint32_t from);
// Whether the payload's 16-bit byte sum equals the one in the trailer.
bool AtomTagByteSum(const uint8_t* trailer, const uint8_t* payload, uint32_t payloadLength);
