/*
 * Checks lookups with and without letter case and the video filter, then the spelling of the table
 * itself.
 */
#include "common/mime_types.h"

#include <gtest/gtest.h>

namespace pacewise {
namespace {

TEST(MimeTypes, OneTableForPagesAssetsAndVideos) {
  struct Case {
    std::string_view extension;
    bool ignore_case, video_only;
    std::string_view type;  // empty: not found
  } cases[] = {
      {"mp4", false, true, "video/mp4"},
      {"MP4", false, true, ""},
      {"MP4", true, true, "video/mp4"},
      {"js", false, true, ""},
      {"js", false, false, "text/javascript"},
      {"OGV", true, false, "video/ogg"},
      {"", true, false, ""},
      {"mp4x", true, false, ""},
  };
  for (const Case& c : cases) {
    const MimeType* found = find_mime_type(c.extension, c.ignore_case, c.video_only);
    // A null result becomes an empty view, which equals the empty type of the not-found cases.
    EXPECT_EQ(found ? found->type : std::string_view(), c.type) << c.extension;
  }
  // Lookups that respect case compare with the stored text directly, so a capital in the table
  // would make "mp4" miss its entry.
  for (const MimeType& entry : kMimeTypes) EXPECT_EQ(entry.extension, ascii_lower(entry.extension));
}

}  // namespace
}  // namespace pacewise
