/*
 * Exercises CSuperParser::Init on parsers built by hand and checks the entries, exported channels
 * and sessions that result. The fixture gives finished channels to a PlainParser but keeps raw
 * pointers to them, so a test can read the same channel after Init and see its times moved.
 * Channel times go in as microseconds and come back from CopySamples in seconds. Init changes the
 * parsers' own data, which is why the expected times differ from the stored ones.
 */
#include <gtest/gtest.h>

#include "core/channels/parsed_channel.h"
#include "core/parser/tests/support/fake_gps_source.h"
#include "core/parser/tests/support/not_a_parser.h"
#include "core/parser/tests/support/plain_parser.h"
#include "core/parser/tests/support/temp_folder.h"
#include "core/super/super_parser.h"

namespace {

class SuperParser : public ::testing::Test {
 protected:
  template <typename T = float>
  CParsedChannel<T>* AddChannel(CParser& parser, const std::string& name, const std::vector<uint64_t>& times,
                                uint64_t period = 0) {
    // number_ grows with each channel, so two channels of the same name still get different
    // numbers over the one folder.
    auto channel = std::make_unique<CParsedChannel<T>>(name, number_++, folder_.WidePath());
    channel->SetSamplePeriod(period);
    // The value of a sample is its index, so only the times matter to the tests.
    for (size_t i = 0; i < times.size(); ++i) channel->StoreValore(times[i], static_cast<T>(i));
    channel->CloseStore();
    // The pointer has to be taken before the move; afterwards the parser owns the channel and the
    // unique_ptr here is empty.
    auto* raw = channel.get();
    parser.AddChannel(std::move(channel));
    return raw;
  }
  std::vector<double> Times(CParsedChannel<float>* channel) {
    std::vector<double> times(channel->GetSampleCount()), values(times.size());
    channel->CopySamples(times.data(), values.data(), static_cast<int32_t>(times.size()));
    return times;
  }

  // Declared before parser_, whose initialiser asks it for its path; members are built in
  // declaration order and destroyed in reverse, so the folder also outlives the parser.
  ScopedTempFolder folder_;
  PlainParser parser_{folder_.WidePath(), u"/nonexistent/a.xrk"};
  int number_ = 0;
};

}  // namespace

TEST_F(SuperParser, FileIsShiftedToStartAtZeroAndItsWindowRoundedToWholeSeconds) {
  CParsedChannel<float>* rpm = AddChannel(parser_, "RPM", {5000000, 35000000, 65000000}, 100000);
  CSuperParser super;
  ASSERT_TRUE(super.Init({{0.0, &parser_}}));
  const SSuperParserEntry& entry = super.GetEntries().at(0.0);
  EXPECT_EQ(entry.start, 5000000u);
  EXPECT_EQ(entry.offset, 0u);
  // The samples span 60 s, and the window ends at the next whole second after the last one, 61 s,
  // so the sample at 60.0 s still lies inside.
  EXPECT_EQ(entry.duration, 61000000u);
  EXPECT_EQ(Times(rpm), (std::vector<double>{0.0, 30.0, 60.0}));
  ASSERT_EQ(super.GetChannels().size(), 1u);
  EXPECT_EQ(super.GetChannels()[0]->GetDuration(), 61000000u);
}

TEST_F(SuperParser, LongestChannelPeriodSetsTheRounding) {
  AddChannel(parser_, "Slow", {0, 4500000}, 2000000);
  CSuperParser super;
  super.Init({{0.0, &parser_}});
  // The 2 s period replaces the whole second as the unit: the last sample at 4.5 s lies in the
  // third period, which ends at 6 s.
  EXPECT_EQ(super.GetEntries().at(0.0).duration, 6000000u);
}

TEST_F(SuperParser, ParserWithoutAnyTimeGetsOnePeriod) {
  CSuperParser super;
  ASSERT_TRUE(super.Init({{0.0, &parser_}}));
  EXPECT_EQ(super.GetEntries().at(0.0).duration, 1000000u);
  EXPECT_TRUE(super.GetChannels().empty());
  EXPECT_TRUE(super.GetSessions().empty());
}

TEST_F(SuperParser, ChannelsOfOneNameBecomeOneExportedChannel) {
  CParsedChannel<float>* first = AddChannel(parser_, "Speed", {0, 1000000});
  AddChannel(parser_, "RPM", {0});
  CParsedChannel<float>* second = AddChannel(parser_, "Speed", {2000000});
  AddChannel<double>(parser_, "Latitude", {0, 1000000});
  CSuperParser super;
  super.Init({{0.0, &parser_}});
  const auto& channels = super.GetChannels();
  // Names are listed in order of first appearance, and the double channel is left out, so four
  // channels give two.
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0]->GetName(), "Speed");
  EXPECT_EQ(channels[1]->GetName(), "RPM");
  ASSERT_EQ(channels[0]->GetSources().size(), 2u);
  EXPECT_EQ(channels[0]->GetSources()[0].channel, first);
  EXPECT_EQ(channels[0]->GetSources()[1].channel, second);
}

