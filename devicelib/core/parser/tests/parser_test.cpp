/*
 * Drives a parser by hand-fed data instead of a logger file: channels, fake GPS sources, laps,
 * odometer records and events go in, and the tests check what the parser derives from them. The
 * fixture builds each object, moves it into the parser and returns a raw pointer, so a test can
 * look at the same object after a call has changed it. Channel and lap times are in microseconds,
 * while GPS fixes carry milliseconds. The tests after the fixture ones build their own parser,
 * because they check destruction, channel naming or the on-demand creation of GPS sources.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>

#include "core/channels/parsed_channel.h"
#include "core/parser/tests/support/fake_gps_source.h"
#include "core/parser/tests/support/plain_parser.h"
#include "core/parser/tests/support/temp_folder.h"
#include "foundation/text/encoding.h"
#include "gps/gps_source_factory.h"

namespace {

// Expected start of a range without times. Paired with an end of 0 it makes start larger than end,
// which no real range does.
constexpr uint64_t kNoTime = std::numeric_limits<uint64_t>::max();

class ParserBase : public ::testing::Test {
 protected:
  // A float channel with samples at the given times (value = time in seconds).
  CParsedChannel<float>* AddChannel(const std::string& name, std::vector<uint64_t> times,
                                    uint64_t period = 0) {
    // The running number gives each channel of a test its own number within the shared folder.
    auto channel = std::make_unique<CParsedChannel<float>>(name, nextNumber_++, folder_.WidePath());
    EXPECT_TRUE(channel->CheckStore());
    channel->SetSamplePeriod(period);
    // Times are microseconds, so a sample at 2000000 gets the value 2.0.
    for (uint64_t t : times) channel->StoreValore(t, static_cast<float>(t * 1e-6));
    channel->CloseStore();
    // Taken before the move, as the unique_ptr is empty afterwards. The pointer stays good only
    // while the parser keeps the channel.
    auto* raw = channel.get();
    parser_.AddChannel(std::move(channel));
    return raw;
  }
  // Fixes are given as FixFields in member order: {1500, 100000, 2300} is a logger time of 1500
  // ms, a GPS time of week of 100000 ms and week 2300.
  FakeGpsSource* AddGps(const std::string& name, double quality, std::vector<FixFields> fixes) {
    std::vector<GpsFixRecord> records;
    for (const auto& f : fixes) records.push_back(MakeFix(f));
    auto source = std::make_unique<FakeGpsSource>(quality, records);
    auto* raw = source.get();
    // Using a name twice destroys the earlier source, and the pointer returned for it then
    // dangles.
    parser_.GpsSources()[name] = std::move(source);
    return raw;
  }
  SRkLap* AddLap(int session, int number, uint64_t start, uint64_t end, uint64_t lapTime, uint64_t tag) {
    // A session and number already in use give the existing lap, whose times are then overwritten.
    SRkLap* lap = parser_.GetOrCreateLap(session, number);
    lap->startTime = start;
    lap->endTime = end;
    lap->lapTime = lapTime;
    lap->tagTime = tag;
    return lap;
  }

  // Must stay declared before parser_: its path is needed to construct the parser, and members are
  // destroyed in reverse order, so the parser can still remove its channel stores from an existing
  // folder.
  ScopedTempFolder folder_;
  PlainParser parser_{folder_.WidePath(), u"/nonexistent/file.drk"};
  int nextNumber_ = 1;
};

// Puts the three fields at byte offsets 16, 20 and 32 and leaves the rest zero. Bit 0 of the flags
// marks a record as valid, and bit 5 says that the value holds the bits of a float instead of an
// integer.
OdometerRecord Odometer(uint32_t word, uint32_t value, uint32_t flags) {
  OdometerRecord record{};
  std::memcpy(record.data() + 16, &word, 4);
  std::memcpy(record.data() + 20, &value, 4);
  std::memcpy(record.data() + 32, &flags, 4);
  return record;
}

OdometerRecord FloatOdometer(uint32_t word, float value) {
  uint32_t bits;
  // Copies the bit pattern; a plain conversion would turn 1250.5 into the integer 1250.
  std::memcpy(&bits, &value, 4);
  return Odometer(word, bits, 1u | (1u << 5));
}

}  // namespace

// The channel and the source exist but hold nothing, so neither may pull the start down or the end
// up.
TEST_F(ParserBase, TimeRangeOfAParserWithoutTimesIsEmpty) {
  AddChannel("Empty", {});
  AddGps("GPS", 100, {});
  const ParserTimeRange range = parser_.GetTimeRange();
  EXPECT_EQ(range.start, kNoTime);
  EXPECT_EQ(range.end, 0u);
  EXPECT_EQ(range.largestPeriod, 0u);
}

// Each bound comes from a lap here: the channels cover 2.0 to 9.0 s and the fixes 1.5 to 9.5 s,
// while the lap reaches from 0.5 to 9.8 s. The GPS week and time are those of the last fix.
TEST_F(ParserBase, TimeRangeSpansChannelsFixesAndLapMarks) {
  AddChannel("RPM", {2000000, 3000000}, 100000);
  AddChannel("Water", {2500000, 9000000}, 1000000);
  AddChannel("Skipped", {}, 5000000);  // no samples: its period does not count
  AddGps("GPS", 100, {{1500, 100000, 2300}, {9500, 108000, 2300}});
  AddLap(1, 1, 0, 9800000, 700000, 1200000);  // mark at 1.2 s, lap of 0.7 s: from 0.5 s
  const ParserTimeRange range = parser_.GetTimeRange();
  EXPECT_EQ(range.start, 500000u);
  EXPECT_EQ(range.end, 9800000u);
  EXPECT_EQ(range.largestPeriod, 1000000u);
  EXPECT_EQ(range.gpsWeek, 2300);
  EXPECT_EQ(range.gpsTowMs, 108000u);
}

// The week counts before the time of week: B has the largest time, 900000, but in week 2300, so C
// with 600000 in week 2301 wins. D has no fixes and must not reset the result, although it comes
// last.
TEST_F(ParserBase, TimeRangeTakesTheLatestGpsTimeOfAllSources) {
  AddGps("A", 1, {{1000, 500000, 2301}});
  AddGps("B", 1, {{1000, 900000, 2300}});
  AddGps("C", 1, {{1000, 600000, 2301}});
  AddGps("D", 1, {});
  const ParserTimeRange range = parser_.GetTimeRange();
  EXPECT_EQ(range.gpsWeek, 2301);
  EXPECT_EQ(range.gpsTowMs, 600000u);
}

// Moves everything back by 5 s. Points in time change, whereas durations such as lapTime and
// splitTime must stay as they were.
TEST_F(ParserBase, ShiftMovesEveryStoredTimeAndEndsTheLastLapAtTheGivenEnd) {
  CParsedChannel<float>* channel = AddChannel("RPM", {5000000, 6000000});
  FakeGpsSource* gps = AddGps("GPS", 1, {{5500}});
  SRkLap* first = AddLap(1, 1, 5000000, 5600000, 600000, 5600000);
  auto split = std::make_unique<SRkSplit>();
  split->startTime = 5000000;
  split->endTime = 5300000;
  split->tagTime = 5300000;
  split->splitTime = 300000;
  SRkSplit* splitRaw = split.get();
  // The lap takes ownership of the split; splitRaw keeps pointing to the same object.
  first->splits[1] = std::move(split);
  SRkLap* last = AddLap(2, 1, 5600000, 6000000, 400000, 6000000);
  parser_.AddEvent(5800000, "pit");

  parser_.ShiftTimes(5000000, 0, 1000000);

  double times[2], values[2];
  ASSERT_EQ(channel->GetSampleCount(), 2u);
  // Samples come back with their times in seconds: 6000000 less the shift of 5000000 is 1000000
  // microseconds, so 1.0.
  ASSERT_EQ(channel->CopySamples(times, values, 2), 2u);
  EXPECT_DOUBLE_EQ(times[0], 0.0);
  EXPECT_DOUBLE_EQ(times[1], 1.0);
  // The shift of 5000000 microseconds is 5000 ms for a fix, and 5500 - 5000 leaves 500.
  EXPECT_EQ(gps->Fixes().front().LoggerTimeMs(), 500u);
  EXPECT_EQ(first->startTime, 0u);
  EXPECT_EQ(first->endTime, 600000u);
  EXPECT_EQ(first->tagTime, 600000u);
  EXPECT_EQ(first->lapTime, 600000u);
  EXPECT_EQ(splitRaw->startTime, 0u);
  EXPECT_EQ(splitRaw->endTime, 300000u);
  EXPECT_EQ(splitRaw->tagTime, 300000u);
  EXPECT_EQ(splitRaw->splitTime, 300000u);
  EXPECT_EQ(last->startTime, 600000u);
  EXPECT_EQ(last->endTime, 1000000u);
  EXPECT_EQ(parser_.Events().front().first, 800000u);
}

// With equal from and to nothing moves, so the end of 5000 can come only from the third argument.
// It goes to the last lap alone; lap 1 keeps its end of 200.
TEST_F(ParserBase, ShiftOntoItselfOnlyEndsTheLastLap) {
  AddLap(1, 1, 100, 200, 100, 200);
  SRkLap* last = AddLap(1, 2, 200, 300, 100, 300);
  parser_.ShiftTimes(100, 100, 5000);
  EXPECT_EQ(last->startTime, 200u);
  EXPECT_EQ(last->tagTime, 300u);
  EXPECT_EQ(last->endTime, 5000u);
  EXPECT_EQ(parser_.GetSessions().at(1)->laps.at(1)->endTime, 200u);
}

// All laps go in with a start of 0. Each later lap is expected to start where the one before it
// ended, also over the session border: lap 1 of session 2 starts at 5000000, the end of lap 2 of
// session 1. The first lap has no predecessor and starts at its mark less its lap time, 3000000 -
// 2000000.
TEST_F(ParserBase, LapLinkingRunsOnAcrossSessions) {
  AddChannel("RPM", {1000000, 9000000});
  AddLap(1, 1, 0, 3000000, 2000000, 3000000);
  AddLap(1, 2, 0, 5000000, 2000000, 5000000);
  AddLap(2, 1, 0, 7000000, 2000000, 7000000);
  AddLap(2, 2, 0, 9000000, 2000000, 9000000);
  parser_.LinkLapTimes();
  const auto& sessions = parser_.GetSessions();
  EXPECT_EQ(sessions.at(1)->laps.at(1)->startTime, 1000000u);
  EXPECT_EQ(sessions.at(1)->laps.at(2)->startTime, 3000000u);
  EXPECT_EQ(sessions.at(2)->laps.at(1)->startTime, 5000000u);
  EXPECT_EQ(sessions.at(2)->laps.at(2)->startTime, 7000000u);
}

// The three outcomes differ in what happens to the outputs: a name with valid records fills them,
// a known name without valid records returns false and leaves them alone, and an unknown name
// returns false and sets them to zero.
TEST_F(ParserBase, OdometerSpanUsesTheFirstAndLastValidRecords) {
  parser_.AddOdometerRecord(u"Total", Odometer(1, 10, 0));  // not valid
  parser_.AddOdometerRecord(u"Total", Odometer(2, 1200, 1));
  parser_.AddOdometerRecord(u"Total", FloatOdometer(3, 1250.5f));
  parser_.AddOdometerRecord(u"Total", Odometer(4, 99, 0));  // not valid
  parser_.AddOdometerRecord(u"Broken", Odometer(7, 7, 0));

  uint32_t firstWord = 9, lastWord = 9;
  float firstValue = 9, lastValue = 9;
  EXPECT_TRUE(parser_.GetOdometerSpan(u"Total", firstWord, lastWord, firstValue, lastValue));
  EXPECT_EQ(firstWord, 2u);
  // Bit 5 is not set in this record, so the integer 1200 is converted to a float by value.
  EXPECT_EQ(firstValue, 1200.0f);
  EXPECT_EQ(lastWord, 3u);
  EXPECT_EQ(lastValue, 1250.5f);

  // Reset to 9 so that untouched outputs can be told from zeroed ones.
  firstWord = lastWord = 9;
  firstValue = lastValue = 9;
  EXPECT_FALSE(parser_.GetOdometerSpan(u"Broken", firstWord, lastWord, firstValue, lastValue));
  EXPECT_EQ(firstWord, 9u);
  EXPECT_EQ(lastValue, 9.0f);
  EXPECT_FALSE(parser_.GetOdometerSpan(u"Unknown", firstWord, lastWord, firstValue, lastValue));
  EXPECT_EQ(firstWord, 0u);
  EXPECT_EQ(lastWord, 0u);
  EXPECT_EQ(firstValue, 0.0f);
  EXPECT_EQ(lastValue, 0.0f);

  // The old content is replaced, and the names come out sorted although "Total" was added first.
  std::vector<std::u16string> names{u"stale"};
  parser_.GetOdometerNames(names);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Broken", u"Total"}));
  // Starts with a wrong size to show that the vector is resized to the four stored records. The
  // ones that are not valid are included here, unlike in the span.
  std::vector<OdometerRecord> records(3);
  parser_.GetOdometerRecords(u"Total", records);
  EXPECT_EQ(records.size(), 4u);
  parser_.GetOdometerRecords(u"Unknown", records);
  EXPECT_TRUE(records.empty());
}

// The lookup is case-sensitive. GPS2 and GPS3 tie at 250 and the first of them in name order is
// picked.
TEST_F(ParserBase, GpsSourcesAreFoundByExactNameAndPickedByQuality) {
  AddGps("GPS", 180, {{1000}});
  AddGps("GPS2", 250, {{1000}});
  AddGps("GPS3", 250, {{1000}});
  EXPECT_EQ(parser_.FindGpsSource("gps"), nullptr);
  ASSERT_NE(parser_.FindGpsSource("GPS2"), nullptr);
  EXPECT_EQ(parser_.PickGpsSource(), parser_.FindGpsSource("GPS2"));

  // Names are added to the caller's set, so "Other" stays.
  std::set<std::string> names{"Other"};
  parser_.CollectGpsSourceNames(names);
  EXPECT_EQ(names, (std::set<std::string>{"GPS", "GPS2", "GPS3", "Other"}));
}

// Both sources have fixes, so only their quality rules them out; 0 itself is not enough.
TEST_F(ParserBase, NoSourceIsPickedWithoutAQualityAboveZero) {
  AddGps("GPS", 0, {{1000}});
  AddGps("GPS2", -3, {{1000}});
  EXPECT_EQ(parser_.PickGpsSource(), nullptr);
}

// Empty sources lie on both sides of the one that is kept, so removal has to go on correctly after
// an erased entry. The second half empties the map completely.
TEST_F(ParserBase, PurgeDropsSourcesWithoutFixes) {
  AddGps("A", 1, {});
  AddGps("B", 1, {{1000}});
  AddGps("C", 1, {});
  parser_.PurgeEmptyGpsSources();
  ASSERT_EQ(parser_.GpsSources().size(), 1u);
  EXPECT_EQ(parser_.GpsSources().begin()->first, "B");
  parser_.GpsSources().clear();
  AddGps("D", 1, {});
  parser_.PurgeEmptyGpsSources();
  EXPECT_TRUE(parser_.GpsSources().empty());
}

// The two getters treat the caller's vector differently: GetEvents replaces its content,
// CopyTempFiles appends to it.
TEST_F(ParserBase, EventsComeBackAsWideTextAndTempFilesAreAppended) {
  parser_.AddEvent(10, "Boxen \xc3\xbc");
  std::vector<std::pair<uint64_t, std::u16string>> events{{1, u"stale"}};
  parser_.GetEvents(events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second, u"Boxen \u00fc");

  parser_.AddTempFile(u"/tmp/a.xrk");
  std::vector<std::u16string> paths{u"kept"};
  parser_.CopyTempFiles(paths);
  EXPECT_EQ(paths, (std::vector<std::u16string>{u"kept", u"/tmp/a.xrk"}));
}

TEST(ParserLifetime, DestroyingTheParserRemovesChannelStoresButNotTempFiles) {
  ScopedTempFolder folder;
  const std::string tempFile = folder.File("inflated.xrk");
  std::FILE* file = std::fopen(tempFile.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  {
    // The inner block ends the parser's life while the folder still exists, so that what is left
    // in it can be listed.
    PlainParser parser(folder.WidePath(), u"/nonexistent/file.drk");
    auto channel = std::make_unique<CParsedChannel<float>>("RPM", 7, folder.WidePath());
    channel->StoreValore(uint64_t{1}, 1.0f);
    std::string store;
    // Reports the path of the channel's store, which must exist now for its absence later to mean
    // anything.
    ASSERT_TRUE(channel->CheckStoreUtf8(&store));
    EXPECT_TRUE(std::filesystem::exists(store));
    parser.AddChannel(std::move(channel));
    // Registering a path does not hand over the duty to delete the file: it must outlive the
    // parser.
    parser.AddTempFile(Utf8ToWStr(tempFile));
    parser.GpsSources()["GPS"] = std::make_unique<FakeGpsSource>(1);
    parser.GetOrCreateLap(1, 1)->splits[1] = std::make_unique<SRkSplit>();
  }
  // Counted because the check inside the loop would also pass on an empty folder.
  size_t left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_EQ(entry.path().filename(), "inflated.xrk");
    ++left;
  }
  EXPECT_EQ(left, 1u);
}

// Underscores become spaces before names are compared, so "Oil_Temp" clashes with "Oil Temp". An
// ordinal already in use is skipped: "RPM dup 1" was added under that very name, so the second
// "RPM" becomes "RPM dup 2".
TEST(ParserChannelNames, RepeatedNamesGetAnOrdinalAfterNormalising) {
  ScopedTempFolder folder;
  PlainParser parser(folder.WidePath(), u"x");
  int32_t number = 0;
  const auto add = [&](const std::string& name) {
    parser.AddChannelUnique(std::make_unique<CParsedChannel<float>>(name, number++, folder.WidePath()));
  };
  add("Speed");
  add("Speed");
  add("Speed");
  add("Oil Temp");
  add("Oil_Temp");
  add("RPM dup 1");
  add("RPM");
  add("RPM");
  // A null channel is ignored; the list below still has just eight names.
  parser.AddChannelUnique(nullptr);
  std::vector<std::string> names;
  for (const auto& channel : parser.GetChannels()) names.push_back(channel->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Speed", "Speed dup 1", "Speed dup 2", "Oil Temp",
                                             "Oil Temp dup 1", "RPM dup 1", "RPM", "RPM dup 2"}));

  // Names given otherwise count as well: a channel added as it is, and one renamed in the list.
  parser.AddChannel(std::make_unique<CParsedChannel<float>>("Gear", number++, folder.WidePath()));
  add("Gear");
  // This rename takes "Gear dup 2" and frees "Speed". The next "Gear" therefore becomes "Gear dup
  // 3", and the next "Speed" keeps its plain name although "Speed dup 1" and "Speed dup 2" still
  // exist.
  parser.MutableChannels()[0]->SetName("Gear dup 2");
  add("Gear");
  add("Speed");
  names.clear();
  for (const auto& channel : parser.GetChannels()) names.push_back(channel->GetName());
  // The first eight entries were compared above, so only the four added since are looked at.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 8, names.end()),
            (std::vector<std::string>{"Gear", "Gear dup 1", "Gear dup 3", "Speed"}));
}

// The name must match exactly, and even "GPS" yields no source when the third argument is 7. The
// last check passes the same arguments as the "GPS2" one except for the name, so an existing
// source is what makes it succeed.
TEST(ParserGpsSources, OnlyTheReceiverNamedGpsIsMadeOnDemand) {
  PlainParser parser(u"/tmp/", u"x");
  EXPECT_EQ(GetOrCreateGpsSource(parser, "GPS2", 1, nullptr), nullptr);
  EXPECT_EQ(GetOrCreateGpsSource(parser, "gps", 1, nullptr), nullptr);
  EXPECT_EQ(GetOrCreateGpsSource(parser, "GPS", 7, nullptr), nullptr);
  // A source already present is found under any name.
  auto source = std::make_unique<FakeGpsSource>(1.0, std::vector<GpsFixRecord>{});
  IRkGpsTrace* raw = source.get();
  parser.GpsSources()["BPS"] = std::move(source);
  EXPECT_EQ(GetOrCreateGpsSource(parser, "BPS", 1, nullptr), raw);
}
