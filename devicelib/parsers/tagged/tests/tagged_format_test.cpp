// Tagged files encoded here byte by byte from the format's description alone (not with the
// repo's builder, which shares the reader's reading of it), opened through the real library.
// The expected values are worked out by hand from the same description.
#include <gtest/gtest.h>

#include "parsers/tagged/tests/support/hand_encoded_file.h"

namespace {

using namespace hand_encoded;

class TaggedFormat : public HandEncodedFile {};

}  // namespace

TEST_F(TaggedFormat, SamplesOfEveryPacketKindComeOutAtTheirTimesAndValues) {
  // Engine speed (one unit, "rpm") in several data types, a code without a family, a gear.
  const std::vector<Channel> channels = {
      {1, 0xF, 1, 2, "I16"},   {2, 0xF, 0, 4, "I32"},
      {3, 0xF, 4, 2, "U16"},   {4, 0xF, 6, 4, "F32"},
      {5, 0xF, 20, 2, "Half"}, {6, 0x61F, 11, 2, "Gear"},
      {7, 0x1C, 3, 4, "Free"}, {8, 0xF, 6, 4, "Twice"},
      {9, 0xF, 6, 4, "Twice"}, {10, 0xF, 1, 2, "Off", 100000, 0},
      {11, 0xF, 1, 2, "A0"},   {12, 0xF, 1, 2, "A2"},
      {13, 0xF, 1, 2, "A3"},   {14, 0xF, 14, 2, "NoType"},
  };
  Bytes definitions;
  // Array 7, 1 ms steps, its second member unknown; group 5 of channels 1 and 2.
  Bytes array = Le(7, 2);
  PutBytes(array, Le(103, 2));
  PutBytes(array, Le(4, 2));
  for (uint16_t member : {11, 999, 12, 13}) PutBytes(array, Le(member, 2));
  PutBytes(definitions, Tag("ACD", array));
  Bytes group = Le(5, 2);
  PutBytes(group, Le(2, 2));
  for (uint16_t member : {1, 2}) PutBytes(group, Le(member, 2));
  PutBytes(definitions, Tag("GRP", group));
  Bytes file = Start(channels, definitions);

  PutBytes(file, Packet('S', 1000, 1, Le(0xFFFB, 2)));       // -5
  PutBytes(file, Packet('S', 1100, 1, Le(0xCFFE, 2)));       // missing: 0
  PutBytes(file, Packet('S', 1100, 1, Le(7, 2)));            // not after the last time: dropped
  PutBytes(file, Multi(1200, 1, 3, {10, 0, 11, 0, 12, 0}));  // 1200, 1300, 1400 ms
  PutBytes(file, Packet('S', 1000, 2, Le(123456, 4)));
  PutBytes(file, Packet('S', 1000, 3, Le(65535, 2)));
  PutBytes(file, Packet('S', 1100, 3, Le(0xCFFF, 2)));  // over range: 0
  PutBytes(file, Packet('S', 1000, 4, F32(2.5f)));
  PutBytes(file, Packet('S', 1100, 4, Le(0x7FC00000, 4)));  // NaN: 0
  PutBytes(file, Packet('S', 1000, 5, Le(0x3C00, 2)));      // 1
  PutBytes(file, Packet('S', 1100, 5, Le(0x3555, 2)));      // 0.333251953125
  PutBytes(file, Packet('S', 1200, 5, Le(0x0001, 2)));      // 2^-24, subnormal
  PutBytes(file, Packet('S', 1000, 6, Le(0xFFF4, 2)));      // -12: -10
  PutBytes(file, Packet('S', 1100, 6, Le(3, 2)));
  PutBytes(file, Packet('S', 1000, 7, Le(4000000000u, 4)));
  PutBytes(file, Packet('S', 1000, 8, F32(1.0f)));
  PutBytes(file, Packet('S', 1000, 9, F32(2.0f)));
  PutBytes(file, Packet('S', 1000, 10, Le(1, 2)));
  PutBytes(file, Packet('S', 1000, 14,
                        Le(5, 2)));  // no converter for the data type: 0  // a skipped descriptor: bad data
  PutBytes(file, Packet('G', 1500, 5, {20, 0, 30, 0, 0, 0}));
  PutBytes(file, Packet('A', 2000, 7, {1, 0, 2, 0, 3, 0}));
  // A fragmented single sample of channel 4: the time, then the float 3.25 in two halves.
  PutBytes(file, FragmentWithLength(FragmentHeader(0, false, 4, 0), Le(1300, 4)));
  PutBytes(file, FragmentWithTerminator(FragmentHeader(1, false, 4, 0), {0x00, 0x00}));
  PutBytes(file, FragmentWithLength(FragmentHeader(2, true, 4, 0), {0x50, 0x40}));
  // A fragment without data is bad data.
  PutBytes(file, FragmentWithLength(FragmentHeader(0, true, 4, 0), {}));
  // A fragmented run of channel 3: time and s1, then s2 s3; s1 goes last.
  PutBytes(file, FragmentWithLength(FragmentHeader(0, false, 3, 1), {0xDC, 0x05, 0, 0, 100, 0}));
  PutBytes(file, FragmentWithTerminator(FragmentHeader(1, true, 3, 1), {200, 0, 0x2C, 0x01}));
  // The running maximum is 2.003 s: more than 60 s ahead is refused, exactly 60 s is not.
  PutBytes(file, Packet('S', 62004, 2, Le(1, 4)));
  PutBytes(file, Packet('S', 62003, 2, Le(2, 4)));
  End(file);

  int laps = -1;
  const std::vector<ChannelSeen> seen = Open(file, &laps);
  const std::vector<ChannelSeen> expected = {
      {"I16", "rpm", {{0, -5}, {0.1, 0}, {0.2, 10}, {0.3, 11}, {0.4, 12}, {0.5, 20}}},
      {"I32", "rpm", {{0, 123456}, {0.5, 30}, {61.003, 2}}},
      {"U16", "rpm", {{0, 65535}, {0.1, 0}, {0.5, 200}, {0.6, 300}, {0.7, 100}}},
      {"F32", "rpm", {{0, 2.5}, {0.1, 0}, {0.3, 3.25}}},
      {"Half", "rpm", {{0, 1}, {0.1, 0.333251953125}, {0.2, 5.9604644775390625e-08}}},
      {"Gear", "gear", {{0, -10}, {0.1, 3}}},
      {"Free", "", {{0, 4000000000.0}}},
      {"Twice dup 1", "rpm", {{0, 1}}},
      {"Twice dup 2", "rpm", {{0, 2}}},
      {"A0", "rpm", {{1, 1}}},
      {"A2", "rpm", {{1.002, 2}}},
      {"A3", "rpm", {{1.003, 3}}},
      {"NoType", "rpm", {{0, 0}}},
  };
  ExpectChannels(seen, expected);
  // No lap record: one lap from the first sample to the running maximum.
  EXPECT_EQ(laps, 1);
}

