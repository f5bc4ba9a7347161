// The pair stream through a whole conversion: samples by sequence into their channels, the
// end run, items and their sums, laps and their durations, windows and layouts.
#include <gtest/gtest.h>

#include <functional>

#include "parsers/drk/analysis_data/tests/support/analysis_image_builder.h"
#include "parsers/drk/analysis_data/tests/support/conversion_run.h"

using namespace analysis_test;

namespace {

// Two channels on slots 0 and 1, taking turns.
AnalysisImageBuilder TwoChannels() {
  AnalysisImageBuilder b;
  b.Code(0, 1).Code(1, 2).Channel(0, "RPM", "rpm").Channel(1, "Speed", "km/h").Sequence({0, 1});
  return b;
}

uint16_t Counting(size_t k) {
  return static_cast<uint16_t>(k + 1);
}

std::vector<uint16_t> ValuesOfSlot(const DraFile& dra, int slot) {
  for (const DraChannel& c : dra.channels) {
    if (c.slot == slot) return c.values;
  }
  return {};
}

}  // namespace

TEST(StreamDecoding, SamplesReachTheirChannels) {
  struct Case {
    const char* what;
    std::function<void(AnalysisImageBuilder&)> stream;
    std::vector<uint16_t> slot0, slot1;
  };
  const Case cases[] = {
      {"by sequence", [](AnalysisImageBuilder& b) { b.Samples(6, Counting); }, {1, 3, 5}, {2, 4, 6}},
      {"255 erased words are samples of 0",
       [](AnalysisImageBuilder& b) { b.Samples(2, Counting).Erased(255).Samples(2, Counting); },
       std::vector<uint16_t>{},  // filled below
       {}},
      {"256 erased words end the stream",
       [](AnalysisImageBuilder& b) { b.Samples(2, Counting).Erased(256).Samples(2, Counting); },
       {1},
       {2}},
      {"an item end restarts the sequence",
       [](AnalysisImageBuilder& b) { b.Samples(3, Counting).Marker(0).Samples(1, Counting); },
       {0, 0, 1},
       {0}},
      {"an event's pairs are no samples",
       [](AnalysisImageBuilder& b) { b.Sample(7).Event(0x0101, 0x0202, 0x0303).Sample(8); },
       {7},
       {8}},
      {"a data page that ends in an erased run ends the data",
       [](AnalysisImageBuilder& b) { b.Samples(4, Counting).SkipTo(kPage + 8).Samples(4, Counting); },
       {1, 3},
       {2, 4}},
  };
  for (const Case& c : cases) {
    AnalysisImageBuilder b = TwoChannels();
    c.stream(b);
    ConversionRun run;
    run.Convert(b.Build());
    ASSERT_TRUE(run.ok) << c.what << " " << run.code;
    const DraFile dra = run.Result();
    ASSERT_EQ(dra.channelCount, 2) << c.what;
    if (std::string(c.what) == "255 erased words are samples of 0") {
      // 2 + 255 + 2 samples, the middle ones zero.
      EXPECT_EQ(dra.channels[0].values.size() + dra.channels[1].values.size(), 259u);
      EXPECT_EQ(ValuesOfSlot(dra, 0), b.Received(0));
      EXPECT_EQ(ValuesOfSlot(dra, 1), b.Received(1));
      EXPECT_EQ(dra.channels[0].values.front(), 1);
      EXPECT_EQ(dra.channels[0].values[1], 0);
      continue;
    }
    EXPECT_EQ(ValuesOfSlot(dra, 0), c.slot0) << c.what;
    EXPECT_EQ(ValuesOfSlot(dra, 1), c.slot1) << c.what;
  }
}

TEST(StreamDecoding, SamplesWithoutAChannelAreDropped) {
  struct Case {
    const char* what;
    std::vector<uint8_t> sequence;
    std::function<void(AnalysisImageBuilder&)> codes;
    int family;
    std::vector<uint16_t> slot0;
  };
  const Case cases[] = {
      {"entries 24-31 and from 250 are never sample slots",
       {0, 24, 31, 250, 255},
       [](AnalysisImageBuilder&) {},
       0,
       {1, 2, 3, 4}},
      {"a slot without a code", {0, 2}, [](AnalysisImageBuilder&) {}, 0, {1, 3}},
      {"a slot whose second further byte is 10",
       {0, 1},
       [](AnalysisImageBuilder& b) { b.Code(1, 4, 0, 10); },
       0,
       {1, 3}},
      {"an extra slot where the logger has none",
       {0, 40},
       [](AnalysisImageBuilder& b) { b.ExtraCode(40, 3); },
       0,
       {1, 3}},
  };
  for (const Case& c : cases) {
    AnalysisImageBuilder b;
    b.Code(0, 1).Sequence(c.sequence);
    c.codes(b);
    b.Samples(4, Counting);
    ConversionRun run;
    run.Convert(b.Build(), c.family);
    ASSERT_TRUE(run.ok) << c.what;
    const DraFile dra = run.Result();
    ASSERT_EQ(dra.channelCount, 1) << c.what;
    EXPECT_EQ(dra.channels[0].values, c.slot0) << c.what;
  }
}

