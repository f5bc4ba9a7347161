// The tag scanner over built buffers: what reaches each callback, and where.
#include "parsers/tagged/atom_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

namespace {

// Records every callback; consumes a fixed count of unknown bytes, and may stop after n tags.
class Recorder : public IExternalHelper {
 public:
  bool FoundTag(const SAtomTag& tag) override {
    events.push_back("tag " + tag.name + " @" + std::to_string(tag.start - base));
    // The tag that reaches the limit is recorded before the walk is told to stop: with
    // stopAfterTags 2 the first tag answers 1 < 2, true, the second 2 < 2, false. Zero means no
    // limit.
    return stopAfterTags == 0 || ++tags < stopAfterTags;
  }
  uint32_t FoundUnknownData(const uint8_t*, uint32_t length, uint32_t offset) override {
    events.push_back("data @" + std::to_string(offset));
    if (consumeAll) return length - offset;
    return consume;
  }

  const uint8_t* base = nullptr;
  std::vector<std::string> events;
  uint32_t consume = 1;
  bool consumeAll = false;
  int stopAfterTags = 0;
  int tags = 0;
};

std::vector<std::string> Walk(const Bytes& bytes, Recorder& recorder, bool* answer = nullptr) {
  // Set before the walk, since FoundTag turns a tag's address into an offset from base. Events are
  // not cleared, so a recorder used for several walks accumulates them.
  recorder.base = bytes.data();
  const bool walked = DecodeAtomTags(bytes.data(), static_cast<uint32_t>(bytes.size()), &recorder);
  if (answer) *answer = walked;
  return recorder.events;
}

std::vector<std::string> Names(const Bytes& bytes) {
  std::vector<SAtomTag> tags;
  DecodeAtomTags(bytes.data(), static_cast<uint32_t>(bytes.size()), tags);
  std::vector<std::string> names;
  // Only the names are kept: a tag's start and payload point into bytes, which callers may pass as
  // a temporary.
  for (const SAtomTag& tag : tags) names.push_back(tag.name);
  return names;
}

Bytes Join(std::initializer_list<Bytes> pieces) {
  Bytes out;
  for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

}  // namespace

TEST(AtomTagScanner, ReportsTagsInPlaceWithTheirFields) {
  const Bytes bytes =
      Join({Tag("CNF", 4, TextBytes("abc")), Tag("TRK ", 0, TextBytes("Monza")), Bytes(21, 0)});
  std::vector<SAtomTag> tags;
  DecodeAtomTags(bytes.data(), static_cast<uint32_t>(bytes.size()), tags);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].name, "CNF");
  EXPECT_EQ(tags[0].start, bytes.data());
  EXPECT_EQ(tags[0].payload, bytes.data() + 12);
  EXPECT_EQ(tags[0].payloadLength, 3u);
  // Twelve header bytes come before the payload and eight trailer bytes after it: 12 + 3 + 8 = 23,
  // which is also where the second tag starts.
  EXPECT_EQ(tags[0].totalLength, 23u);
  EXPECT_EQ(tags[0].version, 4);
  EXPECT_EQ(tags[1].name, "TRK ");
  EXPECT_EQ(tags[1].start, bytes.data() + 23);
}

TEST(AtomTagScanner, CallbackWalkHandsTagsAndUnknownBytesInOrder) {
  const Bytes bytes =
      Join({Tag("RCR", 1, TextBytes("Al")), Bytes{'x', 'y'}, Tag("VEH", 1, {}), Bytes(21, 0)});
  // With consume 1 the walk steps over unknown bytes one at a time. The buffer has 65 bytes: at 44
  // there are 21 left and one more callback comes, at 45 only 20 and the walk ends, still
  // answering true.
  Recorder recorder;
  bool walked = false;
  // The empty-payload tag at 24 ends 20 bytes later; the last 20 bytes start nothing.
  EXPECT_EQ(Walk(bytes, recorder, &walked),
            (std::vector<std::string>{"tag RCR @0", "data @22", "data @23", "tag VEH @24", "data @44"}));
  EXPECT_TRUE(walked);
}

TEST(AtomTagScanner, ShortBuffersAreNotWalked) {
  Recorder recorder;
  bool walked = false;
  EXPECT_TRUE(Walk(Tag("VEH", 1, {}), recorder, &walked).empty());  // exactly 20 bytes
  EXPECT_TRUE(walked);
  EXPECT_TRUE(DecodeAtomTags(nullptr, 100, &recorder));
  const Bytes some(30, 0);
  EXPECT_TRUE(DecodeAtomTags(some.data(), 30, nullptr));
  // A tag that ends exactly at the end of a longer buffer is found only with a byte after it.
  EXPECT_EQ(Names(Join({Bytes{0}, Tag("VEH", 1, {})})), std::vector<std::string>{});
  EXPECT_EQ(Names(Join({Tag("VEH", 1, {}), Bytes{0}})), std::vector<std::string>{"VEH"});
}

