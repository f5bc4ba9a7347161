// The default profile on disk (its quoted lines, its rules, written once) and the fit of a
// profile to measured samples, with the inputs it must survive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "parsers/drk/profile/et_predictor.h"

namespace {

// Binary mode keeps the CR LF pairs as they are on disk, which the line tests depend on.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cuts the text at each CR LF and puts a plain LF back on each piece, so that the pieces compare
// directly with the quoted lines. The check for leftover text is an EXPECT because an ASSERT can't
// be used in a function that returns a value.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from) + "\n");
  EXPECT_EQ(from, text.size()) << "text after the last CR LF";
  return lines;
}

TEST(DefaultEtProfile, IsWrittenWhenMissingWithItsQuotedLinesAndRules) {
  ScopedTempFolder folder;
  CEtPredictor predictor(folder.WidePath() + u"et_prediction/");
  const std::string text = ReadAll(folder.File("et_prediction/Default.etp"));
  // The first LF must belong to the first CR LF. An empty file fails as well: both searches give
  // npos, and npos + 1 wraps to 0.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 213u);
  const std::pair<int, const char*> quoted[] = {
      {0, "0\t58.750\t23.604\t0.000\n"},      {1, "1\t60.536\t24.025\t0.017\n"},
      {2, "2\t62.293\t24.272\t0.027\n"},      {50, "50\t164.885\t33.841\t0.407\n"},
      {100, "100\t299.925\t40.245\t0.661\n"}, {150, "150\t453.217\t44.786\t0.842\n"},
      {200, "200\t620.283\t48.106\t0.974\n"}, {210, "210\t654.976\t48.575\t0.992\n"},
      {211, "211\t658.475\t48.669\t0.996\n"}, {212, "212\t661.963\t48.768\t1.000\n"},
  };
  for (const auto& [index, line] : quoted) EXPECT_EQ(lines[index], line);
  double lastDistance = 0, lastSpeed = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    int index = -1;
    double distance, speed, rise;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d\t%lf\t%lf\t%lf", &index, &distance, &speed, &rise), 4);
    EXPECT_EQ(index, static_cast<int>(i));
    EXPECT_NEAR(rise, (speed - 23.604) / (48.768 - 23.604), 0.001);
    if (i > 0) {
      // The bounds are steps found in the quoted lines: 62.293 - 60.536 = 1.757 and 658.475 -
      // 654.976 = 3.499. The 1e-9 absorbs the binary rounding of those decimals.
      EXPECT_GE(distance - lastDistance, 1.757 - 1e-9);
      EXPECT_LE(distance - lastDistance, 3.499 + 1e-9);
      EXPECT_GT(speed, lastSpeed);
    }
    lastDistance = distance;
    lastSpeed = speed;
  }
}

TEST(DefaultEtProfile, AnExistingOneIsNeverRewrittenAndADeletedOneComesBack) {
  ScopedTempFolder folder;
  const std::u16string etFolder = folder.WidePath() + u"et/";
  const std::string path = folder.File("et/Default.etp");
  { CEtPredictor first(etFolder); }
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the next predictor looks at the folder.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "edited";
  { CEtPredictor second(etFolder); }
  EXPECT_EQ(ReadAll(path), "edited");
  std::remove(path.c_str());
  { CEtPredictor third(etFolder); }
  EXPECT_EQ(ReadAll(path), DefaultEtProfileText());
}

// A profile whose rise is the distance over 400 ft, and four samples 100 ft apart.
CEtPredictor Linear(const std::u16string& folder) {
  CEtPredictor p(folder);
  // Gives points at 0, 100, 200, 300 and 400 ft, so the reference point 2 has rise 0.5. The sample
  // at 150 ft lies midway between rises 0.25 and 0.5 and gets 0.375.
  for (int d = 0; d <= 400; d += 100) p.profile.push_back({float(d), 0, d / 400.0f});
  p.profileStart = 0;
  p.profileReference = 2;
  p.samples = {{50, 10, 0}, {150, 20, 0}, {250, 30, 0}, {350, 40, 0}};
  p.sampleStart = 0;
  p.sampleSecond = 1;
  return p;
}

