#include "lib/media/conversion_paths.h"

#include <gtest/gtest.h>

namespace pacewise {
namespace {

TEST(ConversionPaths, ExtensionOfTheLastComponentReplacedInAnyCase) {
  struct Case {
    const char* avi;
    const char* mp4;
    const char* temporary;
  } cases[] = {
      {"/cam/lap.avi", "/cam/lap.mp4", "/cam/lap.mp4.tmp"},
      {"/cam/lap.AVI", "/cam/lap.mp4", "/cam/lap.mp4.tmp"},
      {"/cam/lap", "/cam/lap.mp4", "/cam/lap.mp4.tmp"},            // added when missing
      {"/cam/lap.1.avi", "/cam/lap.1.mp4", "/cam/lap.1.mp4.tmp"},  // the last "." only
      {"/cam.d/lap", "/cam.d/lap.mp4", "/cam.d/lap.mp4.tmp"},      // a dot in a folder is no extension
      {"/cam/lap.mp4", "/cam/lap.mp4", "/cam/lap.mp4.tmp"},
      {"/cam/lap.", "/cam/lap.mp4", "/cam/lap.mp4.tmp"},
  };
  for (const auto& c : cases) {
    ConversionPaths p = conversion_paths_for(c.avi);
    EXPECT_EQ(p.mp4, c.mp4) << c.avi;
    EXPECT_EQ(p.temporary, c.temporary) << c.avi;
  }
}

TEST(LastOutputLines, KeepsTheLastLinesCleanly) {
  std::string twenty;
  for (int i = 1; i <= 20; ++i) twenty += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(last_output_lines(twenty, 8),
            "line 13\nline 14\nline 15\nline 16\nline 17\nline 18\nline 19\nline 20");
  struct Case {
    std::string output, expected;
  } cases[] = {
      {"", ""},
      {"one", "one"},
      {"one\n", "one"},        // no empty line after the final line feed
      {"one\n\n", "one\n"},    // but an empty line before it counts
      {"a\r\nb\r\n", "a\nb"},  // carriage returns before line feeds dropped
      {"a\rb\n", "a\rb"},      // others stay
      {"bad \xFF byte\n", "bad \xEF\xBF\xBD byte"},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9", "2\n3\n4\n5\n6\n7\n8\n9"},
  };
  for (const auto& c : cases) EXPECT_EQ(last_output_lines(c.output, 8), c.expected) << c.output;
}

}  // namespace
}  // namespace pacewise