TEST(AtomTagScanner, DamagedTagsAreUnknownBytesAtTheirStart) {
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  // Offsets are into the 22-byte RCR tag: length from 6, header end at 11, payload at 12 and 13,
  // trailer from 14 with its name at 15 to 18, byte sum from 19 and closing byte at 21. The sum of
  // 'A' and 'l' is 65 + 108 = 173, 0xAD, so 0xAE misses by one.
  const Case cases[] = {
      {"byte sum off by one", 19, 0xAE}, {"trailer name differs", 16, 'X'}, {"trailer opening byte", 14, '['},
      {"trailer closing byte", 21, ']'}, {"header closing byte", 11, ']'},  {"length one too long", 6, 3},
      {"length past 32 bits", 9, 0xFF},
  };
  for (const Case& c : cases) {
    Bytes bytes = Join({Tag("RCR", 1, TextBytes("Al")), Bytes(21, 0)});
    bytes[c.offset] = c.value;
    Recorder recorder;
    recorder.consumeAll = true;
    EXPECT_EQ(Walk(bytes, recorder), std::vector<std::string>{"data @0"}) << c.what;
    EXPECT_TRUE(Names(bytes).empty()) << c.what;
  }
  // Lengths up to the largest 32-bit value read nothing beyond the buffer.
  for (uint32_t length : {0x7FFFFFFFu, 0xFFFFFFECu, 0xFFFFFFFFu}) {
    Bytes bytes = Join({Tag("RCR", 1, TextBytes("Al")), Bytes(21, 0)});
    // Adding the 20 bytes of header and trailer in 32 bits would wrap 0xFFFFFFEC to 0 and
    // 0xFFFFFFFF to 19, making such a tag seem to fit.
    PutAt<uint32_t>(bytes, 6, length);
    EXPECT_TRUE(Names(bytes).empty()) << length;
  }
}

TEST(AtomTagScanner, TagInsideADamagedTagIsFound) {
  Bytes inner = Tag("VEH", 1, TextBytes("Kart"));
  Bytes outer = Tag("NTE", 1, inner);
  outer[outer.size() - 3] ^= 1;  // the outer byte sum
  const Bytes bytes = Join({outer, Bytes(21, 0)});
  EXPECT_EQ(Names(bytes), std::vector<std::string>{"VEH"});
  Recorder recorder;
  const std::vector<std::string> events = Walk(bytes, recorder);
  ASSERT_GE(events.size(), 13u);
  EXPECT_EQ(events[0], "data @0");
  // Twelve single-byte steps, events 0 to 11, cross the outer header before the inner tag is met.
  EXPECT_EQ(events[12], "tag VEH @12");
}

TEST(AtomTagScanner, CallbacksStopTheWalk) {
  const Bytes bytes = Join({Tag("RCR", 1, {}), Tag("VEH", 1, {}), Tag("CMP", 1, {}), Bytes(21, 0)});
  Recorder stopper;
  stopper.stopAfterTags = 2;
  bool walked = true;
  EXPECT_EQ(Walk(bytes, stopper, &walked), (std::vector<std::string>{"tag RCR @0", "tag VEH @20"}));
  EXPECT_FALSE(walked);

  Recorder refuser;
  refuser.consume = kStopWalk;
  EXPECT_EQ(Walk(Join({Bytes{1}, bytes}), refuser, &walked), std::vector<std::string>{"data @0"});
  EXPECT_FALSE(walked);
}

TEST(AtomTagScanner, ListFormKeepsOrderAndSkipsADamagedSubTag) {
  Bytes damaged = Tag("DVER", 1, TextBytes("1.2"));
  damaged[damaged.size() - 2] = 'X';
  const Bytes bytes =
      Join({Tag("MAN", 1, TextBytes("x")), damaged, Tag("MOD", 1, TextBytes("y")), Bytes(21, 0)});
  EXPECT_EQ(Names(bytes), (std::vector<std::string>{"MAN", "MOD"}));
}

TEST(AtomTagScanner, FindNextAtomTagAndByteSum) {
  const Bytes bytes = Join({Bytes{7, 7}, Tag("ODO", 1, TextBytes("zz")), Bytes(21, 0)});
  SAtomTag tag;
  // 24 is the offset just behind the tag: 2 stray bytes plus its 22. Zero means none found, as
  // when the search starts at 3, past the tag's opening byte at 2, or when the buffer is too short
  // or null.
  EXPECT_EQ(FindNextAtomTag(bytes.data(), static_cast<uint32_t>(bytes.size()), tag, 0), 24u);
  EXPECT_EQ(tag.name, "ODO");
  EXPECT_EQ(FindNextAtomTag(bytes.data(), static_cast<uint32_t>(bytes.size()), tag, 3), 0u);
  EXPECT_EQ(FindNextAtomTag(bytes.data(), 4, tag, 0), 0u);
  EXPECT_EQ(FindNextAtomTag(nullptr, 100, tag, 0), 0u);
  const uint8_t trailer[8] = {'<', 0, 0, 0, 0, 0, 0, '>'};
  // An empty payload sums to 0, which the zero sum bytes match, so the payload pointer may be null
  // here.
  EXPECT_TRUE(AtomTagByteSum(trailer, nullptr, 0));
}