class EtFit : public ::testing::Test {
 protected:
  // Must stay declared before the path below, whose initializer calls it; members are initialized
  // in declaration order.
  ScopedTempFolder folder;
  std::u16string et = folder.WidePath();
};

TEST_F(EtFit, ScalesTheRiseAndCarriesTheExcessOfLaterSpeeds) {
  CEtPredictor p = Linear(et);
  p.FitProfile();
  ASSERT_EQ(p.predicted.size(), 4u);
  const float rises[] = {0.125f, 0.375f, 0.625f, 0.875f};
  // k = (20 - 10) / 0.5; after the second sample the measured 30 tops 22.5 by 7.5.
  const float speeds[] = {12.5f, 17.5f, 22.5f, 35.0f};
  // Each distance adds the measured step, scaled by predicted over measured speed of the sample
  // before: 50 + 100 / 10 * 12.5 = 175, then 175 + 100 / 20 * 17.5 = 262.5, then 262.5 + 100 / 30
  // * 22.5 = 337.5.
  const float distances[] = {50, 175, 262.5f, 337.5f};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(p.predicted[i].rise, rises[i]);
    EXPECT_FLOAT_EQ(p.predicted[i].speed, speeds[i]);
    EXPECT_FLOAT_EQ(p.predicted[i].distance, distances[i]);
  }
}

TEST_F(EtFit, AStandingSampleGivesTheNextPredictedDistanceZero) {
  CEtPredictor p = Linear(et);
  // Sample 2 is the divisor for the step to sample 3 only, so the distance of sample 2 itself
  // still comes out as 262.5.
  p.samples[2].speed = 0;
  p.FitProfile();
  EXPECT_EQ(p.predicted[3].distance, 0);
  EXPECT_FLOAT_EQ(p.predicted[2].distance, 262.5f);
}