TEST(StreamDecoding, ExtraSlotsCarryChannelsOnFamily7) {
  AnalysisImageBuilder b;
  b.Code(0, 1)
      .DeviceCode(38)
      .ExtraCode(40, 3)
      .Channel(40, "Lambda", "")
      .SequenceLength(1000)
      .Sequence({0, 40});
  b.Samples(4, Counting);
  ConversionRun run;
  run.Convert(b.Build(), 7);
  ASSERT_TRUE(run.ok) << run.code;
  const DraFile dra = run.Result();
  ASSERT_EQ(dra.channelCount, 2);
  EXPECT_EQ(dra.channels[1].name, "Lambda");
  EXPECT_EQ(dra.channels[1].slot, 40);
  EXPECT_EQ(dra.channels[1].values, (std::vector<uint16_t>{2, 4}));
  EXPECT_EQ(run.converter.LapFrequency(), 2);
}

TEST(StreamDecoding, AnItemFailingItsSumIsWrittenAsZeros) {
  AnalysisImageBuilder b = TwoChannels();
  b.Samples(4, Counting).Header(1, 1, 1000, 0, /*badSum=*/true);
  b.Samples(4, [](size_t k) { return static_cast<uint16_t>(10 + k); }).Header(1, 2, 1000);
  b.Samples(2, [](size_t k) { return static_cast<uint16_t>(20 + k); }).End(true);
  b.Samples(2, [](size_t k) { return static_cast<uint16_t>(30 + k); });
  ConversionRun run;
  run.Convert(b.Build());
  ASSERT_TRUE(run.ok);
  const DraFile dra = run.Result();
  EXPECT_EQ(ValuesOfSlot(dra, 0), (std::vector<uint16_t>{0, 0, 10, 12, 0, 30}));
  EXPECT_EQ(ValuesOfSlot(dra, 1), (std::vector<uint16_t>{0, 0, 11, 13, 0, 31}));
}

TEST(StreamDecoding, ErasedWordsAheadAreZeroedBeforeTheyAreRead) {
  // Samples 1 .. 6 add their own value to the running sum. The first erased word read adds
  // 0xFF + 0xFF; the words of both runs are zeroed then, the second run (within 4096 words of
  // the first) before the decoder reaches it, so it adds nothing:
  // 1 + 2 + 0xFE = 0x101 -> 0x01, + 3 + 4 = 0x08, + 5 + 6 = 0x13.
  AnalysisImageBuilder b = TwoChannels();
  b.Samples(2, Counting).Erased(3).Samples(2, [](size_t k) { return static_cast<uint16_t>(3 + k); });
  b.Erased(5).Samples(2, [](size_t k) { return static_cast<uint16_t>(5 + k); }).EndWithSum(0x13);
  b.Samples(2, [](size_t k) { return static_cast<uint16_t>(7 + k); });
  ConversionRun run;
  run.Convert(b.Build());
  ASSERT_TRUE(run.ok) << run.code;
  const DraFile dra = run.Result();
  // The sum holds, so the item keeps its samples.
  EXPECT_EQ(ValuesOfSlot(dra, 0), (std::vector<uint16_t>{1, 0, 0, 4, 0, 0, 5, 7}));
  EXPECT_EQ(ValuesOfSlot(dra, 1), (std::vector<uint16_t>{2, 0, 3, 0, 0, 0, 6, 8}));
}

