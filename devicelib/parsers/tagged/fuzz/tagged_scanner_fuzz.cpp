// Any bytes through both forms of the tag scanner: every reported tag must lie inside the
// buffer and be framed as the format says, and the walk must end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "parsers/tagged/atom_tags.h"

namespace {

void CheckTag(const SAtomTag& tag, const uint8_t* data, size_t size) {
  const uint8_t* end = data + size;
  if (tag.start < data || tag.start + tag.totalLength > end) std::abort();
  if (tag.totalLength != tag.payloadLength + kAtomTagFraming) std::abort();
  if (tag.payload != tag.start + kAtomTagHeaderSize || tag.start[0] != '<' || tag.name.size() > 4)
    std::abort();
}

// Consumes a step taken from the byte it is handed, so that walks move on in uneven strides.
class Walker : public IExternalHelper {
 public:
  Walker(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool FoundTag(const SAtomTag& tag) override {
    CheckTag(tag, data_, size_);
    return tag.version != 0xEE;
  }
  uint32_t FoundUnknownData(const uint8_t* buffer, uint32_t length, uint32_t offset) override {
    if (offset >= length) std::abort();
    const uint8_t b = buffer[offset];
    if (b == 0xFF) return kStopWalk;
    return b % 8 + 1;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Walker walker(data, size);
  DecodeAtomTags(data, static_cast<uint32_t>(size), &walker);
  std::vector<SAtomTag> tags;
  DecodeAtomTags(data, static_cast<uint32_t>(size), tags);
  for (const SAtomTag& tag : tags) {
    CheckTag(tag, data, size);
    // Sub-tags inside a payload, as the configuration tag holds them.
    std::vector<SAtomTag> inner;
    DecodeAtomTags(tag.payload, tag.payloadLength, inner);
    for (const SAtomTag& sub : inner) CheckTag(sub, tag.payload, tag.payloadLength);
  }
  return 0;
}