TEST_F(EtFit, InputsOutsideItsListsMakeNoPredictionAndNeverDivideByZero) {
  struct Case {
    const char* what;
    void (*change)(CEtPredictor&);
  } cases[] = {
      {"no profile points", [](CEtPredictor& p) { p.profile.clear(); }},
      {"a reference rise of 0", [](CEtPredictor& p) { p.profile[2].rise = 0; }},
      {"a reference index past the profile", [](CEtPredictor& p) { p.profileReference = 5; }},
      {"a negative reference index", [](CEtPredictor& p) { p.profileReference = -1; }},
      {"a sample start past the samples", [](CEtPredictor& p) { p.sampleStart = 4; }},
      {"a second sample index past the samples", [](CEtPredictor& p) { p.sampleSecond = 9; }},
      {"a negative sample start", [](CEtPredictor& p) { p.sampleStart = -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh predictor for each case keeps one case's damage out of the next.
    CEtPredictor p = Linear(et);
    // A marker entry of a size the fit would not produce for four samples: it shows that the list
    // is neither resized nor overwritten.
    p.predicted = {{1, 2, 3}};
    c.change(p);
    p.FitProfile();
    ASSERT_EQ(p.predicted.size(), 1u);
    EXPECT_EQ(p.predicted[0].distance, 1);
    EXPECT_EQ(p.predicted[0].speed, 2);
  }
}

TEST_F(EtFit, SamplesTheProfileCannotBracketAreSkipped) {
  CEtPredictor p = Linear(et);
  p.samples[0].distance = -20;        // below the first point
  p.samples.push_back({900, 50, 0});  // beyond the last: the fit stops there
  // The sevens mark the slots. A rise that is still 7 afterwards was not written, while sample 1
  // shows that a skipped first sample does not end the fit.
  p.predicted.assign(5, {7, 7, 7});
  p.FitProfile();
  EXPECT_EQ(p.predicted[0].rise, 7);
  EXPECT_EQ(p.predicted[4].rise, 7);
  EXPECT_FLOAT_EQ(p.predicted[1].rise, 0.375f);

  // Starting at a point that shares its distance with the one before it.
  CEtPredictor twin = Linear(et);
  // Points 2 and 3 now both lie at 300 ft, an interval of zero length that must not become a
  // divisor. Starting at point 3, the samples at 50, 150 and 250 ft have no bracket; the one at
  // 350 ft lies midway between rises 0.75 and 1 and gets 0.875.
  twin.profile[2].distance = 300;
  twin.profileStart = 3;
  twin.predicted.assign(4, {7, 7, 7});
  twin.FitProfile();
  EXPECT_EQ(twin.predicted[0].rise, 7);
  EXPECT_EQ(twin.predicted[2].rise, 7);
  EXPECT_FLOAT_EQ(twin.predicted[3].rise, 0.875f);
  for (const EtPoint& q : twin.predicted) {
    EXPECT_TRUE(std::isfinite(q.distance));
    EXPECT_TRUE(std::isfinite(q.speed));
  }

  // With no start point the rises stay; the distances are still scaled.
  CEtPredictor none = Linear(et);
  none.profileStart = -1;
  none.predicted.assign(4, {0, 5, 9});
  none.FitProfile();
  EXPECT_EQ(none.predicted[1].rise, 9);
  // The preset speed 5 takes the place of a fitted one: half the measured 10, so the 100 ft step
  // shrinks to 50 and the result is 100.
  EXPECT_FLOAT_EQ(none.predicted[1].distance, 50 + 100 / 10.0f * 5);
}

}  // namespace

TEST(EtProfileLoad, TheRunsProfileElseTheDefaultWithAtLeastTwentyLines) {
  ScopedTempFolder folder;
  const std::string et = folder.File("et_prediction/");
  // Has to come before the streams below, since its constructor creates the folder they write
  // into.
  CEtPredictor predictor(folder.WidePath() + u"et_prediction/");
  std::string own;
  for (int i = 0; i < 25; ++i) own += std::to_string(i) + "\t" + std::to_string(10 * i) + ".5\t1.25\t0.5\r\n";
  own += "not a point\r\n";
  std::ofstream(et + "Own.etp", std::ios::binary) << own;
  std::string shortProfile;
  // Nineteen readable lines, one below the minimum of 20, so the refusal comes from the count and
  // not from the format.
  for (int i = 0; i < 19; ++i) shortProfile += std::to_string(i) + "\t1\t2\t3\n";
  std::ofstream(et + "Short.etp", std::ios::binary) << shortProfile;
  struct Case {
    const char16_t* name;
    bool ok;
    size_t points;
    float firstDistance;
  };
  const Case cases[] = {
      {u"Own", true, 25, 0.5f},       // the line without four values is skipped
      {u"Short", true, 213, 58.75f},  // too short: the default profile
      {u"Missing", true, 213, 58.75f},
  };
  // One predictor serves all cases, so the exact sizes also show that a load replaces the earlier
  // points and does not append to them.
  for (const Case& c : cases) {
    EXPECT_EQ(predictor.LoadProfile(c.name), c.ok);
    ASSERT_EQ(predictor.profile.size(), c.points);
    EXPECT_FLOAT_EQ(predictor.profile[0].distance, c.firstDistance);
  }
  EXPECT_FLOAT_EQ(predictor.profile[212].speed, 48.768f);
  // With the default cut to 19 lines too, the fallback has nothing usable. The 213 points of the
  // load before must then be gone as well.
  std::ofstream(et + "Default.etp", std::ios::binary | std::ios::trunc) << shortProfile;
  EXPECT_FALSE(predictor.LoadProfile(u"Short"));
  EXPECT_TRUE(predictor.profile.empty());
}
