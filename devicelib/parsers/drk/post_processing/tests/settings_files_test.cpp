// The settings files of the post-processing: sections by racer and by logger id, key matching
// on the lower-cased line, values taken as written, the number rule and the export period,
// and hostile text (NUL bytes, huge lines and files, many sections, broken braces).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/drk/post_processing/settings_files.h"
#include "parsers/drk/post_processing/settings_text.h"
#include "parsers/drk/post_processing/tests/support/settings_folder.h"

using namespace drk_post;
using drk_post_test::SettingsFolder;

namespace {

// A copy of one candidate list, or an empty vector when the map has no entry of that name. An
// absent list and an empty one therefore look the same to the cases, so {} in a table covers both.
// The lookup goes through find because the settings are const here and must not gain an entry.
std::vector<std::string> Candidates(const FiaSettings& s, const char* list) {
  const auto it = s.candidates.find(list);
  return it == s.candidates.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace

// The racer is R1 throughout. Lines outside the braces count only when the file holds no complete
// section: with "rpm=A" above a section for R2 the load gives -2 and no candidate, not even A.
// With a lone "}" or an unclosed "{" the whole file is used instead, and the result is 0.
TEST(PostProcessingSettings, FiaSectionsAndKeys) {
  struct Case {
    const char* what;
    // A std::string rather than a char pointer, so that a case can carry a NUL byte. The last case
    // passes the length 8 for "rpm=A", NUL, "B" and the line feed; without it the text would end
    // at the NUL and the case would only read A.
    std::string text;
    // 0 when lines were found to apply, -2 when the file has complete sections but none for the
    // racer.
    int32_t result;
    std::vector<std::string> rpm;  // the "RPM" candidates after the load
    // Set only by a line that is exactly output=1 once lower-cased. A blank after the 1 or around
    // the equals sign leaves it false, while the CR of a CR LF ending does no harm.
    bool output;
  };
  const std::vector<Case> cases = {
      {"no section: the whole file", "RPM=Engine\nrpm=RPM\n", 0, {"Engine", "RPM"}, false},
      {"a section for another racer only", "rpm=A\n{\nracer=R2\nrpm=B\n}\n", -2, {}, false},
      {"the racer's section", "rpm=A\n{\nracer=R1\nrpm=B\n}\n", 0, {"B"}, false},
      {"key line with capitals does not match", "{\nRacer=R1\nrpm=B\n}\n", -2, {}, false},
      {"key line with a trailing blank does not match", "{\nracer=R1 \nrpm=B\n}\n", -2, {}, false},
      {"first of two sections for the racer wins",
       "{\nracer=R1\nrpm=B\n}\n{\nracer=R1\nrpm=C\n}\n",
       0,
       {"B"},
       false},
      {"Output=1", "Output=1\n", 0, {}, true},
      {"OUTPUT=1", "OUTPUT=1\r\n", 0, {}, true},
      {"output=1 with a blank after it", "output=1 \n", 0, {}, false},
      {"output = 1", "output = 1\n", 0, {}, false},
      {"a value keeps its blanks and letter case", "RPM= Engine Speed\n", 0, {" Engine Speed"}, false},
      {"CR LF ends a line", "rpm=A\r\nrpm=B\r\n", 0, {"A", "B"}, false},
      {"a stray } before the section", "}\n{\nracer=R1\nrpm=B\n}\n", 0, {"B"}, false},
      {"only a stray }: no section, the whole file", "rpm=A\n}\n", 0, {"A"}, false},
      {"a { without }: no section at all", "rpm=A\n{\nracer=R1\nrpm=B\n", 0, {"A", "B"}, false},
      {"a second { inside a section is a line of it", "{\nracer=R1\n{\nrpm=B\n}\n", 0, {"B"}, false},
      {"an empty section matches nothing", "{\n}\n{\nracer=R1\nrpm=B\n}\n", 0, {"B"}, false},
      {"a NUL byte makes the line another value",
       std::string("rpm=A\0B\n", 8),
       0,
       {std::string("A\0B", 3)},
       false},
  };
  SettingsFolder folder;
  for (const Case& c : cases) {
    folder.Write("FIA.txt", c.text);
    // Fresh for each case, since repeated keys gather in file order (A, then B) and candidates of
    // an earlier case must not be counted.
    FiaSettings s;
    EXPECT_EQ(LoadFiaSettings(folder.Wide("FIA.txt"), "R1", s), c.result) << c.what;
    EXPECT_EQ(Candidates(s, "RPM"), c.rpm) << c.what;
    EXPECT_EQ(s.output, c.output) << c.what;
  }
}

// The keys go straight to the reader as lines, without a file or sections. Their letter case is
// mixed on purpose, and "comment line" holds no key and has to be passed over.
TEST(PostProcessingSettings, EveryFiaKey) {
  FiaSettings s;
  ReadFiaKeys(
      {"BarometricPressure=0.95", "Pboost=P1", "pboost2nd=P2", "Throttle=T", "MaxPboost=maps\\boost.txt",
       "pct_scaling=2", "FILTERING=VANTOR_FIR_50", "counter_low=0.5", "trigger_low=12", "trigger_high=29",
       "decay_applied=abc", "pboost_mul_to_mbar=1000", "comment line"},
      s);
  EXPECT_EQ(s.barometricPressure, "0.95");
  EXPECT_EQ(Candidates(s, "Pboost"), std::vector<std::string>{"P1"});
  // The list has one fixed spelling whatever the line used: pboost2nd= in the text is found under
  // Pboost2nd.
  EXPECT_EQ(Candidates(s, "Pboost2nd"), std::vector<std::string>{"P2"});
  EXPECT_EQ(Candidates(s, "Throttle"), std::vector<std::string>{"T"});
  // The backslash of the value arrives as a forward slash.
  EXPECT_EQ(s.correctionFile, u"maps/boost.txt");
  EXPECT_EQ(s.scalingKind, 2);
  EXPECT_TRUE(s.filterFir);
  EXPECT_EQ(s.counterLow, "0.5");
  EXPECT_EQ(s.triggerLow, "12");
  EXPECT_EQ(s.triggerHigh, "29");
  // Kept as text, so a value that is no number passes through this step unchanged.
  EXPECT_EQ(s.decayApplied, "abc");
  EXPECT_EQ(s.pboostMulToMbar, "1000");
  FiaSettings percent;
  ReadFiaKeys({"pct_scaling=1"}, percent);
  EXPECT_EQ(percent.scalingKind, 1);
}

// The defaults are 9000, 4 and 2000, and a result of -2 leaves all three in place. The id is
// compared as text after the first three characters of the key line: "ID:123" leaves "123" and
// matches, "id=00123" leaves "00123" and does not.
TEST(PostProcessingSettings, LimiterSectionsByLoggerId) {
  struct Case {
    const char* what;
    std::string text;
    // Unsigned, because the largest id tested, 4294967295, does not fit a signed 32-bit integer.
    uint32_t id;
    int32_t result;
    float limiter;
    uint32_t points;
    float threshold;
  };
  const std::vector<Case> cases = {
      {"the logger's section", "{\nid=123\nlimiter=12000\npts_number=5\nthreshold=100\n}\n", 123, 0, 12000, 5,
       100},
      {"id=00123 misses 123", "{\nid=00123\nlimiter=12000\n}\n", 123, -2, 9000, 4, 2000},
      {"any three characters before the id", "{\nID:123\nlimiter=1\n}\n", 123, 0, 1, 4, 2000},
      {"a section without limiter= keeps 9000", "{\nid=7\npts_number=6\n}\n", 7, 0, 9000, 6, 2000},
      {"a key line shorter than three characters", "{\nid\nlimiter=1\n}\n", 0, -2, 9000, 4, 2000},
      {"no file content at all", "", 1, -2, 9000, 4, 2000},
      {"the first matching section ends the walk", "{\nid=1\nlimiter=1\n}\n{\nid=1\nlimiter=2\n}\n", 1, 0, 1,
       4, 2000},
      {"the last line of a key wins", "{\nid=1\nlimiter=1\nLIMITER=2\n}\n", 1, 0, 2, 4, 2000},
      {"a blank value keeps the default", "{\nid=1\nlimiter=  \n}\n", 1, 0, 9000, 4, 2000},
      {"no number reads 0", "{\nid=1\nthreshold=x\n}\n", 1, 0, 9000, 4, 0},
      {"an absurd number keeps the default", "{\nid=1\nlimiter=1e999\npts_number=99999999999\n}\n", 1, 0,
       9000, 4, 2000},
      {"the largest logger id", "{\nid=4294967295\nlimiter=3\n}\n", 4294967295u, 0, 3, 4, 2000},
  };
  SettingsFolder folder;
  for (const Case& c : cases) {
    folder.Write("FMI-limiter.txt", c.text);
    FmiLimiterSettings s;
    EXPECT_EQ(LoadFmiLimiterSettings(folder.Wide("FMI-limiter.txt"), c.id, s), c.result) << c.what;
    // Exact comparison is sound here, as the expected values are small whole numbers that a float
    // holds without rounding.
    EXPECT_EQ(s.limiter, c.limiter) << c.what;
    EXPECT_EQ(s.ptsNumber, c.points) << c.what;
    EXPECT_EQ(s.threshold, c.threshold) << c.what;
  }
}

// A frq= line counts wherever it stands, but ch= lines count only in the racer's section. That is
// why a file with a section for R2 alone returns -2 with no channels and still changes the period
// to 100 ms.
TEST(PostProcessingSettings, ExporterPeriodAndChannels) {
  struct Case {
    const char* what;
    std::string text;
    int32_t result;
    // The values agree with 1000 / rate plus a half, cut toward zero. A rate of 3 gives 333.8 and
    // so 333, -5 gives -199.5 and so -199, and 2000 gives exactly 1. At 2001 the result would be
    // 0, which is refused, so the 100 ms from the earlier frq=10 stays.
    int32_t period;
    std::vector<std::string> channels;
  };
  const std::vector<Case> cases = {
      {"frq=50 gives 20 ms", "frq=50\nch=A\n", 0, 20, {"A"}},
      {"frq=3 gives 333 ms", "frq=3\n", 0, 333, {}},
      {"frq=0 keeps 20 ms", "frq=0\n", 0, 20, {}},
      {"frq=abc keeps 20 ms", "frq=abc\n", 0, 20, {}},
      {"frq=-5 gives -199 ms", "frq=-5\n", 0, -199, {}},
      {"a rate above 2000 Hz keeps the period", "frq=10\nfrq=2001\n", 0, 100, {}},
      {"2000 Hz is 1 ms", "frq=2000\n", 0, 1, {}},
      {"frq= in another racer's section applies too",
       "{\nracer=R2\nfrq=10\n}\n{\nracer=R1\nCH=B\nch=B\n}\n",
       0,
       100,
       {"B", "B"}},
      {"no section for the racer keeps the frq= period", "{\nracer=R2\nfrq=10\nch=A\n}\n", -2, 100, {}},
      {"an absurd rate keeps the period", "frq=99999999999\n", 0, 20, {}},
  };
  SettingsFolder folder;
  for (const Case& c : cases) {
    folder.Write("Exporter.txt", c.text);
    ExporterSettings s;
    EXPECT_EQ(LoadExporterSettings(folder.Wide("Exporter.txt"), "R1", s), c.result) << c.what;
    EXPECT_EQ(s.periodMs, c.period) << c.what;
    EXPECT_EQ(s.channels, c.channels) << c.what;
  }
}

// Three outcomes are told apart: blank text and numbers too large for the type leave the value
// alone, text without a leading number gives 0, and otherwise the longest leading number counts.
// "1,5" stops at the comma and gives 1, "0x10" stops at the x and gives 0.
TEST(PostProcessingSettings, NumberRule) {
  struct Case {
    const char* text;
    // The value held before the call. It differs from 0 in the blank, overflow and no-number
    // cases, so that "left alone" and "set to 0" cannot be confused.
    float start;
    float expected;
  };
  const std::vector<Case> cases = {
      {"0.95", -10, 0.95f},
      {"  1.5bar", -10, 1.5f},
      {"", -10, -10},
      {" \t", -10, -10},
      {"abc", -10, 0},
      {"1e3", 0, 1000},
      {"-2", 0, -2},
      {"1e999", -10, -10},
      {"-1e999", 7, 7},
      {"1,5", 0, 1},
      {"0x10", 0, 0},
      // An exponent mark without digits is not part of the number.
      {"5e", 0, 5},
      {"1.5E+", 0, 1.5f},
      {"9000Engine", 0, 9000},
      {"2e3x", 0, 2000},
      {".e5", 7, 0},
      {"-e", 7, 0},
  };
  for (const Case& c : cases) {
    float value = c.start;
    ReadNumber(c.text, value);
    EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
  }
}

TEST(PostProcessingSettings, HostileFilesAreBoundedAndSkipped) {
  SettingsFolder folder;
  // A 1 MB line is read as an empty line; the lines around it still count.
  folder.Write("FIA.txt", "rpm=A\nrpm=" + std::string(1 << 20, 'x') + "\nrpm=B\n");
  FiaSettings s;
  EXPECT_EQ(LoadFiaSettings(folder.Wide("FIA.txt"), "R1", s), 0);
  // Exactly two entries: the long line adds neither a shortened value nor an empty one.
  EXPECT_EQ(Candidates(s, "RPM"), (std::vector<std::string>{"A", "B"}));

  // Thousands of sections: the racer's is found after all the others.
  std::string many;
  // Each of these sections carries rpm=no, so a line taken from the wrong section would show up in
  // the candidates.
  for (int i = 0; i < 20000; ++i) many += "{\nracer=X" + std::to_string(i) + "\nrpm=no\n}\n";
  many += "{\nracer=R1\nrpm=yes\n}\n";
  folder.Write("FIA.txt", many);
  FiaSettings found;
  EXPECT_EQ(LoadFiaSettings(folder.Wide("FIA.txt"), "R1", found), 0);
  EXPECT_EQ(Candidates(found, "RPM"), std::vector<std::string>{"yes"});

  // A file past the size limit reads as an unreadable one: no lines.
  folder.Write("big.txt", std::string(kLargestSettingsFile + 1, '\n'));
  std::vector<std::string> lines;
  EXPECT_FALSE(ReadSettingsLines(folder.Wide("big.txt"), lines));
  EXPECT_TRUE(lines.empty());
  // A folder of the name, and a missing file, give no lines either.
  std::filesystem::create_directory(folder.File("dir.txt"));
  EXPECT_FALSE(ReadSettingsLines(folder.Wide("dir.txt"), lines));
  EXPECT_FALSE(ReadSettingsLines(folder.Wide("missing.txt"), lines));
}

// Text after the last line feed is a line even when it is empty, so "a\n" gives "a" and "". Only
// the one CR directly before a line feed is dropped: "a\r\r\nb" keeps a CR after the a, and so
// does "a\r", which has no line feed.
TEST(PostProcessingSettings, LineSplitting) {
  SettingsFolder folder;
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},           {"a", {"a"}},
      {"a\n", {"a", ""}}, {"a\r\nb\r\n", {"a", "b", ""}},
      {"a\r", {"a\r"}},   {"a\r\r\nb", {"a\r", "b"}},
  };
  for (const Case& c : cases) {
    folder.Write("l.txt", c.text);
    std::vector<std::string> lines;
    // True for the empty file as well, which gives no lines but still counts as read, unlike a
    // missing file.
    EXPECT_TRUE(ReadSettingsLines(folder.Wide("l.txt"), lines));
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}
