/*
 * Checks how BuildDebugTagMap turns option lines into a map from tag name to file suffix. Lines
 * that do not fit the form are dropped without an error, the first value of a name wins, and the
 * flag argument puts in XLOG before the lines are read. Suffixes that could lead away from the
 * opened file's own name are dropped as well.
 */
#include <gtest/gtest.h>

#include "api/debug_tags.h"

TEST(DebugTags, LinesNameATagOfUpToFourCharactersAndItsSuffix) {
  // CAN1 shows that four characters still fit, and the line without a name gives an entry under
  // the empty name.
  const DebugTagMap tags =
      BuildDebugTagMap(false, {
                                  "vantor-dbg-info=+GPS;.gps",
                                  "vantor-dbg-info=+TOOLONG;.x",  // ';' eight characters after '+'
                                  "vantor-dbg-info=+CAN1;.can",
                                  "vantor-dbg-info:+;.empty",      // the character before '+' is not examined
                                  "vantor-dbg-info=+GPS;.second",  // a name keeps its first value
                                  "vantor-dbg-info==+ABC;.late",   // '+' not right after the one character
                                  "vantor-dbg-info=+NOSEMI",
                                  "other=+ABC;.x",
                                  "filter-samples=1",
                              });
  EXPECT_EQ(tags, (DebugTagMap{{"GPS", ".gps"}, {"CAN1", ".can"}, {"", ".empty"}}));
}

TEST(DebugTags, XlogExtractionComesFirstAndKeepsItsSuffix) {
  // With the flag set, XLOG already has .xlog, so the line comes too late; without it the line's
  // own suffix counts.
  EXPECT_EQ(BuildDebugTagMap(true, {"vantor-dbg-info=+XLOG;.other"}), (DebugTagMap{{"XLOG", ".xlog"}}));
  EXPECT_EQ(BuildDebugTagMap(false, {"vantor-dbg-info=+XLOG;.other"}), (DebugTagMap{{"XLOG", ".other"}}));
  EXPECT_TRUE(BuildDebugTagMap(false, {}).empty());
}

TEST(DebugTags, ASuffixMustNameAFileBesideTheOpenedOne) {
  // The line for E is built with an explicit length, because a plain literal would end at its zero
  // byte and look like a valid .a suffix.
  const DebugTagMap tags = BuildDebugTagMap(false, {
                                                       "vantor-dbg-info=+A;",  // the opened file itself
                                                       "vantor-dbg-info=+B;/../../x",
                                                       "vantor-dbg-info=+C;\\..\\x",
                                                       "vantor-dbg-info=+D;:stream",
                                                       std::string("vantor-dbg-info=+E;.a\0b", 24),
                                                       "vantor-dbg-info=+F;.ok",
                                                   });
  EXPECT_EQ(tags, (DebugTagMap{{"F", ".ok"}}));
}
