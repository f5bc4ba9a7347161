// Configuration tags and data packets of built files, as they land in the parser base.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/parser/progress_sink.h"
#include "core/parser/tests/support/temp_folder.h"
#include "gps/tests/support/fix_builder.h"
#include "parsers/tagged/tagged_parser.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"

using namespace tagged_test;

namespace {

using Samples_ = std::vector<std::pair<double, double>>;  // (time us, value)

// Parse writes the built file, reads it and keeps parser and result in the fixture; Find, Read and
// Names look into that parser, so they need a Parse first. Parse does not judge the outcome: each
// test checks result_ itself.
class TaggedPackets : public ::testing::Test {
 protected:
  // The walk never looks at the last bytes of a file: a text tag closes it as a logger's would.
  // Every file is walked as a long one, its samples stored behind the walk.
  CParserVantor_2Gv4& Parse(TaggedFileBuilder file) {
    file.Text("NTE", "end of run");
    const std::string path = folder_.File("run.xrk");
    file.WriteTo(path);
    parser_ = std::make_unique<CParserVantor_2Gv4>(GetNullGestInfoWIP(), folder_.WidePath(),
                                                   std::u16string(path.begin(), path.end()));
    // Has to come before ParsaFile; with a threshold of 0 even a file of two packets takes the
    // deferred path.
    parser_->SetDeferredStoresFrom(0);
    parser_->ParsaFile(result_);
    return *parser_;
  }
  // Puts the source and configuration tags first, since a packet's index means nothing until a
  // descriptor has named it. Tests append their packets to the returned builder.
  static TaggedFileBuilder WithChannels(const ConfigurationBuilder& cnf) {
    TaggedFileBuilder file;
    file.Src(430, 77).Configuration(cnf);
    return file;
  }
  // The first channel of that name, or null. The channel stays owned by parser_, so the pointer
  // ends with the next Parse.
  IRkChannel* Find(const std::string& name) {
    for (const auto& channel : parser_->GetChannels())
      if (channel->GetName() == name) return channel.get();
    return nullptr;
  }
  // Times are rounded to whole microseconds, so tests can compare them exactly: 1.1 s becomes
  // 1100000 whatever the last bits of the double. A missing channel reads as empty, just like one
  // without samples; where that matters, check Find or Names as well.
  Samples_ Read(const std::string& name) {
    IRkChannel* channel = Find(name);
    if (!channel) return {};
    const uint64_t n = channel->GetSampleCount();
    std::vector<double> times(n), values(n);
    channel->CopySamples(times.data(), values.data(), static_cast<int32_t>(n));
    Samples_ out;
    // Times come in seconds.
    for (uint64_t i = 0; i < n; ++i)
      out.emplace_back(static_cast<double>(std::llround(times[i] * 1e6)), values[i]);
    return out;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& channel : parser_->GetChannels()) out.push_back(channel->GetName());
    return out;
  }

  ScopedTempFolder folder_;
  std::unique_ptr<CParserVantor_2Gv4> parser_;
  ParseResult result_;
};

// A channel with the builder's defaults for everything else. The default period of 100000 us
// spaces the samples of a run 100 ms apart, which the expected times below count on.
Channel Plain(uint16_t id, const std::string& name, uint32_t periodUs = 100000) {
  Channel c;
  c.id = id;
  c.name = name;
  c.periodUs = periodUs;
  return c;
}

// Four bytes a value, so the two halves of one sample are the slices 0 to 2 and 2 to 4 used in the
// fragment cases.
Bytes F(std::vector<float> values) {
  return Samples(values);
}

// Keeps every percentage reported, and asks to stop at the report numbered `stopAt` (from 1).
class RecordingSink final : public IGestInfoWIP {
 public:
  // The default 0 asks for no stop: a report is counted before the comparison, so the count is at
  // least 1.
  explicit RecordingSink(size_t stopAt = 0) : stopAt_(stopAt) {}
  std::vector<unsigned> steps;
  std::vector<int> ends;