TEST(StreamDecoding, AnErasedRunOfMoreThan255EndsTheDataWhereItStarts) {
  struct Case {
    const char* what;
    size_t between;  // samples between a run of 3 and the long run
    size_t samples;  // samples read
  };
  const Case cases[] = {
      // The long run lies within the 4096 words from the short one: what stands before it is
      // still read.
      {"within the words examined", 10, 2 + 3 + 10},
      // The long run starts at word 4000 from the short one and runs beyond word 4096: it is
      // judged whole, not by the 96 words that fall within.
      {"across the last word examined", 3997, 2 + 3 + 3997},
  };
  for (const Case& c : cases) {
    AnalysisImageBuilder b = TwoChannels();
    b.Samples(2, Counting).Erased(3).Samples(c.between, [](size_t k) {
      return static_cast<uint16_t>(10 + k % 1000);
    });
    b.Erased(300).Samples(2, Counting);
    ConversionRun run;
    run.Convert(b.Build());
    ASSERT_TRUE(run.ok) << c.what << " " << run.code;
    const DraFile dra = run.Result();
    ASSERT_EQ(dra.channelCount, 2) << c.what;
    EXPECT_EQ(dra.channels[0].values.size() + dra.channels[1].values.size(), c.samples) << c.what;
    std::vector<uint16_t> slot0 = b.Received(0), slot1 = b.Received(1);
    slot0.resize(dra.channels[0].values.size());
    slot1.resize(dra.channels[1].values.size());
    EXPECT_EQ(ValuesOfSlot(dra, 0), slot0) << c.what;
    EXPECT_EQ(ValuesOfSlot(dra, 1), slot1) << c.what;
  }
}

TEST(StreamDecoding, AnItemEndingInsideTheSequenceIsWrittenAsZeros) {
  AnalysisImageBuilder b = TwoChannels();
  b.Samples(3, Counting).Marker(0).Samples(2, [](size_t k) { return static_cast<uint16_t>(10 + k); });
  ConversionRun run;
  run.Convert(b.Build());
  ASSERT_TRUE(run.ok);
  const DraFile dra = run.Result();
  EXPECT_EQ(ValuesOfSlot(dra, 0), (std::vector<uint16_t>{0, 0, 10}));
  EXPECT_EQ(ValuesOfSlot(dra, 1), (std::vector<uint16_t>{0, 11}));
}

TEST(StreamDecoding, AWindowEndingInsideAnItemHeaderContinuesIt) {
  // The header's marker is the window's second-last pair: its lap number is the last pair,
  // its time and the rest come from the next window.
  AnalysisImageBuilder b = TwoChannels();
  const size_t before = (1048576 - 4) / 2;
  const uint32_t expected = static_cast<uint32_t>((static_cast<float>(before) - 1.5f) / 2.0f * 1000.0f);
  b.Samples(before, [](size_t k) { return static_cast<uint16_t>(k & 0x7FFF); });
  b.Header(1, 7, expected + 300, 0x0040).Samples(4, [](size_t k) {
    return static_cast<uint16_t>(0x100 + k);
  });
  ConversionRun run;
  run.Convert(b.Build());
  ASSERT_TRUE(run.ok);
  const DraFile dra = run.Result();
  ASSERT_EQ(dra.lapCount, 2);
  EXPECT_EQ(dra.laps[0].number, 7);
  EXPECT_EQ(dra.laps[0].duration, expected + 300);
  EXPECT_EQ(dra.laps[0].flags, 0x0040);  // the sum held: no zeros, no correction
  EXPECT_EQ(dra.laps[0].samples, before);
  EXPECT_EQ(dra.laps[1].samples, 4u);
  EXPECT_EQ(ValuesOfSlot(dra, 0), b.Received(0));
  EXPECT_EQ(ValuesOfSlot(dra, 1), b.Received(1));
}

TEST(StreamDecoding, LapDurations) {
  struct Case {
    const char* what;
    size_t entries;  // sample entries of the sequence: samples a second
    uint32_t samples;
    uint32_t stored;
    uint32_t duration;
    uint16_t flags;
  };
  const Case cases[] = {
      {"within 500 ms of its samples", 10, 1001, 100000, 100000, 0},
      {"more than 500 ms off", 10, 1001, 101000, 99950, 0x8000},
      {"too short", 10, 1001, 99000, 99950, 0x8000},
      // 833.33 ms expected: 500.33 off before the expected duration is cut to 833.
      {"off by more than 500 ms before truncation", 3, 4, 333, 833, 0x8000},
  };
  for (const Case& c : cases) {
    AnalysisImageBuilder b;
    b.Code(0, 1)
        .Sequence(std::vector<uint8_t>(c.entries, 0))
        .Samples(c.samples, Counting)
        .Header(1, 1, c.stored);
    ConversionRun run;
    run.Convert(b.Build());
    ASSERT_TRUE(run.ok);
    const DraFile dra = run.Result();
    ASSERT_EQ(dra.lapCount, 1) << c.what;
    EXPECT_EQ(dra.laps[0].duration, c.duration) << c.what;
    EXPECT_EQ(dra.laps[0].flags, c.flags) << c.what;
  }
}

