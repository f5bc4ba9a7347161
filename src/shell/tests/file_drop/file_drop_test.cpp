/*
 * Pins which addresses local_paths_of_uris turns into local paths and how it decodes them. A table
 * tries one address at a time, then a mixed list checks the order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/file_drop.h"

namespace pacewise::shell {
namespace {

TEST(LocalPathsOfUris, KeepsOnlyFilesOfThisMachineDecodedInTheirOrder) {
  struct Case {
    const char* uri;
    const char* path;  // nullptr: left out
  };
  // Scheme and host match in any case, and an empty host means the same as localhost. An escaped
  // slash is refused: decoded, "a%2Fb.vbo" would point into a directory "a".
  const Case cases[] = {
      {"file:///home/u/run.xrk", "/home/u/run.xrk"},
      {"file:///home/u/Rennstrecke%20S%C3%BCd%201.xrk", "/home/u/Rennstrecke Süd 1.xrk"},
      {"file://localhost/tmp/a.vbo", "/tmp/a.vbo"},
      {"FILE://LOCALHOST/tmp/b.vbo", "/tmp/b.vbo"},
      // A name that is not UTF-8 keeps its bytes: the system knows the file by them.
      {"file:///tmp/%FF.vbo", "/tmp/\xFF.vbo"},
      {"file://files.example.net/home/u/run.xrk", nullptr},
      {"file:relative/run.xrk", nullptr},
      {"file:///tmp/a%2Fb.vbo", nullptr},
      {"file:///tmp/broken%G1.vbo", nullptr},
      {"file:///tmp/nul%00.vbo", nullptr},
      {"https://example.com/run.xrk", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> paths = local_paths_of_uris({c.uri});
    if (c.path)
      EXPECT_EQ(paths, std::vector<std::string>{c.path}) << c.uri;
    else
      EXPECT_TRUE(paths.empty()) << c.uri << " gave " << (paths.empty() ? "" : paths[0]);
  }
  // The web address in the middle leaves no gap, and the rest keep the order given rather than
  // being sorted.
  EXPECT_EQ(local_paths_of_uris({"file:///b", "http://x/y", "file:///a"}),
            (std::vector<std::string>{"/b", "/a"}));
}

}  // namespace
}  // namespace pacewise::shell
