/*
 * Checks how GetFileTypeFromExtension maps a path to a type number by its last extension, ignoring
 * case, and which of these types IsOpenableFileType accepts. Unknown or missing extensions give
 * 21.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "api/file_types.h"

TEST(FileTypes, ExtensionsInAnyCaseAndWhichOfThemOpen) {
  // Only tagged, compressed tagged and drag-race analysis files open.
  const std::u16string opening[] = {u"/data/run.xrk", u"/data/RUN.XRK", u"C:\\data\\run.hrk",
                                    u"/data/RUN.XRZ", u"/data/run.hrz", u"/data/run.drk",
                                    u".xrk"};
  // A bare ".xrk" counts as an extension, but "xrk" without a dot does not, and in run.xrk.txt the
  // last one decides.
  const struct {
    const char16_t* path;
    int type;
  } cases[] = {
      {u"/data/run.xrk", 2},
      {u"/data/RUN.XRK", 2},
      {u"C:\\data\\run.hrk", 2},
      {u"/data/RUN.XRZ", 3},
      {u"/data/run.hrz", 3},
      {u"/data/run.drk", 9},
      {u"/data/run.csv", 1},
      {u"/data/a.act", 5},
      {u"/data/a.rf1", 7},
      {u"/data/a.tqm", 8},
      {u"/data/a.mov", 12},
      {u"/data/a.ibt", 13},
      {u"/data/a.acc", 14},
      {u"/data/a.rf2", 15},
      {u"/data/a.csf", 16},
      {u"/data/a.acp", 17},
      {u"/data/a.MP4", 18},
      {u"/data/a.vantor", 20},
      {u"/data/a.txt", 21},
      {u"/data/run.xrk.txt", 21},
      {u"xrk", 21},
      {u".xrk", 2},
      {u"", 21},
      {u"/data/run.xrkz", 21},
  };
  for (const auto& c : cases) {
    // Narrows the path for the failure message, which is enough for these ASCII names.
    const std::string shown(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    const int type = GetFileTypeFromExtension(c.path);
    EXPECT_EQ(type, c.type) << shown;
    // Looked up by path, so a new row of type 2, 3 or 9 must be added to opening too.
    const bool opens = std::find(std::begin(opening), std::end(opening), c.path) != std::end(opening);
    EXPECT_EQ(IsOpenableFileType(type), opens) << shown;
  }
}
