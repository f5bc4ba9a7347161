#include "video_server/video_paths.h"

#include <gtest/gtest.h>

namespace pacewise {
namespace {

TEST(DecodeRequestPath, DecodesPercentTriplesAndKeepsEverythingElse) {
  struct Case {
    std::string request_path, expected;
  } cases[] = {
      {"/%2Fhome%2Fu%2Fv.mp4", "/home/u/v.mp4"},  // one leading "/" dropped, the encoded one stays
      {"//home/u/v.mp4", "/home/u/v.mp4"},
      {"/%41", "A"},
      {"/%4", "%4"},  // too short to be a triple
      {"/x%4", "x%4"},
      {"/%zz", "%zz"},        // not hexadecimal
      {"/a+b%20c", "a+b c"},  // "+" is not a blank in a path
      {"/%2f%2F", "//"},      // either letter case
      {"/%C3%A9t%C3%A9.mp4", "\xC3\xA9t\xC3\xA9.mp4"},
      {"/%FFx", "\xEF\xBF\xBDx"},   // a byte that is no UTF-8 becomes U+FFFD
      {"/%E2%82", "\xEF\xBF\xBD"},  // a cut sequence becomes one U+FFFD
      {"/%00", std::string(1, '\0')},
      {"/a?b=1", "a?b=1"},  // the query part stays in the path
      {"", ""},
      {"noslash", "noslash"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_request_path(c.request_path), c.expected) << c.request_path;
}

TEST(AllowedVideoRoots, AcceptsOnlyTheListedPrefixesByteForByte) {
  struct Case {
    const char* path;
    bool allowed;
  } cases[] = {
      {"/home/u/v.mp4", true},
      {"/tmp/v.mp4", true},
      {"/media/usb/v.mp4", true},
      {"/mnt/d/v.mp4", true},
      {"/run/user/v.mp4", true},
      {"/Users/u/v.mp4", true},
      {"C:\\x\\v.mp4", true},
      {"d:/v.mp4", true},
      {"Z:\\", true},
      {"/home", false},
      {"/homeX/v.mp4", false},
      {"/HOME/u/v.mp4", false},
      {"/etc/passwd", false},
      {"/", false},
      {"", false},
      {"home/u/v.mp4", false},
      {"1:/v.mp4", false},
      {"C:v.mp4", false},
      {"CC:/v.mp4", false},
      {"/users/u/v.mp4", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_in_allowed_video_roots(c.path), c.allowed) << c.path;
}

TEST(VideoRoots, AFileBelowAFolderIsAndTheFolderItselfIsNot) {
  const std::vector<std::string> folders{"/data/home/", "/private/tmp/"};
  struct Case {
    const char* path;
    bool below;
  } cases[] = {
      {"/data/home/u/v.mp4", true}, {"/private/tmp/v.mp4", true}, {"/data/home/", false},
      {"/data/home", false},        {"/data/homeX/v.mp4", false}, {"/data/v.mp4", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_below_any_folder(c.path, folders), c.below) << c.path;
  EXPECT_FALSE(is_below_any_folder("/data/home/u/v.mp4", {}));
}

TEST(ParentSegment, FoundBetweenEitherSeparatorOrAtEitherEnd) {
  struct Case {
    const char* path;
    bool found;
  } cases[] = {
      {"/tmp/../etc/v.mp4", true}, {"C:\\x\\..\\y.mp4", true}, {"..", true},
      {"../v.mp4", true},          {"/tmp/x/..", true},        {"/tmp/a\\../b", true},
      {"/tmp/..v.mp4", false},     {"/tmp/v...mp4", false},    {"/tmp/.../v.mp4", false},
      {"/tmp/./v.mp4", false},     {"/tmp/v..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_parent_segment(c.path), c.found) << c.path;
}

TEST(AbsoluteLocalPath, DriveRootsAreNotAbsoluteOnThisPlatform) {
  EXPECT_TRUE(is_absolute_local_path("/home/u/v.mp4"));
  EXPECT_FALSE(is_absolute_local_path("c:/v.mp4"));
  EXPECT_FALSE(is_absolute_local_path("C:\\v.mp4"));
  EXPECT_FALSE(is_absolute_local_path(""));
}

TEST(MimeTypes, ExactLowerCaseExtensionOfTheLastComponent) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/a/v.webm", "video/webm"},
      {"/a/v.mp4", "video/mp4"},
      {"/a/v.m4v", "video/mp4"},
      {"/a/v.mkv", "video/x-matroska"},
      {"/a/v.avi", "video/x-msvideo"},
      {"/a/v.mov", "video/quicktime"},
      {"/a/v.ogg", "video/ogg"},
      {"/a/v.ogv", "video/ogg"},
      {"/a/v.MP4", "application/octet-stream"},
      {"/a/v", "application/octet-stream"},
      {"/a.mp4/v", "application/octet-stream"},  // the dot is in a folder name
      {"C:\\a.mp4\\v", "application/octet-stream"},
      {"/a/v.tar.mp4", "video/mp4"},
      {"/a/v.mp4.txt", "application/octet-stream"},
      {"/a/v.\xFF", "application/octet-stream"},
      {"/a/v.", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(mime_type_for_path(c.path), c.type) << c.path;
}

TEST(VideoExtension, AnyLetterCaseOfTheTablesVideoTypes) {
  for (const char* path : {"/a/v.mp4", "/a/GX010001.MP4", "/a/v.Mkv", "/a/v.ogg", "/a/v.webm", "/a/v.avi"})
    EXPECT_TRUE(has_video_extension(path)) << path;
  for (const char* path : {"/a/v.txt", "/a/passwd", "/a/v.mp4.txt", "/a.mp4/v", "/a/v.", "/a/.ssh"})
    EXPECT_FALSE(has_video_extension(path)) << path;
}

TEST(HeadMethod, FourLettersInAnyCase) {
  EXPECT_TRUE(is_head_method("HEAD"));
  EXPECT_TRUE(is_head_method("head"));
  EXPECT_TRUE(is_head_method("HeAd"));
  EXPECT_FALSE(is_head_method("HEADS"));
  EXPECT_FALSE(is_head_method("GET"));
  EXPECT_FALSE(is_head_method(""));
}

TEST(PrintableForLog, ControlCharactersCannotSplitALogLine) {
  EXPECT_EQ(printable_for_log("/tmp/a\n[video-server] fake.mp4"), "/tmp/a\\x0A[video-server] fake.mp4");
  EXPECT_EQ(printable_for_log(std::string("a\0b\x7F", 4)), "a\\x00b\\x7F");
  EXPECT_EQ(printable_for_log("/tmp/été.mp4"), "/tmp/été.mp4");
}

}  // namespace
}  // namespace pacewise
