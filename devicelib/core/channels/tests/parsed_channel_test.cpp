/*
 * Exercises CParsedChannel against real work files in a temporary folder. Most tests follow the
 * life of a channel: store samples, close the store, then read back through GetSampleCount, which
 * reopens it, and the copy or fixed-period methods. The order matters, because a reopened store
 * refuses further samples and the first and last times are placeholders until the count has been
 * asked. Converter options are process-wide, so the fixture switches them off and single tests
 * switch them on for one scope. Expected values are exact wherever the arithmetic allows it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/channels/parsed_channel.h"
#include "core/channels/tests/options_override.h"
#include "foundation/tests/host_folder.h"
#include "foundation/tests/temp_folder.h"
#include "os/file_mapping.h"

namespace {

// Gives each test clean options and its own folder, plus helpers to create a channel and read it
// back. The members are public because CheckLongCopies is handed a pointer to Make, and a derived
// test body could not form that pointer through the base class name if Make were protected.
class ParsedChannelTest : public ::testing::Test {
 public:
  // Options off unless a test turns them on.
  ScopedConverterOptions options_{{}};
  // Channels are locals of the test bodies, so they delete their work files while this folder
  // object still exists.
  TempFolder folder_;

  template <typename T = float>
  std::unique_ptr<CParsedChannel<T>> Make(int32_t number = 1, std::string name = "Channel") {
    // The number names the work file, so channels alive at the same time in one test need
    // different numbers.
    auto channel = std::make_unique<CParsedChannel<T>>(std::move(name), number, folder_.wide());
    EXPECT_TRUE(channel->CheckStore());
    return channel;
  }

  template <typename T>
  static std::vector<std::pair<double, double>> Samples(CParsedChannel<T>& channel) {
    // The count must come first: it reopens a store that was closed and gives the exact capacity,
    // below which CopySamples would copy nothing. On a closed channel this also ends storing.
    const uint64_t count = channel.GetSampleCount();
    std::vector<double> times(count), values(count);
    EXPECT_EQ(channel.CopySamples(times.data(), values.data(), static_cast<int32_t>(count)), count);
    std::vector<std::pair<double, double>> out;
    for (uint64_t i = 0; i < count; ++i) out.emplace_back(times[i], values[i]);
    return out;
  }
};

using SampleList = std::vector<std::pair<double, double>>;

// A microsecond time as the channel hands it out in seconds.
double Us(uint64_t t) {
  // Several tests compare these doubles for exact equality, so the form of the arithmetic matters:
  // multiplying by 1e-6 and dividing by 1e6 can differ in the last bit.
  return static_cast<double>(t) * 1e-6;
}

TEST(NormalizeChannelName, BlanksForSeparatorsAndTrimmedEnds) {
  // Separators turn into blanks before the ends are trimmed, so a name made only of them ends up
  // empty. Blanks inside the name are neither trimmed nor collapsed, as "A  B" shows.
  const std::pair<const char*, const char*> cases[] = {
      {"_Oil%Temp_ ", "Oil Temp"},
      {"_%_ \t%", ""},
      {"Water_Temp_%", "Water Temp"},
      {"A  B", "A  B"},
      {"\tRPM\t", "RPM"},
      {"Speed", "Speed"},
      {"", ""},
      {"Lap_Time_", "Lap Time"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(NormalizeChannelName(in), expected) << in;
}

TEST_F(ParsedChannelTest, WorkFileIsNamedByNumberAndRemovedWithTheChannel) {
  {
    auto seven = Make(7, "_Oil%Temp_ ");
    // The number is padded to at least three digits and never cut: 7 gives 007.tmp and 1234 gives
    // 1234.tmp.
    auto big = Make(1234);
    EXPECT_EQ(seven->GetName(), "Oil Temp");
    std::string path;
    EXPECT_TRUE(seven->CheckStoreUtf8(&path));
    EXPECT_EQ(path, folder_ / "007.tmp");
    EXPECT_TRUE(Exists(folder_ / "007.tmp"));
    EXPECT_TRUE(Exists(folder_ / "1234.tmp"));
    std::u16string wide;
    EXPECT_TRUE(big->CheckStore(&wide));
    EXPECT_EQ(wide, folder_.wide("1234.tmp"));
    // Renaming normalizes just as construction does. The work file is named by number, so it is
    // not affected and is still removed under 007.tmp.
    seven->SetName("New_Name%");
    EXPECT_EQ(seven->GetName(), "New Name");
  }
  EXPECT_FALSE(Exists(folder_ / "007.tmp"));
  EXPECT_FALSE(Exists(folder_ / "1234.tmp"));

  // A folder text ending in a separator keeps it; the doubled separator still names the file.
  CParsedChannel<double> trailing("x", 3, folder_.wide() + u"/");
  std::string path;
  EXPECT_TRUE(trailing.CheckStoreUtf8(&path));
  EXPECT_EQ(path, folder_.path() + "//003.tmp");
  EXPECT_TRUE(Exists(folder_ / "003.tmp"));
}

TEST_F(ParsedChannelTest, UnusableStoreIsReportedAndRefusesSamples) {
  // The parent folder does not exist, so the work file cannot be created. Construction still
  // succeeds, and the path is reported even though the check answers false.
  CParsedChannel<float> channel("x", 1, folder_.wide("missing/folder"));
  std::string path;
  EXPECT_FALSE(channel.CheckStoreUtf8(&path));
  EXPECT_EQ(path, folder_ / "missing/folder/001.tmp");
  EXPECT_EQ(channel.StoreValore(10, 1.0f), kStoreNoRecord);
  EXPECT_EQ(channel.StoreValore(5, 1.0f), kStoreNoRecord);  // no reference kept: any time goes on
  const float values[] = {1, 2};
  channel.AddValori(0, 10, 2, values);  // logged per sample, nothing stored
  EXPECT_EQ(channel.GetSampleCount(), 0u);
}

TEST_F(ParsedChannelTest, StoringKeepsTimesIncreasingAndTracksExtremes) {
  auto channel = Make();
  EXPECT_EQ(channel->StoreValore(100, 2.5), kStoreStored);
  EXPECT_EQ(channel->GetFirstTime(), 100u);
  EXPECT_EQ(channel->GetLastTime(), 100u);
  EXPECT_EQ(channel->GetMinValue(), 2.5);
  EXPECT_EQ(channel->GetMaxValue(), 2.5);
  // Times must strictly increase: an equal time is refused like an earlier one, whatever the
  // value.
  EXPECT_EQ(channel->StoreValore(100, 3.0), kStoreNotAfter);
  EXPECT_EQ(channel->StoreValore(50, 3.0f), kStoreNotAfter);
  EXPECT_EQ(channel->StoreValore(200, -1.0f), kStoreStored);
  // NaN is stored as a record but must not become an extreme, otherwise later comparisons against
  // it would all be false and 7.0 could not become the maximum.
  EXPECT_EQ(channel->StoreValore(300, std::nan("")), kStoreStored);
  EXPECT_EQ(channel->StoreValore(400, 7.0), kStoreStored);
  EXPECT_EQ(channel->GetMinValueFloat(), -1.0f);
  EXPECT_EQ(channel->GetMaxValueFloat(), 7.0f);
  EXPECT_EQ(channel->GetLastTime(), 400u);
  channel->CloseStore();
  const SampleList samples = Samples(*channel);
  // Six calls, of which the repeat at 100 and the step back to 50 left no record, so four samples
  // remain.
  ASSERT_EQ(samples.size(), 4u);
  EXPECT_EQ(samples[0], std::make_pair(Us(100), 2.5));
  EXPECT_TRUE(std::isnan(samples[2].second));  // passed through, not trapped
  EXPECT_EQ(samples[3], std::make_pair(Us(400), 7.0));
}

TEST_F(ParsedChannelTest, RepeatedValuesAreMergedOnlyWithTheFilterOption) {
  {
    ScopedConverterOptions filter({"filter-samples=1"});
    auto channel = Make();
    EXPECT_EQ(channel->StoreValore(10, 5.0), kStoreStored);
    EXPECT_EQ(channel->StoreValore(20, 5.0), kStoreStored);
    // Merging needs two records of the same value already in place; the third sample only moves
    // the time of the second. A flat run therefore keeps its first and last times, here 10 and 40.
    EXPECT_EQ(channel->StoreValore(30, 5.0), kStoreMerged);
    EXPECT_EQ(channel->StoreValore(40, 5.0), kStoreMerged);
    EXPECT_EQ(channel->GetLastTime(), 40u);
    EXPECT_EQ(channel->StoreValore(40, 5.0), kStoreNotAfter);  // the merged time counts
    channel->CloseStore();
    EXPECT_EQ(Samples(*channel), (SampleList{{Us(10), 5}, {Us(40), 5}}));

    auto nan = Make(2);
    // NaN never compares equal to itself, so a run of NaN is not seen as repeated and every sample
    // keeps its own record.
    for (uint64_t t = 1; t <= 4; ++t) EXPECT_EQ(nan->StoreValore(t, std::nan("")), kStoreStored);
    EXPECT_EQ(nan->GetSampleCount(), 4u);

    // Past the store's small first buffer: the samples it held still merge with what follows,
    // after single samples and after a block alike.
    auto run = Make(4);
    EXPECT_EQ(run->StoreValore(10, 7.0), kStoreStored);
    const std::vector<float> block(3000, 7.0f);
    // The block takes times 20 to 30010 and is not merged within itself, even with all values
    // equal. Its last two records then let the sample at 50000 merge into the final one, at index
    // 3000.
    run->AddValori(20, 10, block.size(), block.data());
    EXPECT_EQ(run->StoreValore(50000, 7.0), kStoreMerged);
    // The integer division gives 2, 3 and 4 over this range. Each value runs long enough to merge
    // down to two records, which makes the 6 added to 1 + 3000 below.
    for (uint64_t t = 50010; t < 100000; t += 10)
      ASSERT_NE(run->StoreValore(t, float(t / 20000)), kStoreNotAfter);
    run->CloseStore();
    const SampleList stored = Samples(*run);
    ASSERT_EQ(stored.size(), 1u + 3000 + 6);
    EXPECT_EQ(stored[3000], std::make_pair(Us(50000), 7.0));
    EXPECT_EQ(stored.back(), std::make_pair(Us(99990), 4.0));
  }
  auto plain = Make(3);
  // The inner options object is gone and the fixture's empty options are back, so equal values
  // each get a record.
  for (uint64_t t = 10; t <= 40; t += 10) EXPECT_EQ(plain->StoreValore(t, 5.0), kStoreStored);
  EXPECT_EQ(plain->GetSampleCount(), 4u);
}

TEST_F(ParsedChannelTest, IntervalsAreCountedOnlyWithTheStatisticsOption) {
  {
    ScopedConverterOptions stats({"stat-misure=1"});
    auto channel = Make();
    for (uint64_t t : {0, 10000, 30000, 60000}) channel->StoreValore(t, 1.0);
    // Four samples have three gaps, but the first one, 10000, is not counted; only 20000 and 30000
    // appear.
    EXPECT_EQ(channel->GetIntervals(), (std::map<uint64_t, uint64_t>{{20000, 1}, {30000, 1}}));
    std::map<std::string, int32_t> histogram;
    channel->GetIntervalHistogram(histogram);
    EXPECT_EQ(histogram, (std::map<std::string, int32_t>{{"20", 1}, {"30", 1}}));
    // A refused repeat of the last time still counts, as an interval of 0.
    EXPECT_EQ(channel->StoreValore(60000, 1.0), kStoreNotAfter);
    EXPECT_EQ(channel->GetIntervals().at(0), 1u);
    const float block[] = {1, 2, 3};
    // The block starts exactly 10000 after the last sample and is spaced by 10000, so any
    // recording for blocks would show up under that key.
    channel->AddValori(70000, 10000, 3, block);  // blocks record no intervals
    EXPECT_EQ(channel->GetIntervals().count(10000), 0u);
  }
  auto quiet = Make(2);
  for (uint64_t t : {0, 10000, 30000, 60000}) quiet->StoreValore(t, 1.0);
  EXPECT_TRUE(quiet->GetIntervals().empty());
}

TEST_F(ParsedChannelTest, EmptyChannelAnswers) {
  auto channel = Make();
  EXPECT_EQ(channel->GetSampleCount(), 0u);
  EXPECT_EQ(channel->GetFirstTime(), 0u);
  // The 0 and 1, like the -1 and 1 for the values, are placeholders and not samples; only the
  // count tells an empty channel apart.
  EXPECT_EQ(channel->GetLastTime(), 1u);
  EXPECT_EQ(channel->GetMinValue(), -1.0);
  EXPECT_EQ(channel->GetMaxValue(), 1.0);
  EXPECT_EQ(channel->GetMinValueFloat(), -1.0f);
  EXPECT_EQ(channel->GetMaxValueFloat(), 1.0f);
  // With no samples nothing is written, so null buffers are accepted here.
  EXPECT_EQ(channel->CopySamples(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(channel->CopySamples(nullptr, nullptr, -1), 0u);
  EXPECT_EQ(channel->CopySamplesInRange(0, 100, nullptr, nullptr, 0), 0u);
  EXPECT_EQ(channel->CountSamplesInRange(0, 100), 0u);
  TimeValuePair<float> record;
  EXPECT_EQ(channel->GetValori(&record, 0), 0u);
  uint32_t count = 5;
  // The range would give 100 / 10 = 10 periods, but without samples the count stays at 5. The
  // answer is true all the same, so it does not tell whether anything was added.
  EXPECT_TRUE(channel->AddPeriodCount(10, 0, 100, count));
  EXPECT_EQ(count, 5u);
}

TEST_F(ParsedChannelTest, FirstAndLastTimesWaitForTheCountAfterClosing) {
  auto channel = Make();
  channel->StoreValore(1000, 1.0);
  channel->StoreValore(2000, 2.0);
  channel->CloseStore();
  // Closing drops the mapped store, and these two getters are const and do not reopen it, so they
  // answer as for an empty channel until the count is asked.
  EXPECT_EQ(channel->GetFirstTime(), 0u);
  EXPECT_EQ(channel->GetLastTime(), 1u);
  EXPECT_EQ(channel->GetSampleCount(), 2u);  // reopens the store
  EXPECT_EQ(channel->GetFirstTime(), 1000u);
  EXPECT_EQ(channel->GetLastTime(), 2000u);
  // Two records of 12 bytes each, an 8-byte time and a 4-byte float; closing has cut the file down
  // to its data.
  EXPECT_EQ(FileSize(folder_ / "001.tmp"), 24);
  // Once read, the store takes no more samples.
  EXPECT_EQ(channel->StoreValore(3000, 3.0), kStoreNoRecord);
  EXPECT_EQ(channel->GetSampleCount(), 2u);
}

TEST_F(ParsedChannelTest, WorkFileHoldsPackedLittleEndianRecords) {
  auto f = Make<float>(1);
  auto d = Make<double>(2);
  // Each byte of this time differs, so a swapped or shifted byte would show in the file.
  f->StoreValore(0x0102030405060708ull, 1.5f);
  d->StoreValore(uint64_t{1}, -2.0);
  f->CloseStore();
  d->CloseStore();
  // The files are read while the channels are alive, because each channel deletes its file when
  // destroyed.
  const std::string floatBytes = ReadFile(folder_ / "001.tmp");
  const std::string doubleBytes = ReadFile(folder_ / "002.tmp");
  // 1.5f is 0x3FC00000, stored low byte first right after the time, with no padding. The explicit
  // length is needed because the literal contains zero bytes that would otherwise end the string
  // early.
  EXPECT_EQ(floatBytes, std::string("\x08\x07\x06\x05\x04\x03\x02\x01\x00\x00\xc0\x3f", 12));
  EXPECT_EQ(doubleBytes, std::string("\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xc0", 16));
}

TEST_F(ParsedChannelTest, BlocksAreEvenlySpacedAndEndOneStepPastTheirLastSample) {
  auto channel = Make();
  const float values[] = {4, -1, 9};
  channel->AddValori(1000, 100, 3, values);
  channel->AddValori(5000, 100, 0, values);   // nothing
  channel->AddValori(5000, 100, 3, nullptr);  // nothing
  EXPECT_EQ(channel->GetFirstTime(), 1000u);
  // The last time is start + count x step, 1000 + 3 x 100 = 1300, although the last record lies at
  // 1200.
  EXPECT_EQ(channel->GetLastTime(), 1300u);
  EXPECT_EQ(channel->GetMinValue(), -1.0);
  EXPECT_EQ(channel->GetMaxValue(), 9.0);
  // Ordering goes by the last record (1200), not by the last time.
  EXPECT_EQ(channel->StoreValore(1200, 1.0), kStoreNotAfter);
  // 1250 is before the reported last time of 1300 but after the last record, so it is accepted.
  EXPECT_EQ(channel->StoreValore(1250, 1.0), kStoreStored);
  channel->CloseStore();
  EXPECT_EQ(Samples(*channel), (SampleList{{Us(1000), 4}, {Us(1100), -1}, {Us(1200), 9}, {Us(1250), 1}}));
}

TEST_F(ParsedChannelTest, CopiesNeverWritePastTheCallersCapacity) {
  auto channel = Make();
  for (uint64_t i = 0; i < 5; ++i) channel->StoreValore(1500000 + i * 1000, double(i));
  channel->CloseStore();
  ASSERT_EQ(channel->GetSampleCount(), 5u);
  // One slot more than the five samples: the untouched -7 at the end shows that nothing is written
  // beyond the count.
  std::vector<double> times(6, -7), values(6, -7);
  // A capacity of 4 for 5 samples is all or nothing: the answer is 0 and not even the first slot
  // changes.
  EXPECT_EQ(channel->CopySamples(times.data(), values.data(), 4), 0u);
  EXPECT_EQ(times[0], -7);
  EXPECT_EQ(channel->CopySamples(times.data(), values.data(), -1), 0u);  // not a huge capacity
  EXPECT_EQ(times[0], -7);
  EXPECT_EQ(channel->CopySamples(times.data(), values.data(), std::numeric_limits<int32_t>::min()), 0u);
  EXPECT_EQ(channel->CopySamples(times.data(), values.data(), 5), 5u);
  EXPECT_DOUBLE_EQ(times[0], 1.5);
  EXPECT_DOUBLE_EQ(times[4], 1.504);
  EXPECT_EQ(values[4], 4);
  EXPECT_EQ(times[5], -7);

  std::vector<TimeValuePair<float>> records(6, MakeTimeValuePair<float>(99, 99));
  EXPECT_EQ(channel->GetValori(records.data(), 4), 0u);
  // The unary plus makes a copy of the packed field; the macro takes its arguments by reference,
  // and a reference cannot bind to a packed member.
  EXPECT_EQ(+records[0].time, 99u);
  EXPECT_EQ(channel->GetValori(records.data(), 6), 5u);
  EXPECT_EQ(+records[2].time, 1502000u);
  EXPECT_EQ(+records[2].value, 2.0f);
  EXPECT_EQ(+records[5].time, 99u);
}

// Long channels are copied out by ranges on several threads from one view of the whole store:
// every sample in its place, whatever the count, and the store reads on as before afterwards.
template <typename T>
void CheckLongCopies(ParsedChannelTest& test,
                     std::unique_ptr<CParsedChannel<T>> (ParsedChannelTest::*make)(int32_t, std::string)) {
  // Each channel is destroyed at the end of its round, so the second value type can start from 10
  // again in the same folder.
  int32_t number = 10;
  // The counts sit just below, at and just above 262144, where the way of copying may change, and
  // the last one does not split into equal ranges.
  for (uint64_t count : {uint64_t{262143}, uint64_t{262144}, uint64_t{262145}, uint64_t{1000003}}) {
    auto channel = (test.*make)(number++, "Channel");
    // Distinct values that a merge of equal neighbours cannot fold together.
    for (uint64_t i = 0; i < count; ++i)
      channel->StoreValore(1000 + i * 10, static_cast<double>(i % 1000 + (i / 1000) * 0.5));
    channel->CloseStore();
    ASSERT_EQ(channel->GetSampleCount(), count);
    std::vector<double> times(count + 1, -7), values(count + 1, -7);
    ASSERT_EQ(channel->CopySamples(times.data(), values.data(), static_cast<int32_t>(count + 1)), count);
    // Mismatches are counted and checked once, so a broken copy gives one failure per length
    // instead of up to a million.
    uint64_t wrong = 0;
    for (uint64_t i = 0; i < count; ++i)
      wrong += times[i] != Us(1000 + i * 10) ||
               values[i] != static_cast<double>(static_cast<T>(i % 1000 + (i / 1000) * 0.5));
    EXPECT_EQ(wrong, 0u) << count;
    EXPECT_EQ(times[count], -7) << count;
    // Read again, and by range: the same samples.
    std::vector<double> again(count), againValues(count);
    EXPECT_EQ(channel->CopySamples(again.data(), againValues.data(), static_cast<int32_t>(count)), count);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), times.begin())) << count;
    // The end of a range is excluded and the last sample lies at 990 + count x 10, so this range
    // just covers all of them.
    EXPECT_EQ(channel->CountSamplesInRange(1000, 1000 + count * 10), count) << count;
  }
}

TEST_F(ParsedChannelTest, LongChannelsCopyOutEverySampleInItsPlace) {
  CheckLongCopies<float>(*this, &ParsedChannelTest::Make<float>);
  CheckLongCopies<double>(*this, &ParsedChannelTest::Make<double>);
}

TEST_F(ParsedChannelTest, RangeCopiesCountEverythingButCopyOnlyWhatFits) {
  auto channel = Make();
  for (uint64_t t : {50, 100, 150, 200}) channel->StoreValore(t, double(t));
  channel->CloseStore();
  double times[3] = {-1, -1, -1}, values[3] = {-1, -1, -1};
  // The start is included and the end is not: 100 and 150 are copied, 200 is left out and the
  // third slot keeps its -1.
  EXPECT_EQ(channel->CopySamplesInRange(100, 200, times, values, 3), 2u);
  EXPECT_DOUBLE_EQ(values[0], 100);
  EXPECT_DOUBLE_EQ(values[1], 150);
  EXPECT_EQ(values[2], -1);
  values[1] = -1;
  // All four samples are in range but only one fits. The answer is the number in range, so a
  // caller must not take it as the number of filled slots.
  EXPECT_EQ(channel->CopySamplesInRange(0, 1000, times, values, 1), 4u);
  EXPECT_DOUBLE_EQ(values[0], 50);
  EXPECT_EQ(values[1], -1);
  EXPECT_EQ(channel->CountSamplesInRange(100, 200), 2u);
  EXPECT_EQ(channel->CountSamplesInRange(0, 51), 1u);
  EXPECT_EQ(channel->CountSamplesInRange(201, 300), 0u);
}

TEST_F(ParsedChannelTest, FixedPeriodReadsInterpolateOrHold) {
  auto channel = Make();
  channel->StoreValore(0, 0.0);
  channel->StoreValore(20, 2.0);
  channel->StoreValore(40, 4.0);
  channel->CloseStore();
  float values[4];
  EXPECT_TRUE(channel->GetValoriOgniLinear(10, 0, 40, values, 0, 0));
  // The grid times are 0, 10, 20 and 30; 10 lies halfway between the records (0, 0) and (20, 2)
  // and gives 1.
  EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{0, 1, 2, 3}));
  EXPECT_TRUE(channel->GetValoriOgniHold(10, 0, 40, values, 0, 0));
  // Hold takes the latest record strictly before the grid time, so grid 20 still gives 0 and the 2
  // stored at 20 appears only at 30. Grid 0 has no earlier record and takes the first value.
  EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{0, 0, 0, 2}));

  // Through the interface the step-values flag picks the method; pairs carry the grid times.
  IRkChannel& rk = *channel;
  TimeValuePair<float> pairs[7];
  for (auto& p : pairs) p = MakeTimeValuePair<float>(77, 77);
  // (45 - 5) / 10 gives four entries, written to slots 1 to 4, while the clear count of 5 zeroes
  // slots 1 to 5 beforehand. Slots 0 and 6 must keep their 77.
  EXPECT_TRUE(rk.GetValoriOgni(10, 5, 45, pairs, 1, 5));
  EXPECT_EQ(+pairs[0].time, 77u);  // before the index: untouched
  EXPECT_EQ(+pairs[1].time, 5u);
  EXPECT_EQ(+pairs[1].value, 0.5f);
  EXPECT_EQ(+pairs[4].time, 35u);
  EXPECT_EQ(+pairs[4].value, 3.5f);
  EXPECT_EQ(+pairs[5].time, 0u);  // cleared, beyond the four entries
  EXPECT_EQ(+pairs[5].value, 0.0f);
  EXPECT_EQ(+pairs[6].time, 77u);
  rk.SetStepValues(true);
  EXPECT_TRUE(rk.GetValoriOgni(10, 5, 45, pairs, 0, 0));
  EXPECT_EQ(+pairs[0].value, 0.0f);
  EXPECT_EQ(+pairs[1].value, 0.0f);  // grid 15: the latest record before it is (0, 0)
  EXPECT_EQ(+pairs[2].value, 2.0f);  // grid 25: (20, 2)
}

TEST_F(ParsedChannelTest, FixedPeriodReadsRepeatTheLastValueWhenRecordsRunOut) {
  auto channel = Make();
  channel->StoreValore(0, 0.0);
  channel->StoreValore(20, 2.0);
  channel->CloseStore();
  float values[4];
  // Grid 30 lies past the last record at 20, so it repeats that record's 2 rather than extending
  // the line to 3.
  channel->GetValoriOgniLinear(10, 0, 40, values, 0, 0);
  EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{0, 1, 2, 2}));
  channel->GetValoriOgniHold(10, 0, 40, values, 0, 0);
  EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{0, 0, 0, 0}));

  // Every record before the start: zeros at the grid times.
  TimeValuePair<float> pairs[3];
  // Three entries, at 100, 105 and 110, all later than the last record; the grid times are still
  // filled in although the values are zero.
  channel->GetValoriOgniLinear(5, 100, 115, pairs, 0, 0);
  EXPECT_EQ(+pairs[2].time, 110u);
  EXPECT_EQ(+pairs[2].value, 0.0f);

  // Records only after the start: the first value is held before them.
  auto late = Make(2);
  late->StoreValore(20, 6.0);
  late->StoreValore(30, 8.0);
  late->CloseStore();
  // Grid times 0 and 10 come before the first record at 20, so they take its 6; no line is drawn
  // backwards.
  late->GetValoriOgniLinear(10, 0, 40, values, 0, 0);
  EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{6, 6, 6, 8}));
  late->GetValoriOgniHold(10, 0, 40, values, 0, 0);
  // The record at 30 is not strictly before grid 30, so Hold still gives the 6 from 20.
  EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{6, 6, 6, 6}));
}

TEST_F(ParsedChannelTest, SingleSampleChannel) {
  auto channel = Make();
  channel->StoreValore(50, 3.0);
  channel->CloseStore();
  EXPECT_EQ(channel->GetSampleCount(), 1u);
  EXPECT_EQ(channel->GetFirstTime(), 50u);
  EXPECT_EQ(channel->GetLastTime(), 50u);
  float values[4];
  // Grid times 0, 25, 50 and 75 lie before, on and after the only record. There is no second point
  // to interpolate with, so all of them give its value.
  channel->GetValoriOgniLinear(25, 0, 100, values, 0, 0);
  EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{3, 3, 3, 3}));
  channel->GetValoriOgniHold(25, 0, 100, values, 0, 0);
  EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{3, 3, 3, 3}));
  double time = -1, value = -1;
  EXPECT_EQ(channel->CopySamples(&time, &value, 1), 1u);
  EXPECT_EQ(value, 3.0);
  // The two ranges meet at 50: the one starting there holds the sample, the one ending there does
  // not.
  EXPECT_EQ(channel->CopySamplesInRange(50, 51, &time, &value, 1), 1u);
  EXPECT_EQ(channel->CopySamplesInRange(0, 50, &time, &value, 1), 0u);
}

TEST_F(ParsedChannelTest, FixedPeriodReadWithPeriodZeroOnlyClears) {
  auto channel = Make();
  channel->StoreValore(0, 5.0);
  channel->CloseStore();
  float values[4] = {9, 9, 9, 9};
  // Period zero yields no entries instead of a division by zero. The clearing still happens, at
  // slots 1 and 2, and the call answers true.
  EXPECT_TRUE(channel->GetValoriOgni(0, 0, 40, values, 1, 2));
  EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{9, 0, 0, 9}));
}

TEST_F(ParsedChannelTest, OtherValueTypeIsRefused) {
  auto d = Make<double>(1);
  auto f = Make<float>(2);
  // Storing accepts either value type and converts it; only the typed reads depend on the
  // channel's own type.
  d->StoreValore(1, 1.0);
  f->StoreValore(1, 1.0);
  TimeValuePair<float> floatRecords[2];
  TimeValuePair<double> doubleRecords[2];
  EXPECT_EQ(d->GetValori(floatRecords, 2), 0u);
  EXPECT_EQ(f->GetValori(doubleRecords, 2), 0u);
  EXPECT_EQ(d->GetValori(doubleRecords, 2), 1u);
  float floats[2];
  double doubles[2];
  EXPECT_FALSE(d->GetValoriOgni(1, 0, 2, floats, 0, 0));
  EXPECT_FALSE(d->GetValoriOgni(1, 0, 2, floatRecords, 0, 0));
  EXPECT_FALSE(f->GetValoriOgni(1, 0, 2, doubles, 0, 0));
  EXPECT_FALSE(f->GetValoriOgni(1, 0, 2, doubleRecords, 0, 0));
  EXPECT_TRUE(d->GetValoriOgni(1, 0, 2, doubles, 0, 0));
  EXPECT_EQ(doubles[1], 1.0);
}

TEST_F(ParsedChannelTest, DoubleChannelKeepsItsPrecision) {
  auto channel = Make<double>();
  // A float keeps about seven significant digits, so this value survives only if no step on the
  // way narrows it.
  const double latitude = 45.123456789012;
  channel->StoreValore(1, latitude);
  channel->StoreValore(2, 45.5f);  // a float value widened
  channel->CloseStore();
  const SampleList samples = Samples(*channel);
  EXPECT_EQ(samples[0].second, latitude);
  EXPECT_EQ(samples[1].second, 45.5);
  double grid[1];
  // One entry, at time 1. No record lies strictly before it, so Hold gives the first value, the
  // latitude itself.
  channel->GetValoriOgniHold(1, 1, 2, grid, 0, 0);
  EXPECT_EQ(grid[0], latitude);
}

TEST_F(ParsedChannelTest, ShiftMovesEveryTime) {
  auto channel = Make();
  for (uint64_t t : {500, 700, 1500}) channel->StoreValore(t, double(t));
  channel->CloseStore();
  // The offset 0 - 500 wraps in unsigned arithmetic, and adding it wraps back: 500 becomes 0, 700
  // becomes 200 and 1500 becomes 1000.
  channel->ShiftTimes(500, 0);
  EXPECT_EQ(channel->GetSampleCount(), 3u);
  EXPECT_EQ(channel->GetFirstTime(), 0u);
  EXPECT_EQ(channel->GetLastTime(), 1000u);
  EXPECT_EQ(Samples(*channel), (SampleList{{0, 500}, {Us(200), 700}, {Us(1000), 1500}}));
  // Equal arguments make an offset of zero, which leaves the earlier shift in place instead of
  // resetting it.
  channel->ShiftTimes(40, 40);
  EXPECT_EQ(Samples(*channel), (SampleList{{0, 500}, {Us(200), 700}, {Us(1000), 1500}}));
  channel->ShiftTimes(0, 1000000);
  EXPECT_EQ(channel->GetSampleCount(), 3u);
  EXPECT_EQ(channel->GetFirstTime(), 1000000u);
  EXPECT_EQ(Samples(*channel)[2].first, Us(1001000));
}

// Every reader hands out the shifted times, also a store read in one view, and two shifts add
// up, backwards too, with the same wrap as a sum of the times.
TEST_F(ParsedChannelTest, EveryReaderSeesTheShiftedTimes) {
  const uint64_t total = 262144 + 3;  // large enough for the copy-out in one view
  auto channel = Make();
  for (uint64_t i = 0; i < total; ++i)
    ASSERT_EQ(channel->StoreValore(1000 + i * 10, float(i % 7)), kStoreStored);
  channel->CloseStore();
  // The two offsets, +999000 and -1000, add up to +998000, which moves the first sample from 1000
  // to 999000.
  channel->ShiftTimes(1000, 1000000);
  channel->ShiftTimes(1000, 0);  // back by 1000: the first sample at 999000 us
  const uint64_t first = 999000;
  ASSERT_EQ(channel->GetSampleCount(), total);
  EXPECT_EQ(channel->GetFirstTime(), first);
  EXPECT_EQ(channel->GetLastTime(), first + (total - 1) * 10);

  std::vector<double> times(total), values(total);
  ASSERT_EQ(channel->CopySamples(times.data(), values.data(), static_cast<int32_t>(total)), total);
  for (uint64_t i = 0; i < total; ++i) ASSERT_DOUBLE_EQ(times[i], Us(first + i * 10)) << i;

  std::vector<TimeValuePair<float>> records(total);
  ASSERT_EQ(channel->GetValori(records.data(), total), total);
  // A spot check is enough here; the stride is not a multiple of 7, so the sampled values vary.
  for (uint64_t i = 0; i < total; i += 4099) {
    const uint64_t time = records[i].time;  // packed: no reference to the field itself
    const float value = records[i].value;
    EXPECT_EQ(time, first + i * 10) << i;
    EXPECT_EQ(value, float(i % 7)) << i;
  }

  double inTimes[3], inValues[3];
  // The range holds the samples at 20, 30 and 40 past the first; the bounds are compared with the
  // shifted times, not the stored ones.
  EXPECT_EQ(channel->CopySamplesInRange(first + 20, first + 50, inTimes, inValues, 3), 3u);
  EXPECT_DOUBLE_EQ(inTimes[0], Us(first + 20));
  EXPECT_DOUBLE_EQ(inTimes[2], Us(first + 40));
  EXPECT_EQ(channel->CountSamplesInRange(0, first), 0u);
  EXPECT_EQ(channel->CountSamplesInRange(first, first + 100), 10u);

  float grid[2];
  // Grid times are first + 15 and first + 25, so Hold takes the records at first + 10 and first +
  // 20, whose values are 1 and 2.
  channel->GetValoriOgniHold(10, first + 15, first + 35, grid, 0, 0);
  EXPECT_EQ(grid[0], 1.0f);
  EXPECT_EQ(grid[1], 2.0f);
}

TEST_F(ParsedChannelTest, ManyWindowsOfSamples) {
  const uint64_t perWindow = os::AllocationGranularity();
  // Two full windows and ten records of a third, so storing has to move the window twice.
  const uint64_t total = perWindow * 2 + 10;
  ScopedConverterOptions stats({"stat-misure=1"});
  auto channel = Make();
  for (uint64_t i = 0; i < total; ++i) ASSERT_EQ(channel->StoreValore(i * 10, float(i % 1000)), kStoreStored);
  // The first interval after each window move is not counted, nor the very first one.
  EXPECT_EQ(channel->GetIntervals().at(10), total - 1 - 1 - 2);
  channel->CloseStore();
  EXPECT_EQ(FileSize(folder_ / "001.tmp"), static_cast<long long>(total * 12));
  ASSERT_EQ(channel->GetSampleCount(), total);

  // The shift puts each record 5 past a multiple of 10, so the grid below falls midway between
  // neighbours.
  channel->ShiftTimes(0, 5);
  std::vector<double> times(total), values(total);
  ASSERT_EQ(channel->CopySamples(times.data(), values.data(), static_cast<int32_t>(total)), total);
  for (uint64_t i = 0; i < total; ++i) {
    ASSERT_DOUBLE_EQ(times[i], double(i * 10 + 5) * 1e-6) << i;
    ASSERT_EQ(values[i], double(i % 1000)) << i;
  }
  // A fixed-period read across the window boundaries.
  std::vector<float> grid(total - 1);
  // The range spans (total - 1) x 10, which gives total - 1 entries; the last grid time is still 5
  // short of the last record, so none of them runs out of records.
  channel->GetValoriOgniLinear(10, 10, 10 + (total - 1) * 10, grid.data(), 0, 0);
  for (uint64_t i = 0; i + 1 < total; ++i) {
    // Grid time 10 (i + 1) lies halfway between the records at 10 i + 5 and 10 (i + 1) + 5.
    const double a = double(i % 1000), b = double((i + 1) % 1000);
    // Where the values wrap from 999 to 0 the midpoint is 499.5, so the formula holds there too.
    ASSERT_FLOAT_EQ(grid[i], float(a + (b - a) * 0.5)) << i;
  }
  // The range starts at the first record of the second window; its ten samples lie at offsets 5,
  // 15 and so on up to 95.
  EXPECT_EQ(channel->CountSamplesInRange(perWindow * 10, perWindow * 10 + 100), 10u);
}

TEST_F(ParsedChannelTest, PeriodAndFrequencyStayConsistent) {
  auto channel = Make();
  // Setting either quantity derives the other from 1000000 microseconds per second: a period of
  // 100000 gives 10, and a frequency of 4 gives 250000.
  channel->SetSamplePeriod(100000);
  EXPECT_EQ(channel->GetSamplePeriod(), 100000u);
  EXPECT_EQ(channel->GetFrequency(), 10.0f);
  channel->SetFrequency(4);
  EXPECT_EQ(channel->GetSamplePeriod(), 250000u);
  EXPECT_EQ(channel->GetFrequency(), 4.0f);
  channel->SetFrequency(0);
  EXPECT_EQ(channel->GetSamplePeriod(), 0u);
  EXPECT_EQ(channel->GetFrequency(), 0.0f);
  // Converting NaN to an integer is undefined in C++, so it has to be caught before the conversion
  // and is treated like frequency zero.
  channel->SetFrequency(std::nanf(""));
  EXPECT_EQ(channel->GetSamplePeriod(), 0u);
  // 1000000 / 1e-30 is 1e36, far above the largest 64-bit value of about 1.8e19, so the period is
  // capped instead of converted.
  channel->SetFrequency(1e-30f);  // a period beyond every time: the largest one
  EXPECT_EQ(channel->GetSamplePeriod(), std::numeric_limits<uint64_t>::max());
  channel->SetSamplePeriod(3000);
  EXPECT_FLOAT_EQ(channel->GetFrequency(), 333.33334f);
  channel->SetSamplePeriod(0);
  EXPECT_EQ(channel->GetFrequency(), 0.0f);
}

TEST_F(ParsedChannelTest, PeriodCountsOnlyForChannelsWithSamples) {
  auto channel = Make();
  channel->StoreValore(0, 1.0);
  channel->CloseStore();
  uint32_t count = 1;
  EXPECT_TRUE(channel->AddPeriodCount(0, 0, 100, count));
  EXPECT_EQ(count, 1u);
  // 100 / 30 is cut to 3 and added to the 1 already there, giving 4; the count accumulates and is
  // not overwritten.
  EXPECT_TRUE(channel->AddPeriodCount(30, 0, 100, count));
  EXPECT_EQ(count, 4u);
  // Unsigned 0 - 100 would wrap to a huge span, so the reversed range has to be recognized before
  // subtracting.
  EXPECT_TRUE(channel->AddPeriodCount(30, 100, 0, count));  // an end before the start adds nothing
  EXPECT_EQ(count, 4u);
}

TEST_F(ParsedChannelTest, DescriptiveAttributesStartValuesDecimalsAndUnits) {
  auto owned = Make();
  IRkChannel& c = *owned;
  EXPECT_EQ(c.GetDataType(), 255u);
  EXPECT_EQ(c.GetReportType(), 65000u);
  EXPECT_EQ(c.GetDescriptorBit1(), 1);
  EXPECT_EQ(c.GetFunctionCode(), 0u);
  EXPECT_EQ(c.GetSpareWord(), 0u);
  EXPECT_EQ(c.GetSpareFlag(), 0);
  EXPECT_FALSE(c.GetStepValues());
  // GetDecimals answers 0 both when unset and when set to 0; only this flag tells the two apart.
  EXPECT_FALSE(c.HasDecimals());
  EXPECT_EQ(c.GetUnits(), "");

  c.SetDecimals(-2);
  EXPECT_EQ(c.GetDecimals(), -2);
  EXPECT_TRUE(c.HasDecimals());
  c.SetUnitsWide(u"km/h\u00B0\u0141");  // each unit's low byte
  // U+0141 keeps its low byte 0x41, the letter A. It is written as an escape because a plain A
  // after \xB0 would be read as one more hex digit.
  EXPECT_EQ(c.GetUnits(), std::string("km/h\xB0\x41"));
  c.SetUnits("rpm");
  EXPECT_EQ(c.GetUnits(), "rpm");
}

TEST_F(ParsedChannelTest, StatisticsBlockFromTheChannelsOwnFields) {
  // The option has to be on before the samples arrive, since intervals are counted while storing
  // and not worked out later from the records.
  ScopedConverterOptions stats({"stat-misure=1"});
  auto channel = Make(1, "RPM");
  channel->SetReportType(5);
  channel->SetReportIndex(3);
  channel->SetSamplePeriod(10000);
  // Nine samples make eight gaps of 10 ms, of which the first is not counted; the sample at 100000
  // then adds one gap of 20 ms.
  for (uint64_t t = 0; t <= 80000; t += 10000) channel->StoreValore(t, double(t));
  channel->StoreValore(100000, 1.0);
  std::ostringstream out;
  channel->WriteStatistics(out);
  // 7 of 8 is 87.5, cut to 87 %, and the mean is (7 x 10 + 20) / 8 = 11.25. The stored figure is
  // the 8 counted intervals, not the ten samples, against 100000 / 10000 = 10 expected.
  EXPECT_EQ(out.str(),
            "\n"
            " ***** RPM - Type: 5 - Index: 3 - First Timestamp: 0 - Last Timestamp: 100\n"
            "Period (ms): 10 - Correct Sampling Period: 87 % [ 7 out of 8 ] \n"
            "Sampling Interval Average: 11.25\n"
            "Sampling Interval Std Dev: 3.30719\n"
            "Sampling Interval:       10       20\n"
            "Number of Samples:        7        1\n"
            "UNDERSAMPLING - Recorded 80% of expected samples - Stored vs Expected Samples : 8/10\n");
}

}  // namespace
