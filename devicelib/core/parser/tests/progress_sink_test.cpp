/*
 * Checks the progress sink that shows nothing: level calls answer 0 and write the quit flag to the
 * caller's bool, queries leave their outputs alone, and one shared object serves the whole
 * process.
 */
#include <gtest/gtest.h>

#include "core/parser/progress_sink.h"
#include "foundation/process/load_state.h"

TEST(SilentSink, AnswersNeutrallyAndReportsTheQuitFlagOnEveryLevel) {
  CNullGestInfoWIP sink;
  // Set to true beforehand, so that false proves the sink wrote it.
  bool stop = true;
  EXPECT_EQ(sink.InizioLivello(&stop, 100u, 1), 0u);
  EXPECT_FALSE(stop);
  stop = true;
  EXPECT_EQ(sink.InizioLivello(&stop, std::vector<int>{1, 2, 3}), 0u);
  EXPECT_FALSE(stop);

  EXPECT_TRUE(sink.EseguitoStepLivello(0, 5));
  EXPECT_EQ(sink.GetStatusWIP(), 1);
  EXPECT_FALSE(sink.AttachWIP(&GetNullGestInfoWIP()));
  int step = 42;
  unsigned level = IGestInfoWIP::kRefusedLevel;
  EXPECT_FALSE(sink.GetStepLivello(&step, &level));
  EXPECT_EQ(step, 42);
  EXPECT_EQ(level, IGestInfoWIP::kRefusedLevel);
  sink.MsgWIP(u"%s %d", u"not read", 1);
  sink.FineLivello(0, 1);

  // The request stays in force: both InizioLivello overloads report it.
  sink.RequestQuit();
  EXPECT_EQ(sink.InizioLivello(&stop, 100u, 1), 0u);
  EXPECT_TRUE(stop);
  stop = false;
  sink.InizioLivello(&stop, std::vector<int>{1});
  EXPECT_TRUE(stop);
}

TEST(SilentSink, IsOneProcessWideObjectNamedByTheEmptyText) {
  EXPECT_EQ(&GetNullGestInfoWIP(), &GetNullGestInfoWIP());
  // Compares addresses, as the name is returned by reference.
  EXPECT_EQ(&GetNullGestInfoWIP().GetNameWIP(), &GetEmptyWideString());
  EXPECT_TRUE(GetEmptyWideString().empty());
  // A null out-flag is tolerated.
  EXPECT_EQ(GetNullGestInfoWIP().InizioLivello(nullptr, 1u, 1), 0u);
}