  const std::u16string& GetNameWIP() override { return name_; }
  bool AttachWIP(IGestInfoWIP*) override { return false; }
  unsigned InizioLivello(bool* stop, const std::vector<int>&) override { return InizioLivello(stop, 0, 0); }
  // Hands out the fixed level 7, which the step and end calls then check, so a parser that mixes
  // up its levels fails the test.
  unsigned InizioLivello(bool* stop, unsigned, int) override {
    if (stop) *stop = false;
    return 7;
  }
  void SetPeso(unsigned, unsigned, int) override {}
  void FineLivello(unsigned level, int result) override {
    EXPECT_EQ(level, 7u);
    ends.push_back(result);
  }
  bool EseguitoStepLivello(unsigned level, unsigned step) override {
    EXPECT_EQ(level, 7u);
    steps.push_back(step);
    // The report that asks for the stop is already recorded, so stopAt 5 leaves five steps and not
    // four.
    return steps.size() != stopAt_;
  }
  void MsgWIP(const char16_t*, ...) override {}
  void WarningWIP(const char16_t*, ...) override {}
  void LogWIP(int, const char16_t*, ...) override {}
  int GetStatusWIP() override { return 1; }
  bool GetStepLivello(int*, unsigned*) override { return false; }
  void RequestQuit() override {}

 private:
  size_t stopAt_;
  std::u16string name_;
};

TEST_F(TaggedPackets, ConfigurationMakesChannelsForAcquiredDescriptorsOnly) {
  Channel skippedSize = Plain(3, "Speed");
  skippedSize.sampleSize = 0;
  Channel notAcquired = Plain(4, "Gone");
  notAcquired.acquired = 0;
  notAcquired.raw = 1;
  Channel shortSample = Plain(5, "Short");
  shortSample.sampleSize = 2;  // a float needs 4
  Channel latitude = Plain(6, "Lat");
  latitude.fpCode = 756231;
  latitude.fmt = 21;
  ConfigurationBuilder cnf;
  cnf.Add(Plain(1, "Speed")).Add(Plain(2, "RPM")).Add(Plain(2, "Water")).Add(skippedSize).Add(notAcquired);
  cnf.Add(shortSample).Add(latitude);
  Parse(WithChannels(cnf));
  ASSERT_TRUE(result_.ok) << std::string(result_.message.begin(), result_.message.end());
  // The later descriptor of index 2 wins; a name shared with a skipped descriptor is renamed too.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Speed dup 1", "Water", "Lat"}));
}

TEST_F(TaggedPackets, NamesUsedMoreThanOnceAreNumberedPastExistingOnes) {
  ConfigurationBuilder cnf;
  cnf.Add(Plain(1, "RPM")).Add(Plain(2, "RPM")).Add(Plain(3, "RPM dup 1"));
  Parse(WithChannels(cnf));
  // "RPM dup 1" is already the name of index 3, which keeps it, so numbering goes on at 2. Both
  // channels called "RPM" are renamed, the first one included.
  EXPECT_EQ(Names(), (std::vector<std::string>{"RPM dup 2", "RPM dup 3", "RPM dup 1"}));
}

// One row of the table: packets are the raw bytes put after the configuration, in file order, and
// what labels a failure.
struct PacketCase {
  const char* what;
  std::vector<Bytes> packets;
  Samples_ expected;  // of channel "A"
};

class TaggedPacketTable : public TaggedPackets, public ::testing::WithParamInterface<PacketCase> {};

TEST_P(TaggedPacketTable, StoresWhatThePacketsCarry) {
  ConfigurationBuilder cnf;
  // The member order matters to the expected values. Group 7 lists B before A, so of the values 9
  // and 4 channel A gets 4. Array 9 names channel 40, which is not configured, as its second
  // member: it has no value in the packet but still uses up its millisecond, so three values land
  // at 2000, 2002 and 2003 ms.
  cnf.Add(Plain(1, "A")).Add(Plain(2, "B")).Group(7, {2, 1}).Array(9, 103, {1, 40, 1, 1});
  TaggedFileBuilder file = WithChannels(cnf);
  for (const Bytes& p : GetParam().packets) file.Raw(p);
  Parse(file);
  ASSERT_TRUE(result_.ok);
  const Samples_ got = Read("A");
  // Fatal, because the loop below indexes both vectors by the size of one.
  ASSERT_EQ(got.size(), GetParam().expected.size()) << GetParam().what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, GetParam().expected[i].first) << GetParam().what << " sample " << i;
    EXPECT_FLOAT_EQ(got[i].second, GetParam().expected[i].second) << GetParam().what << " sample " << i;
  }
}

