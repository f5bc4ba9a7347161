/*
 * Checks how a parser files laps and texts into sessions and what it works out from them. Setters
 * write to the current session, which can exist before any lap has given it a number, and
 * GetOrCreateLap puts sessions into the map. Tests fill the laps through the returned pointers and
 * then read the summary fields through GetSessions().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "core/parser/tests/support/plain_parser.h"
#include "core/parser/tests/support/temp_folder.h"

namespace {

// Neither path exists, so these tests use no files. The parser is built directly in the caller's
// variable, without a copy or move.
PlainParser MakeParser() {
  return PlainParser(u"/nonexistent/work/", u"/nonexistent/file.drk");
}

SRkLap* FinishedLap(CParser& parser, int session, int number, uint64_t start, uint64_t end,
                    uint64_t lapTime) {
  SRkLap* lap = parser.GetOrCreateLap(session, number);
  lap->startTime = start;
  lap->endTime = end;
  lap->lapTime = lapTime;
  return lap;
}

}  // namespace

// The first setter makes a session numbered -1 that is current but not yet in the map. The first
// lap gives that session its number and files it under 3, so the vehicle name is not lost.
TEST(Sessions, TextSetBeforeAnyLapBelongsToTheSessionOfTheFirstLap) {
  PlainParser parser = MakeParser();
  parser.SetVehicleName("Kart 12");
  ASSERT_NE(parser.GetCurrentSession(), nullptr);
  EXPECT_EQ(parser.GetCurrentSession()->number, -1);
  EXPECT_TRUE(parser.GetSessions().empty());

  parser.GetOrCreateLap(3, 1);
  const auto& sessions = parser.GetSessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions.begin()->first, 3);
  EXPECT_EQ(sessions.at(3).get(), parser.GetCurrentSession());
  EXPECT_EQ(sessions.at(3)->number, 3);
  EXPECT_EQ(parser.GetVehicleName(), "Kart 12");
}

// Session 1 stays current after a lap of session 2 arrives, so the racer goes to session 1. Asking
// again for a lap returns the same object, and lap 4 can be made without laps 2 and 3, which
// leaves two laps.
TEST(Sessions, OnlyTheFirstSessionWithALapBecomesCurrent) {
  PlainParser parser = MakeParser();
  SRkLap* first = parser.GetOrCreateLap(1, 1);
  parser.GetOrCreateLap(2, 1);
  parser.SetRacerName("A. Driver");
  const auto& sessions = parser.GetSessions();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions.at(1)->racer, "A. Driver");
  EXPECT_TRUE(sessions.at(2)->racer.empty());
  EXPECT_EQ(parser.GetOrCreateLap(1, 1), first);
  EXPECT_EQ(parser.GetOrCreateLap(1, 4), parser.GetOrCreateLap(1, 4));
  EXPECT_EQ(sessions.at(1)->laps.size(), 2u);
}

// Without a session the text getters answer empty strings and the pointer getters null. Setting
// the date creates a session, and the date is then found both there and through the parser.
TEST(Sessions, GettersWithoutSessionAnswerEmptyTextsAndTheParsersDate) {
  PlainParser parser = MakeParser();
  EXPECT_EQ(parser.GetTrackName(), "");
  EXPECT_EQ(parser.GetNoteText(), "");
  EXPECT_EQ(parser.GetSessionFloatValues(), nullptr);
  EXPECT_EQ(parser.GetTrackRecord(), nullptr);
  EXPECT_EQ(parser.GetDateTime().tm_year, 0);

  std::tm date{};
  date.tm_year = 124;
  date.tm_mday = 2;
  parser.SetStartDateTime(date);
  EXPECT_EQ(parser.GetDateTime().tm_year, 124);
  EXPECT_EQ(parser.GetCurrentSession()->startDateTime.tm_mday, 2);
}

// The largest value as best time means that any finished lap is faster.
TEST(Sessions, NewSessionHasNoNumberNoBestLapAndAnEmptyTrackRecord) {
  SRkSession session;
  EXPECT_EQ(session.number, -1);
  EXPECT_EQ(session.bestLapNumber, -1);
  EXPECT_EQ(session.bestLapTime, std::numeric_limits<uint64_t>::max());
  for (uint8_t byte : session.trackRecord) EXPECT_EQ(byte, 0);
}

// Laps 2 and 3 tie at 60 s and the lower number is kept. The duration runs from the first start to
// the last end: 182000000 - 1000000 = 181000000.
TEST(Sessions, SummaryFindsTheFirstOfTheFastestLapsAndTheDuration) {
  PlainParser parser = MakeParser();
  FinishedLap(parser, 1, 1, 1000000, 62000000, 61000000);
  FinishedLap(parser, 1, 2, 62000000, 122000000, 60000000);
  FinishedLap(parser, 1, 3, 122000000, 182000000, 60000000);
  // The laps were filled by plain writes to their fields, so the session has to be fetched after
  // them for the summary to take them in.
  const SRkSession& session = *parser.GetSessions().at(1);
  EXPECT_EQ(session.lapCount, 3u);
  EXPECT_EQ(session.bestLapNumber, 2);
  EXPECT_EQ(session.bestLapTime, 60000000u);
  EXPECT_EQ(session.duration, 181000000u);
}

// Lap 2 has no end, so the session ends with its last usable split, the third: 95000000 - 1000000
// = 94000000.
TEST(Sessions, UnfinishedLastLapRunsToItsLastSplitAfterThePreviousLap) {
  PlainParser parser = MakeParser();
  FinishedLap(parser, 1, 1, 1000000, 61000000, 60000000);
  SRkLap* open = parser.GetOrCreateLap(1, 2);
  open->startTime = 61000000;
  auto split = [&](int number, uint64_t start, uint64_t end) {
    auto made = std::make_unique<SRkSplit>();
    made->startTime = start;
    made->endTime = end;
    open->splits[number] = std::move(made);
  };
  split(1, 50000000, 70000000);  // starts before the previous lap's end: ignored
  split(2, 61000000, 80000000);
  split(3, 80000000, 95000000);
  split(4, 95000000, 0);  // not finished
  EXPECT_EQ(parser.GetSessions().at(1)->duration, 94000000u);
}

// A start alone gives no duration; subtracting it from the end of 0 would wrap around in unsigned
// arithmetic.
TEST(Sessions, SessionWithoutFinishedLapsOrSplitsHasNoDuration) {
  PlainParser parser = MakeParser();
  parser.GetOrCreateLap(1, 1)->startTime = 5000000;
  const SRkSession& session = *parser.GetSessions().at(1);
  EXPECT_EQ(session.duration, 0u);
  EXPECT_EQ(session.bestLapNumber, -1);
}

// The record starts with the track name, ended here by a zero byte, and holds a 64-bit value at
// offset 36 in the machine's byte order. The parser keeps 96 bytes of it.
TEST(Sessions, TrackRecordSetsTheTrackTextAndTheParsersRecordValue) {
  PlainParser parser = MakeParser();
  uint8_t record[120] = {};
  std::memcpy(record, "Circuit Nord", 12);
  const uint64_t value = 0x1122334455667788ull;
  std::memcpy(record + 36, &value, sizeof value);
  record[100] = 0xEE;  // beyond the 96 bytes: not copied
  parser.SetTrackRecord(record);
  EXPECT_EQ(parser.GetTrackName(), "Circuit Nord");
  EXPECT_EQ(parser.GetTrackRecordValue(), value);
  ASSERT_NE(parser.GetTrackRecord(), nullptr);
  EXPECT_EQ(std::memcmp(parser.GetTrackRecord()->data(), record, 96), 0);

  // A name filling the whole record stops at its end.
  uint8_t full[96];
  std::memset(full, 'A', sizeof full);
  parser.SetTrackRecord(full);
  EXPECT_EQ(parser.GetTrackName(), std::string(96, 'A'));
}

// Wide names are converted to UTF-8 keys, and the narrow-name setter writes to the same float map.
// A second value under one name replaces the first, so 22.5 remains.
TEST(Sessions, NamedValuesAreStoredUnderTheirUtf8NamesAndOverwritten) {
  PlainParser parser = MakeParser();
  parser.SetSessionFloatValue(u"Temp\u00e9rature", 21.5f);
  parser.SetSessionFloatValue(u"Temp\u00e9rature", 22.5f);
  parser.SetSessionValue("Pressure", 1.25f);
  parser.SetSessionIntValue(u"Drive Gear Teeth", 14);
  parser.SetSessionText(u"Run Name", u"Q\u00fcal 1");
  parser.SetSessionTextUtf8(u"Lane", "Left");
  const SRkSession& session = *parser.GetCurrentSession();
  EXPECT_EQ(session.floatValues.at("Temp\xc3\xa9rature"), 22.5f);
  EXPECT_EQ(session.floatValues.at("Pressure"), 1.25f);
  EXPECT_EQ(session.intValues.at("Drive Gear Teeth"), 14);
  // The literal is split because a hex escape takes in all hex digits that follow: the "a" of "al"
  // would become part of it.
  EXPECT_EQ(session.textValues.at("Run Name"),
            "Q\xc3\xbc"
            "al 1");
  EXPECT_EQ(session.textValues.at("Lane"), "Left");
  EXPECT_EQ(parser.GetSessionFloatValues(), &session.floatValues);
}