TEST(StreamDecoding, TheLastSamplesMakeAFinalLap) {
  AnalysisImageBuilder b;
  b.Code(0, 1)
      .Sequence(std::vector<uint8_t>(10, 0))
      .Samples(21, Counting)
      .Header(1, 4, 2000)
      .Samples(31, Counting);
  ConversionRun run;
  run.Convert(b.Build());
  ASSERT_TRUE(run.ok);
  const DraFile dra = run.Result();
  ASSERT_EQ(dra.lapCount, 2);
  EXPECT_EQ(dra.laps[1].number, 5);
  EXPECT_EQ(dra.laps[1].type, 10);
  EXPECT_EQ(dra.laps[1].start, 2000u);
  EXPECT_EQ(dra.laps[1].duration, 2950u);  // (31 - 1.5) / 10 s
  EXPECT_EQ(At<uint32_t>(dra.bytes, 88), 4950u);
}

TEST(StreamDecoding, MoreThan1023LapsReuseTheLastEntry) {
  AnalysisImageBuilder b;
  b.Code(0, 1).Sequence({0, 0});
  for (int lap = 1; lap <= 1030; ++lap) b.Samples(4, Counting).Header(1, static_cast<uint16_t>(lap), 1250);
  ConversionRun run;
  run.Convert(b.Build());
  ASSERT_TRUE(run.ok);
  const DraFile dra = run.Result();
  ASSERT_EQ(dra.lapCount, 1023);
  EXPECT_EQ(dra.laps[1022].number, 1023);
  EXPECT_EQ(dra.channels[0].values.size(), 4120u);
}

TEST(StreamDecoding, SplitsBelowTheFirstIndexAreIgnored) {
  AnalysisImageBuilder b;
  b.Code(0, 1).Sequence({0});
  b.Samples(4, Counting).Header(14, 0x0800, 111).Header(15, 0x2000, 222).Samples(2, Counting).Header(1, 1, 0);
  ConversionRun run;
  run.Convert(b.Build());
  ASSERT_TRUE(run.ok);
  const AnalysisItem& lap = run.converter.Item(0);
  EXPECT_EQ(lap.splitKind[1], 15);
  EXPECT_EQ(lap.splitTime[1], 222u);
  for (size_t i = 0; i < lap.splitTime.size(); ++i) {
    if (i != 1) {
      EXPECT_EQ(lap.splitTime[i], 0u) << i;
    }
  }
  EXPECT_EQ(lap.samples, 6u);
}

TEST(StreamDecoding, ASequenceWithoutSampleSlotsGivesDurationsOf0) {
  AnalysisImageBuilder b;
  b.Code(0, 1).Version(1, 2, 0).OldLapDuration(0, 5000).Sequence({30}).Samples(5, Counting).Marker(1);
  ConversionRun run;
  run.Convert(b.Build());
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(run.converter.LapFrequency(), 0);
  const DraFile dra = run.Result();
  ASSERT_GE(dra.lapCount, 1);
  EXPECT_EQ(dra.laps[0].duration, 0u);
  EXPECT_TRUE(dra.channels[0].values.empty());
}

TEST(StreamDecoding, StreamStartByImageVersion) {
  struct Case {
    uint8_t major, minor, patch;
    bool old;
    uint64_t start;
  };
  const Case cases[] = {{1, 2, 255, true, 0x6000}, {1, 3, 0, false, 0x10000}, {2, 0, 0, false, 0x10000}};
  for (const Case& c : cases) {
    AnalysisImageBuilder b = TwoChannels();
    b.Version(c.major, c.minor, c.patch).OldLapDuration(0, 9000).Samples(20, Counting).Marker(1);
    ConversionRun run;
    run.Convert(b.Build());
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.converter.OldLayout(), c.old);
    EXPECT_EQ(run.converter.StreamStart(), c.start);
    const DraFile dra = run.Result();
    EXPECT_EQ(ValuesOfSlot(dra, 0), b.Received(0));
    EXPECT_EQ(ValuesOfSlot(dra, 1), b.Received(1));
    // The old layout's stored duration of lap 1 stays (within 500 ms of 20 samples at 2 Hz).
    ASSERT_GE(dra.lapCount, 1);
    EXPECT_EQ(dra.laps[0].duration, c.old ? 9000u : 9250u);
  }
}