namespace {

// A version-3 lap record: session, split, lap, lap time, split time, class, kind, 2 bytes, time.
Bytes LapV3(uint8_t session, uint8_t split, uint16_t lap, int32_t lapMs, int32_t splitMs, uint8_t kind,
            uint32_t timeMs) {
  Bytes r{session, split};
  Put(r, lap, 2);
  Put(r, static_cast<uint32_t>(lapMs), 4);
  Put(r, static_cast<uint32_t>(splitMs), 4);
  r.push_back(0);
  r.push_back(kind);
  Put(r, 0, 2);
  Put(r, timeMs, 4);
  return Tag("LAP", r, 3);
}

}  // namespace

TEST_F(TaggedFormat, LapsOfLapRecordsAndTheClosingLap) {
  struct Lap {
    uint16_t lap;
    int32_t lapMs;
    uint8_t kind;
    uint32_t timeMs;
  };
  struct Case {
    const char* what;
    std::vector<Lap> laps;
    uint32_t lastSampleMs;
    int expected;
  };
  const Case cases[] = {
      {"1.5 s after a lap of kind 3: one more lap", {{1, 50000, 3, 51000}, {2, 50000, 3, 101000}}, 102500, 3},
      {"exactly 1 s after it: none", {{1, 50000, 3, 51000}, {2, 50000, 3, 101000}}, 102000, 2},
      {"other kinds: always one more", {{1, 50000, 0, 51000}, {2, 50000, 0, 101000}}, 101500, 3},
      {"a lap time of 0 makes no lap", {{1, 50000, 3, 51000}, {2, 0, 3, 101000}}, 101000, 2},
      // Lap 1 then ends at the running maximum: no lap after it.
      {"a record 2 min after the maximum is refused",
       {{1, 50000, 3, 51000}, {2, 50000, 3, 171000}},
       51000,
       1},
      {"no lap record: one lap", {}, 51000, 1},
  };
  for (const Case& c : cases) {
    Bytes file = Start({{1, 0xF, 1, 2, "RPM"}});
    PutBytes(file, Packet('S', 1000, 1, Le(1, 2)));
    for (const Lap& lap : c.laps) {
      // A sample at the record's time keeps the running maximum beside it, when it is in reach.
      if (lap.timeMs <= c.lastSampleMs) PutBytes(file, Packet('S', lap.timeMs, 1, Le(1, 2)));
      PutBytes(file, LapV3(1, 0, lap.lap, lap.lapMs, 0, lap.kind, lap.timeMs));
    }
    PutBytes(file, Packet('S', c.lastSampleMs, 1, Le(1, 2)));
    End(file);
    int laps = -1;
    Open(file, &laps);
    EXPECT_EQ(laps, c.expected) << c.what;
  }
}

