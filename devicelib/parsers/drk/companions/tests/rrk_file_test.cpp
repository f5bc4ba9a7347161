// The ".rrk" reader on companions built from the layout: times running on across sections and
// the damage a logger or a copy leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "parsers/drk/companions/rrk_file.h"
#include "parsers/drk/companions/tests/support/companion_builders.h"

using namespace companion_test;

namespace {

// The times are logger times as a section stores them, counted from that section's own start.
std::vector<GpsFixRecord> Fixes(std::initializer_list<uint32_t> times) {
  std::vector<GpsFixRecord> fixes;
  for (uint32_t t : times) fixes.push_back(FixAtTime(t));
  return fixes;
}

std::vector<uint32_t> TimesOf(const std::vector<GpsFixRecord>& fixes) {
  std::vector<uint32_t> times;
  for (const GpsFixRecord& f : fixes) times.push_back(f.LoggerTimeMs());
  return times;
}

class RrkFile : public ::testing::Test {
 protected:
  bool Read(const Bytes& bytes, std::vector<GpsFixRecord>& fixes) {
    WriteFile(folder.File("session.rrk"), bytes);
    return ReadRrkFile(folder.WidePath() + u"session.rrk", fixes);
  }
  ScopedTempFolder folder;
};

TEST_F(RrkFile, LaterSectionsRunOnFromTheLastFixOfTheEarlierOnes) {
  const Bytes bytes = RrkBuilder()
                          .Section(Fixes({0, 500, 1000}))
                          .Section(Fixes({0, 250, 500}))
                          .Section(Fixes({0, 100}))
                          .bytes();
  // The two old fixes would show up as 7 and 8 at the front if the reader appended to them.
  std::vector<GpsFixRecord> fixes = Fixes({7, 8});  // cleared first
  ASSERT_TRUE(Read(bytes, fixes));
  // The second section is shifted by 1000, giving 1000, 1250 and 1500, and the third by the
  // already shifted 1500, giving 1500 and 1600. The doubled 1000 and 1500 at the seams are
  // expected: a fix at the same time as its predecessor is kept.
  EXPECT_EQ(TimesOf(fixes), (std::vector<uint32_t>{0, 500, 1000, 1000, 1250, 1500, 1500, 1600}));
  // The payload after the logger time is the fix as written.
  EXPECT_EQ(fixes[4].ITowMs(), 200250u);
  EXPECT_EQ(fixes[4].GpsFix(), 3);
  EXPECT_EQ(fixes[4].NumSv(), 9);
}

TEST_F(RrkFile, AnEmptySectionAddsNothingAndShiftsNothing) {
  std::vector<GpsFixRecord> fixes;
  ASSERT_TRUE(Read(RrkBuilder().Section(Fixes({0, 400})).Section({}).Section(Fixes({0, 10})).bytes(), fixes));
  // The empty section has no last fix of its own, so the third one runs on from 400 and its 10
  // becomes 410.
  EXPECT_EQ(TimesOf(fixes), (std::vector<uint32_t>{0, 400, 400, 410}));
}

TEST_F(RrkFile, DamagedFilesKeepTheFixesReadBeforeTheDamage) {
  // The time 9999 occurs in no expected list, so a fix wrongly taken from one of these records
  // would stand out.
  const GpsFixRecord odd = FixAtTime(9999);
  const Bytes nothing;
  // The answer depends on where reading stops. A record cut short moves the input to the end of
  // the file, so no further section is looked for and the answer is true. A wrong tag or a count
  // that is too small stops with bytes left over; these are then read as a new section, fail its
  // HEAD check and give false. An empty file is false because one section is always required.
  struct Case {
    const char* what;
    Bytes bytes;
    bool answer;
    std::vector<uint32_t> times;
  } cases[] = {
      {"an empty file", nothing, false, {}},
      {"a third section whose block header is cut short",
       RrkBuilder()
           .Section(Fixes({0, 1000}))
           .Section(Fixes({0, 500}))
           .Raw({'H', 'E', 'A', 'D', 0, 0})
           .bytes(),
       false,
       {0, 1000, 1000, 1500}},
      {"a last section counting more fixes than it holds",
       RrkBuilder().Section(Fixes({0, 100}), 40).bytes(),
       true,
       {0, 100}},
      // The next section's three headers are read as one 64-byte record of this one, whose
      // tag ends it; the next "section" then starts inside the NSOL records.
      {"a middle section counting more fixes than it holds",
       RrkBuilder().Section(Fixes({0, 100}), 5).Section(Fixes({0, 50})).bytes(),
       false,
       {0, 100}},
      {"a section counting fewer fixes than it holds",
       RrkBuilder().Section(Fixes({0, 100, 200}), 2).bytes(),
       false,
       {0, 100}},
      {"a wrong tag midway",
       RrkBuilder().Section(Fixes({0, 100}), 4).Nsol(odd, "NSOX").Nsol(odd, "NSOL").bytes(),
       false,
       {0, 100}},
      {"a last record cut short",
       RrkBuilder().Section(Fixes({0, 100, 200})).CutLast(30).bytes(),
       true,
       {0, 100}},
      {"a HEAD record cut short",
       RrkBuilder().Section(Fixes({0, 100})).Section({}).CutLast(20).bytes(),
       false,
       {0, 100}},
      {"a first block that is not HEAD", RrkBuilder().Nsol(odd, "NSOL").bytes(), false, {}},
      {"a HEAD record with another tag",
       RrkBuilder().Raw({'H', 'E', 'A', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).Raw(Bytes(32, 0)).bytes(),
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<GpsFixRecord> fixes;
    EXPECT_EQ(Read(c.bytes, fixes), c.answer);
    // The times are checked for the false answers too, because the fixes read before a broken
    // section stay in the list.
    EXPECT_EQ(TimesOf(fixes), c.times);
  }
}

TEST_F(RrkFile, AMissingFileOrAFolderAnswersFalseWithAnEmptyList) {
  // The list starts with one fix so that finding it empty afterwards proves it is cleared even
  // when the file cannot be opened.
  std::vector<GpsFixRecord> fixes = Fixes({1});
  EXPECT_FALSE(ReadRrkFile(folder.WidePath() + u"missing.rrk", fixes));
  EXPECT_TRUE(fixes.empty());
  // The path is the folder itself, which cannot be read as a companion.
  EXPECT_FALSE(ReadRrkFile(folder.WidePath(), fixes));
}

}  // namespace