Bytes Join(std::vector<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The range is half open: from is included, to is not.
Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

// A packet time as its four raw bytes, for packets put together by hand and for the first fragment
// of a set, which carries the time.
Bytes Time(uint32_t ms) {
  return Samples(std::vector<uint32_t>{ms});
}

// Refused samples leave the maximum alone: after 600000 ms, 720000 is 120 s ahead and dropped, so
// 650000 is still only 50 s ahead and is taken. In the next case but one the steps of 50 s raise
// the maximum to 130000 without a refusal, and 60000 is then 70 s behind it. Fragment arguments
// end with the number in the set, the last mark and the data. Fragment 0 of a single sample holds
// just the time; that of a run holds the time and one sample, which is stored after the rest: 2,
// 3, then 1.
const PacketCase kPacketCases[] = {
    {"single samples",
     {SamplePacket(1000, 1, F({1.5f})), SamplePacket(1100, 1, F({2.5f}))},
     {{1000000, 1.5}, {1100000, 2.5}}},
    {"a run at the channel's period",
     {MultiSamplePacket(1000, 1, 3, F({1, 2, 3}))},
     {{1000000, 1}, {1100000, 2}, {1200000, 3}}},
    {"a group gives every member the packet time", {MemberPacket('G', 500, 7, F({9, 4}))}, {{500000, 4}}},
    {"an array steps by milliseconds, absent members take no bytes",
     {MemberPacket('A', 2000, 9, F({1, 3, 4}))},
     {{2000000, 1}, {2002000, 3}, {2003000, 4}}},
    {"ahead of the maximum by more than 60 s is refused",
     {SamplePacket(600000, 1, F({1})), SamplePacket(720000, 1, F({2})), SamplePacket(650000, 1, F({3}))},
     {{600000000, 1}, {650000000, 3}}},
    {"exactly 60 s ahead is taken",
     {SamplePacket(1000, 1, F({1})), SamplePacket(61000, 1, F({2}))},
     {{1000000, 1}, {61000000, 2}}},
    {"more than 60 s behind the maximum is refused",
     {SamplePacket(30000, 1, F({1})), SamplePacket(80000, 1, F({2})), SamplePacket(130000, 1, F({3})),
      SamplePacket(60000, 1, F({4})), SamplePacket(140000, 1, F({5}))},
     {{30000000, 1}, {80000000, 2}, {130000000, 3}, {140000000, 5}}},
    {"an unknown index and a wrong terminator are bad data",
     {SamplePacket(1000, 3, F({1})),
      Join({Bytes{'(', 'S'}, Time(1000), Samples<uint16_t>({1}), F({7}), {'x'}}),
      SamplePacket(1100, 1, F({5}))},
     {{1100000, 5}}},
    {"fragments of a single sample, out of order, one of them without a length",
     {FragmentPacket(0, 1, 1, false, Slice(F({6}), 0, 2), false), FragmentPacket(0, 1, 0, false, Time(3000)),
      FragmentPacket(0, 1, 2, true, Slice(F({6}), 2, 4))},
     {{3000000, 6}}},
    {"a last fragment before the others leaves the set incomplete",
     {FragmentPacket(0, 1, 1, true, F({6})), FragmentPacket(0, 1, 0, false, Time(3000))},
     {}},
    {"a rebuilt run stores its lead sample last",
     {FragmentPacket(1, 1, 0, false, Join({Time(1000), F({1})})), FragmentPacket(1, 1, 1, true, F({2, 3}))},
     {{1000000, 2}, {1100000, 3}, {1200000, 1}}},
    {"an incomplete set stores nothing; a bad length and a repeated number are dropped",
     {FragmentPacket(0, 1, 0, false, Time(1000)), FragmentPacket(0, 1, 2, true, F({1})),
      FragmentPacket(0, 1, 0, false, Bytes(9, 0)), SamplePacket(2000, 1, F({8}))},
     {{2000000, 8}}},
    {"a set with a lost fragment gives way to the next set's first fragment",
     {FragmentPacket(0, 1, 0, false, Time(1000)), FragmentPacket(0, 1, 2, true, Slice(F({5}), 2, 4)),
      FragmentPacket(0, 1, 0, false, Time(3000)), FragmentPacket(0, 1, 1, false, Slice(F({6}), 0, 2)),
      FragmentPacket(0, 1, 2, true, Slice(F({6}), 2, 4)), FragmentPacket(0, 1, 0, false, Time(4000)),
      FragmentPacket(0, 1, 1, false, Slice(F({7}), 0, 2)),
      FragmentPacket(0, 1, 2, true, Slice(F({7}), 2, 4))},
     {{3000000, 6}, {4000000, 7}}},
    {"a set whose last fragment was lost gives way too, mixing nothing into the next",
     {FragmentPacket(0, 1, 0, false, Time(1000)), FragmentPacket(0, 1, 1, false, Slice(F({5}), 0, 2)),
      FragmentPacket(0, 1, 0, false, Time(3000)), FragmentPacket(0, 1, 1, false, Slice(F({6}), 0, 2)),
      FragmentPacket(0, 1, 2, true, Slice(F({6}), 2, 4))},
     {{3000000, 6}}},
    {"a repeated fragment other than the first is dropped and the set completes",
     {FragmentPacket(0, 1, 0, false, Time(3000)), FragmentPacket(0, 1, 1, false, Slice(F({6}), 0, 2)),
      FragmentPacket(0, 1, 1, false, Slice(F({9}), 0, 2)),
      FragmentPacket(0, 1, 2, true, Slice(F({6}), 2, 4))},
     {{3000000, 6}}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, TaggedPacketTable, ::testing::ValuesIn(kPacketCases));

TEST_F(TaggedPackets, ALaterConfigurationKeepsSamplesOfAChannelWhoseUnitStays) {
  // Only the period changes, from 100 to 50 ms. The sample taken under the first configuration
  // stays, and the later run is spaced by the new period: 2000 and 2050 ms. B first appears in the
  // second configuration and can be used from there on.
  Channel changed = Plain(1, "A", 50000);
  TaggedFileBuilder file = WithChannels(ConfigurationBuilder().Add(Plain(1, "A")));
  file.Raw(SamplePacket(1000, 1, F({1})));
  file.Configuration(ConfigurationBuilder().Add(changed).Add(Plain(2, "B")));
  file.Raw(MultiSamplePacket(2000, 1, 2, F({2, 3}))).Raw(SamplePacket(2000, 2, F({4})));
  Parse(file);
  ASSERT_TRUE(result_.ok);
  EXPECT_EQ(Read("A"), (Samples_{{1000000, 1}, {2000000, 2}, {2050000, 3}}));
  EXPECT_EQ(Read("B"), (Samples_{{2000000, 4}}));
}

TEST_F(TaggedPackets, LapAndGpsPacketsRouteTheirRecordsAndOdometersAreDropped) {
  Channel lap;
  lap.id = 10;
  lap.name = "Lap";
  // The three special descriptors share the low value 26 and differ in the number from bit 7 up: 1
  // for laps, 3 for GPS, 5 for the odometer. Such packets hold whole records instead of single
  // values, hence the larger sample sizes.
  lap.fpCode = 26 | (1u << 7) | (3u << 15);
  lap.sampleSize = 20;
  Channel gps;
  gps.id = 11;
  gps.name = "GPS";
  gps.fpCode = 26 | (3u << 7);
  gps.sampleSize = 56;
  Channel odometer;
  odometer.id = 12;
  odometer.name = "Odo";
  odometer.fpCode = 26 | (5u << 7);
  ConfigurationBuilder cnf;
  cnf.Add(lap).Add(gps).Add(odometer).Add(Plain(1, "A"));
  TaggedFileBuilder file = WithChannels(cnf);
  // Twenty fixes from 1000 to 2900 ms, logger time and time of week advancing together by 100 ms,
  // all before the lap record at 3000.
  for (uint32_t i = 0; i < 20; ++i) {
    const GpsFixRecord fix = FixBuilder()
                                 .Logger(1000 + 100 * i)
                                 .Tow(200000 + 100 * i)
                                 .Week(2300)
                                 .Ecef(448000000, 120000000, 453000000);
    file.Raw(SamplePacket(1000 + 100 * i, 11, Bytes(fix.bytes, fix.bytes + sizeof fix.bytes)));
  }
  Lap record;
  record.lapTimeMs = 2000;
  record.loggerTimeMs = 3000;
  file.Raw(SamplePacket(3000, 10, LapRecordV3(record))).Raw(SamplePacket(3000, 12, F({5})));
  Parse(file);
  ASSERT_TRUE(result_.ok);
  // A is described last and still comes first: the lap, GPS and odometer descriptors put no
  // channel of their own ahead of it.
  EXPECT_EQ(Names().front(), "A");
  ASSERT_FALSE(parser_->GetSessions().empty());
  const auto& laps = parser_->GetSessions().begin()->second->laps;
  ASSERT_FALSE(laps.empty());
  // The 2000 ms of the record inside the packet, so a lap packet gives a lap just as a lap tag
  // does.
  EXPECT_EQ(laps.begin()->second->lapTime, 2000000u);
  const auto source = parser_->GpsSources().find("GPS");
  ASSERT_NE(source, parser_->GpsSources().end());
  std::vector<GpsFixRecord> raw;
  source->second->GetRawFixes(raw);
  EXPECT_EQ(raw.size(), 20u);
}

}  // namespace

namespace {

TEST_F(TaggedPackets, LatitudeSamplesAreStoredAsDoublesFromTheirRawIntegers) {
  Channel latitude = Plain(6, "Lat");
  latitude.fpCode = 756231;
  latitude.fmt = 21;
  TaggedFileBuilder file = WithChannels(ConfigurationBuilder().Add(latitude));
  file.Raw(SamplePacket(1000, 6, Samples(std::vector<int32_t>{451234567})));
  Parse(file);
  ASSERT_TRUE(result_.ok);
  const Samples_ got = Read("Lat");
  ASSERT_EQ(got.size(), 1u);
  // The raw integer is in units of 1e-7: 451234567 * 1e-7 = 45.1234567. A float keeps about seven
  // significant digits, so storing the sample as one would fail this comparison.
  EXPECT_DOUBLE_EQ(got[0].second, 45.1234567);
}

TEST_F(TaggedPackets, AnotherDefaultUnitInALaterConfigurationStartsTheChannelAfresh) {
  Channel speed = Plain(1, "A");
  // The changed function code brings another default unit. Samples taken under the old unit cannot
  // stand beside new ones, so the one at 1000 ms goes and only that at 2000 ms is left.
  speed.fpCode = 16;
  TaggedFileBuilder file = WithChannels(ConfigurationBuilder().Add(Plain(1, "A")));
  file.Raw(SamplePacket(1000, 1, F({1})));
  file.Configuration(ConfigurationBuilder().Add(speed));
  file.Raw(SamplePacket(2000, 1, F({2})));
  Parse(file);
  ASSERT_TRUE(result_.ok);
  const Samples_ got = Read("A");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, 2000000);
}

TEST_F(TaggedPackets, DescriptorsThatCannotBeUsedAsTheySayMakeNoChannel) {
  Channel gpsOfAnotherReceiver;
  gpsOfAnotherReceiver.id = 11;
  gpsOfAnotherReceiver.name = "Fix";
  gpsOfAnotherReceiver.fpCode = 26 | (3u << 7);
  gpsOfAnotherReceiver.sampleSize = 56;
  gpsOfAnotherReceiver.idInDevice = 2;
  Channel shortLap;
  shortLap.id = 10;
  shortLap.name = "Lap";
  shortLap.fpCode = 26 | (1u << 7) | (3u << 15);
  shortLap.sampleSize = 8;  // shorter than a lap record
  Channel huge = Plain(3, "Huge");
  huge.sampleSize = 0x7FFFFFFF;  // larger than the file
  TaggedFileBuilder file =
      WithChannels(ConfigurationBuilder().Add(gpsOfAnotherReceiver).Add(shortLap).Add(huge));
  const GpsFixRecord fix =
      FixBuilder().Logger(1000).Tow(201000).Week(2300).Ecef(448000000, 120000000, 453000000);
  // Both packets are as long as their descriptors declare, so what is tested is the use of the
  // records and not the length of the packets.
  file.Raw(SamplePacket(1000, 11, Bytes(fix.bytes, fix.bytes + sizeof fix.bytes)));
  file.Raw(SamplePacket(1000, 10, Bytes(8, 1)));
  Parse(file);
  ASSERT_TRUE(result_.ok);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(parser_->GpsSources().count("GPS2"), 0u);
  // Only the closing lap: the short lap packet was dropped.
  EXPECT_TRUE(parser_->GetSessions().empty() || parser_->GetSessions().begin()->second->laps.size() <= 1);
}

TEST_F(TaggedPackets, ABitfieldChannelTakesItsSamplesWithoutUnits) {
  Channel bits = Plain(1, "Bits");
  bits.fmt = 13;
  bits.sampleSize = 1;
  TaggedFileBuilder file = WithChannels(ConfigurationBuilder().Add(bits));
  file.Raw(SamplePacket(1000, 1, Bytes{5}));
  Parse(file);
  ASSERT_TRUE(result_.ok);
  ASSERT_NE(Find("Bits"), nullptr);
  EXPECT_EQ(Find("Bits")->GetUnits(), "");
  EXPECT_EQ(Find("Bits")->GetDrkTypeFlag(), 1);
  EXPECT_EQ(Find("Bits")->GetDrkTypeFlag2(), 1);
  // The test sets no descriptor flags, so the step values come with the format; a plain channel
  // without flags reports false.
  EXPECT_TRUE(Find("Bits")->GetStepValues());
  EXPECT_EQ(Read("Bits").size(), 1u);
}

TEST_F(TaggedPackets, DescriptorFieldsAndFlagsLandInTheChannelsAttributes) {
  Channel speed = Plain(1, "Speed", 20000);
  speed.fpCode = 16;
  // All four bits are set here and none in the second channel, so each getter is seen with both a
  // set and a clear value, except for bit 10, which is checked only when set.
  speed.flags = 0x1 | 0x2 | 0x200 | 0x400;
  speed.idInDevice = 7;
  Channel plain = Plain(2, "Plain");
  Parse(WithChannels(ConfigurationBuilder().Add(speed).Add(plain)));
  ASSERT_TRUE(result_.ok);
  IRkChannel* s = Find("Speed");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetSpeedFlag(), 1);
  EXPECT_TRUE(s->GetStepValues());
  EXPECT_EQ(s->GetDescriptorBit1(), 1);
  EXPECT_EQ(s->GetDescriptorBit10(), 1);
  EXPECT_EQ(s->GetSpareFlag(), 1);
  EXPECT_EQ(s->GetReportIndex(), 7);
  EXPECT_EQ(s->GetFunctionCode(), 16u);
  EXPECT_EQ(s->GetSamplePeriod(), 20000u);
  // 1000000 / 20000 us = 50 Hz.
  EXPECT_FLOAT_EQ(s->GetFrequency(), 50.0f);
  IRkChannel* p = Find("Plain");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetSpeedFlag(), 0);
  EXPECT_FALSE(p->GetStepValues());
  EXPECT_EQ(p->GetDescriptorBit1(), 0);
  EXPECT_EQ(p->GetSpareFlag(), 0);
}