TEST_F(SuperParser, OnlyDoubleChannelsExportNothing) {
  AddChannel<double>(parser_, "Latitude", {0, 1000000});
  AddChannel<double>(parser_, "Longitude", {0, 1000000});
  CSuperParser super;
  super.Init({{0.0, &parser_}});
  EXPECT_TRUE(super.GetChannels().empty());
}

TEST_F(SuperParser, SessionsAreNumberedFromOne) {
  // The parser's own session numbers, 3 and 7, have a gap; the keys of GetSessions() do not, while
  // each session keeps its number.
  parser_.GetOrCreateLap(3, 1)->endTime = 10;
  parser_.GetOrCreateLap(7, 1);
  parser_.GetOrCreateLap(7, 2);
  CSuperParser super;
  super.Init({{0.0, &parser_}});
  const auto& sessions = super.GetSessions();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions.at(1)->number, 3);
  EXPECT_EQ(sessions.at(2)->number, 7);
  EXPECT_EQ(sessions.at(2)->lapCount, 2u);
}

TEST_F(SuperParser, ParsersFollowEachOtherAndLaterGpsTimesAreRebuilt) {
  PlainParser second(folder_.WidePath(), u"/nonexistent/b.xrk");
  AddChannel(parser_, "RPM", {1000000, 3500000});
  FixFields lastFix;
  lastFix.loggerMs = 3000;
  lastFix.iTowMs = 123000;
  lastFix.week = 2310;
  parser_.GpsSources()["GPS"] =
      std::make_unique<FakeGpsSource>(1, std::vector<GpsFixRecord>{MakeFix(lastFix)});
  CParsedChannel<float>* later = AddChannel(second, "RPM", {10000000, 11000000});
  // The raw pointer is kept because the source is moved into the parser below, yet its shifted
  // fixes and rebuild calls are checked at the end.
  auto gps = std::make_unique<FakeGpsSource>(1, std::vector<GpsFixRecord>{MakeFix({10500})});
  FakeGpsSource* secondGps = gps.get();
  second.GpsSources()["GPS"] = std::move(gps);
  NotAParser stranger(2);

  CSuperParser super;
  // The map orders by key, so parser_ at 1.0 comes before second at 2.0 despite the order written
  // here; the object at 3.0 is no parser and gets no entry.
  ASSERT_TRUE(super.Init({{2.0, &second}, {1.0, &parser_}, {3.0, &stranger}}));
  ASSERT_EQ(super.GetEntries().size(), 2u);
  const SSuperParserEntry& firstEntry = super.GetEntries().at(1.0);
  const SSuperParserEntry& secondEntry = super.GetEntries().at(2.0);
  // From 1.0 s to 3.5 s is a span of 2.5 s, rounded up to 3 s, and that is where the second parser
  // starts.
  EXPECT_EQ(firstEntry.duration, 3000000u);
  EXPECT_EQ(secondEntry.offset, 3000000u);
  EXPECT_EQ(secondEntry.duration, 2000000u);
  EXPECT_EQ(Times(later), (std::vector<double>{3.0, 4.0}));
  // The second file starts at 10000 ms and is moved to 3000 ms, so its fix at 10500 ms lands on
  // 3500 ms, in step with its channels.
  EXPECT_EQ(secondGps->Fixes().front().LoggerTimeMs(), 3500u);
  ASSERT_EQ(secondGps->rebuildCalls.size(), 1u);
  EXPECT_EQ(secondGps->rebuildCalls[0].referenceMs, 0u);
  // Week and time of week come from the earlier parser's fix, not from the source being rebuilt.
  EXPECT_EQ(secondGps->rebuildCalls[0].week, 2310);
  EXPECT_EQ(secondGps->rebuildCalls[0].towMs, 123000u);
  ASSERT_EQ(super.GetChannels().size(), 1u);
  EXPECT_EQ(super.GetChannels()[0]->GetSources().size(), 2u);
  EXPECT_EQ(super.GetChannels()[0]->GetSources()[1].offset, 3000000u);
  // The joined channel covers both windows: 3 s + 2 s.
  EXPECT_EQ(super.GetChannels()[0]->GetDuration(), 5000000u);
}

TEST(SuperParserInit, WithoutAnyParserFails) {
  NotAParser stranger(2);
  // An empty map and a map holding only a non-parser fail alike.
  CSuperParser super;
  EXPECT_FALSE(super.Init({}));
  EXPECT_FALSE(super.Init({{0.0, &stranger}}));
}