TEST(StreamDecoding, NoPageIsLostAtTheDataEnd) {
  struct Case {
    const char* what;
    size_t samples;
    bool cutAtTheStreamEnd;
  };
  const Case cases[] = {
      // The 17th page, read as look-ahead, ends the data: it is decoded in a window of its own.
      {"the end in the look-ahead page", 16 * 32768 + 100, false},
      // The file ends in the middle of a page without an end run: the buffers still go out.
      {"an image without an end run", 5000, true},
  };
  for (const Case& c : cases) {
    AnalysisImageBuilder b;
    b.Code(0, 1).Sequence({0}).Samples(c.samples, [](size_t k) { return static_cast<uint16_t>(k & 0x7FFF); });
    Bytes image = b.Build();
    if (c.cutAtTheStreamEnd) image.resize(kPage + b.StreamSize());
    ConversionRun run;
    run.Convert(image);
    ASSERT_TRUE(run.ok) << c.what;
    const DraFile dra = run.Result();
    EXPECT_EQ(dra.channels[0].values, b.Received(0)) << c.what;
  }
}

// Runs of samples are taken whole: across turns of the sequence, its entries without a sample
// slot or without a channel, window ends, item headers, events and erased words. The builder
// routes every pair on its own, as the format describes it.
TEST(StreamDecoding, LongRunsMatchThePairByPairRouting) {
  AnalysisImageBuilder b;
  b.Code(0, 1).Code(1, 2).Code(2, 3).Code(5, 4).Code(7, 5);
  std::vector<uint8_t> sequence;
  for (int i = 0; i < 37; ++i) {
    const uint8_t entries[] = {0, 1, 24, 0, 2, 3, 5, 250, 0, 7, 30, 1};
    sequence.push_back(entries[i % 12]);
  }
  b.Sequence(sequence);
  const auto value = [](size_t base) {
    return [base](size_t k) { return static_cast<uint16_t>((base + k * 13) & 0x7FFF); };
  };
  struct Lap {
    size_t samples;
    uint8_t kind;
  };
  // The first run crosses the first window's end; headers of kind 2 restart the sequence.
  const Lap laps[] = {{600001, 1}, {12345, 2}, {7, 1}, {250000, 1}, {1, 2}, {99999, 1}};
  uint16_t number = 1;
  std::vector<uint32_t> expected;
  for (const Lap& lap : laps) {
    b.Samples(lap.samples / 2, value(number * 1000));
    b.Event(0x0102, 0x0304, 0x0506).Erased(17);
    b.Samples(lap.samples - lap.samples / 2, value(number * 3000));
    expected.push_back(static_cast<uint32_t>(lap.samples + 17));
    b.Header(lap.kind, number, 1000, 0x0010);
    ++number;
  }
  b.Samples(5, value(7));
  ConversionRun run;
  run.Convert(b.Build());
  ASSERT_TRUE(run.ok) << run.code;
  const DraFile dra = run.Result();
  ASSERT_EQ(dra.channelCount, 5);
  for (int slot : {0, 1, 2, 5, 7}) EXPECT_EQ(ValuesOfSlot(dra, slot), b.Received(slot)) << slot;
  ASSERT_EQ(dra.lapCount, 7);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(dra.laps[i].samples, expected[i]) << i;
    EXPECT_EQ(dra.laps[i].flags & 0x00FF, 0x0010) << i;  // the sum held
  }
  EXPECT_EQ(dra.laps[6].samples, 5u);
}

TEST(StreamDecoding, ALongItemFailingItsSumIsZerosOverWholeTurns) {
  AnalysisImageBuilder b = TwoChannels();
  b.Samples(10001, Counting).Header(1, 1, 5000, 0, /*badSum=*/true);
  b.Samples(4, [](size_t k) { return static_cast<uint16_t>(20 + k); });
  ConversionRun run;
  run.Convert(b.Build());
  ASSERT_TRUE(run.ok);
  const DraFile dra = run.Result();
  std::vector<uint16_t> slot0(5001, 0), slot1(5000, 0);
  // The failed item's header restarts nothing: the next item goes on where the turn stood.
  slot1.insert(slot1.end(), {20, 22});
  slot0.insert(slot0.end(), {21, 23});
  EXPECT_EQ(ValuesOfSlot(dra, 0), slot0);
  EXPECT_EQ(ValuesOfSlot(dra, 1), slot1);
}