// Enough samples ahead for the stores to run behind the walk on other threads; then a run that
// comes partly before the channel's last time. Its later samples are still stored, but a run
// with a late sample leaves the running maximum where it was, which decides whether a sample
// 60 s past it is taken.
TEST_F(TaggedPackets, ARunBehindTheChannelsLastTimeLeavesTheMaximumWhileTheStoresRunBehind) {
  // The filler has a period of 1 ms, so its 300 runs of 1000 samples join without a gap from 1000
  // to 300999 ms. The runs of A follow within the 60 s allowed ahead of the maximum.
  TaggedFileBuilder file = WithChannels(
      ConfigurationBuilder().Add(Plain(1, "A")).Add(Plain(2, "B")).Add(Plain(3, "Filler", 1000)));
  std::vector<float> second(1000);
  for (uint32_t s = 0; s < 300; ++s) {
    // Each value is the sample's position in the channel, so a lost or swapped block shows up. The
    // largest, 299999, is still exact in a float.
    for (uint32_t k = 0; k < 1000; ++k) second[k] = static_cast<float>(s * 1000 + k);
    file.Raw(MultiSamplePacket(1000 + s * 1000, 3, 1000, F(second)));
  }
  file.Raw(MultiSamplePacket(310000, 1, 10, F({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})));
  file.Raw(MultiSamplePacket(310500, 1, 10, F({10, 11, 12, 13, 14, 15, 16, 17, 18, 19})));
  // 60.3 s past 310.9 s, where the maximum stays, then exactly 60 s past it.
  file.Raw(SamplePacket(371200, 2, F({1}))).Raw(SamplePacket(370900, 2, F({2})));
  Parse(file);
  ASSERT_TRUE(result_.ok);
  Samples_ a;
  for (uint32_t i = 0; i < 10; ++i) a.emplace_back(310000000 + i * 100000, i);
  // The second run covers 310500 to 311400 ms, but A already reaches 310900. Its first five
  // samples are not later than that and are dropped; the values 15 to 19 are stored from 311000
  // on.
  for (uint32_t i = 5; i < 10; ++i) a.emplace_back(310500000 + i * 100000, 10 + i);
  EXPECT_EQ(Read("A"), a);
  // Had the maximum moved to 311400, the sample at 371200 would be 59.8 s ahead and taken. With
  // the maximum at 310900 it is 60.3 s ahead and refused.
  EXPECT_EQ(Read("B"), (Samples_{{370900000, 2}}));
  const Samples_ filler = Read("Filler");
  ASSERT_EQ(filler.size(), 300000u);
  // A step of 999 shifts by one place in each run of 1000, so the check touches different
  // positions, run edges among them, without comparing all 300000 samples.
  for (size_t i = 0; i < filler.size(); i += 999)
    EXPECT_EQ(filler[i], (std::pair<double, double>(1000000 + i * 1000, static_cast<double>(i))));
  EXPECT_EQ(parser_->RunningMaximum(), 370900000u);
}