TEST_F(TaggedFormat, ALaterConfigurationTagKeepsOrReplacesAChannel) {
  struct Case {
    const char* what;
    Channel second;
    ChannelSeen expected;
  };
  const Case cases[] = {
      {"the same descriptor", {1, 0xF, 1, 2, "RPM"}, {"RPM", "rpm", {{0, 1}, {0.1, 2}, {1, 3}, {1.1, 4}}}},
      {"another period, the same default unit",
       {1, 0xF, 1, 2, "RPM", 50000},
       {"RPM", "rpm", {{0, 1}, {0.1, 2}, {1, 3}, {1.05, 4}}}},
      {"another default unit", {1, 0x11, 1, 2, "Temp"}, {"Temp", "C", {{0, 3}, {0.1, 4}}}},
  };
  for (const Case& c : cases) {
    Bytes file = Start({{1, 0xF, 1, 2, "RPM"}});
    PutBytes(file, Multi(1000, 1, 2, {1, 0, 2, 0}));
    PutBytes(file, Tag("CNF", Tag("CHS", Descriptor(c.second))));
    PutBytes(file, Multi(2000, 1, 2, {3, 0, 4, 0}));
    End(file);
    const std::vector<ChannelSeen> seen = Open(file);
    ASSERT_EQ(seen.size(), 1u) << c.what;
    ExpectChannel(seen[0], c.expected, c.what);
  }
}

TEST_F(TaggedFormat, AChannelKeptUnderAnotherLayoutReadsItsNewSamplesAsWhatTheyAre) {
  // The same index and default unit under a later configuration tag: the channel keeps what it
  // took and reads the samples after the tag by the new layout, never by the first one's.
  struct Case {
    const char* what;
    Channel first, second;
    Bytes firstSample, secondSample;
    double firstValue, secondValue;
  };
  const Case cases[] = {
      {"u32, then a shorter i16",
       {1, 0xF, 3, 4, "RPM"},
       {1, 0xF, 1, 2, "RPM"},
       Le(70000, 4),
       Le(static_cast<uint16_t>(-5), 2),
       70000,
       -5},
      {"i16, then a longer i32",
       {1, 0xF, 1, 2, "RPM"},
       {1, 0xF, 0, 4, "RPM"},
       Le(100, 2),
       Le(70000, 4),
       100,
       70000},
      {"f32, then an i32 of the same size",
       {1, 0xF, 6, 4, "RPM"},
       {1, 0xF, 0, 4, "RPM"},
       F32(2.5f),
       Le(12345, 4),
       2.5,
       12345},
  };
  for (const Case& c : cases) {
    Bytes file = Start({c.first});
    PutBytes(file, Packet('S', 1000, 1, c.firstSample));
    PutBytes(file, Tag("CNF", Tag("CHS", Descriptor(c.second))));
    PutBytes(file, Packet('S', 2000, 1, c.secondSample));
    End(file);
    const std::vector<ChannelSeen> seen = Open(file);
    ASSERT_EQ(seen.size(), 1u) << c.what;
    ExpectChannel(seen[0], {"RPM", "rpm", {{0, c.firstValue}, {1, c.secondValue}}}, c.what);
  }
}

TEST_F(TaggedFormat, AnUnreadableLaterLayoutKeepsTheSamplesStoredBeforeIt) {
  // 2-byte samples of a 4-byte format cannot be read: their packets are skipped, the samples
  // stored before stay, and a readable layout again stores on into the same channel.
  Bytes file = Start({{1, 0xF, 3, 4, "RPM"}});
  PutBytes(file, Packet('S', 1000, 1, Le(70000, 4)));
  PutBytes(file, Tag("CNF", Tag("CHS", Descriptor({1, 0xF, 3, 2, "RPM"}))));
  PutBytes(file, Packet('S', 2000, 1, Le(7, 2)));
  PutBytes(file, Tag("CNF", Tag("CHS", Descriptor({1, 0xF, 1, 2, "RPM"}))));
  PutBytes(file, Packet('S', 3000, 1, Le(static_cast<uint16_t>(-5), 2)));
  End(file);
  const std::vector<ChannelSeen> seen = Open(file);
  ASSERT_EQ(seen.size(), 1u);
  ExpectChannel(seen[0], {"RPM", "rpm", {{0, 70000}, {2, -5}}}, "across the unreadable layout");
}