TEST_F(TaggedPackets, EveryTagAndPacketReportsItsOffsetAndASinkThatAsksStopsTheWalk) {
  TaggedFileBuilder file = WithChannels(ConfigurationBuilder().Add(Plain(1, "A")));
  for (uint32_t t = 1; t <= 6; ++t) file.Raw(SamplePacket(t * 100, 1, F({float(t)})));
  file.Text("NTE", "end of run");
  const std::string path = folder_.File("run.xrk");
  file.WriteTo(path);
  const std::vector<size_t> boundaries = file.Boundaries();
  std::vector<unsigned> expected;
  // A report is the offset where a tag or packet starts, as a percentage of the last boundary,
  // rounded to the nearest whole number. The last boundary is the end and starts nothing, so the
  // loop leaves it out.
  for (size_t i = 0; i + 1 < boundaries.size(); ++i)
    expected.push_back(
        static_cast<unsigned>(double(boundaries[i]) * 100.0 / double(boundaries.back()) + 0.5));

  for (const size_t stopAt : {size_t{0}, size_t{5}}) {
    SCOPED_TRACE(stopAt);
    RecordingSink sink(stopAt);
    CParserVantor_2Gv4 parser(sink, folder_.WidePath(), std::u16string(path.begin(), path.end()));
    ParseResult result;
    parser.ParsaFile(result);
    if (stopAt == 0) {
      EXPECT_TRUE(result.ok);
      EXPECT_EQ(sink.steps, expected);
      EXPECT_EQ(sink.ends, std::vector<int>{1});
    } else {
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(std::string(result.message.begin(), result.message.end()).rfind("Something went bad: ", 0),
                0u);
      EXPECT_EQ(sink.steps, std::vector<unsigned>(expected.begin(), expected.begin() + 5));
      // A stopped walk ends its level twice, both times with result 0, where a completed one ends
      // it once with 1.
      EXPECT_EQ(sink.ends, (std::vector<int>{0, 0}));
    }
  }
}

TEST_F(TaggedPackets, ASampleStoreThatCannotBeMadeFailsTheWholeParse) {
  TaggedFileBuilder file = WithChannels(ConfigurationBuilder().Add(Plain(1, "A")).Add(Plain(2, "B")));
  file.Text("NTE", "end of run");
  const std::string path = folder_.File("run.xrk");
  file.WriteTo(path);
  // The input file itself is good; only the folder for the sample stores does not exist. The
  // message repeats this path as passed, final slash included, which is why the same string is
  // used in the check below.
  const std::string missing = folder_.File("no such folder") + "/";
  CParserVantor_2Gv4 parser(GetNullGestInfoWIP(), std::u16string(missing.begin(), missing.end()),
                            std::u16string(path.begin(), path.end()));
  ParseResult result;
  parser.ParsaFile(result);
  EXPECT_FALSE(result.ok);
  const std::string message(result.message.begin(), result.message.end());
  EXPECT_EQ(message.rfind(
                "Something went bad: Can't use memory mapped file for 2/0 channel(s) - i.e. " + missing, 0),
            0u)
      << message;
  // Neither channel is left behind half made once the stores have failed.
  EXPECT_TRUE(parser.GetChannels().empty());
}

}  // namespace
