/*
 * Tests the matching beneath the grants from the bottom up: single wildcards, path patterns, path
 * normalising and home expansion, then PathScopes as a whole, and last the URL scopes. Many cases
 * are tables of input and expected answer, checked without stopping at the first mismatch. The
 * scope tests take their scopes from the built-in grants, so they exercise the rules actually
 * granted, and each builds its own PathScopes so that picks do not carry over.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/access_grants.h"
#include "config/glob_pattern.h"
#include "config/path_scope.h"
#include "config/url_scope.h"

namespace pacewise::config {
namespace {

TEST(WildcardMatch, StarsQuestionMarksAndLetterCase) {
  EXPECT_TRUE(wildcard_match("main", "main"));
  // The pattern must use up the whole text; one trailing space is enough to fail.
  EXPECT_FALSE(wildcard_match("main", "main "));
  EXPECT_FALSE(wildcard_match("main", "Main"));
  EXPECT_TRUE(wildcard_match("Main", "mAIN", true));
  // A star may stand for nothing, whereas '?' below needs exactly one character, so "ma?n" rejects
  // "man".
  EXPECT_TRUE(wildcard_match("*", ""));
  EXPECT_TRUE(wildcard_match("a*b*c", "aXXbYYc"));
  // Both stars find a place, but the literal "c" after the last one has nothing left to match.
  EXPECT_FALSE(wildcard_match("a*b*c", "aXXbYY"));
  EXPECT_TRUE(wildcard_match("ma?n", "main"));
  EXPECT_FALSE(wildcard_match("ma?n", "man"));
  EXPECT_TRUE(wildcard_match("*.example.com", "api.example.com"));
}

// The path is a std::string because the deep ones are put together at run time.
struct PathCase {
  const char* pattern;
  std::string path;
  bool matches;
};

// "/x/x/.../x", `components` deep.
std::string deep_path(int components) {
  std::string path;
  for (int i = 0; i < components; ++i) path += "/x";
  return path;
}

TEST(PathPatternMatch, ComponentWiseWithAnyDepth) {
  const PathCase cases[] = {
      {"/home/u/**", "/home/u/a", true},
      {"/home/u/**", "/home/u/a/b/c.vbo", true},
      {"/home/u/**", "/home/u", false},
      {"/home/u/**", "/home/user/a", false},
      {"/home/u", "/home/u", true},
      {"/home/u", "/home/u/a", false},
      {"/tmp/*", "/tmp/x", true},
      {"/tmp/*", "/tmp/x/y", false},
      {"/a/**/z", "/a/z", true},
      {"/a/**/z", "/a/b/c/z", true},
      {"/a/**/z", "/a/b/c/y", false},
      {"/a/*.mp4", "/a/clip.mp4", true},
      {"/a/*.mp4", "/a/clip.MP4", false},
      {"C:/**", "C:/videos/a.mp4", true},
      {"C:/**", "/C:/videos/a.mp4", false},
      {"/media/**", "C:/media/x", false},
      {"/a/**/**/z", "/a/z", true},
      {"/**/b/**", "/a/b", false},
      {"/**/b/**", "/a/b/c", true},
      // Many "**" against a deep path: every split of each tried in turn took seconds a call.
      {"/**/x/**/x/**/x/**/y", deep_path(170), false},
      {"/**/x/**/x/**/x/**/y", deep_path(170) + "/y", true},
      {"/**/x/**/x/**/x/**/x/**/x/**", deep_path(170), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_pattern_match(c.pattern, c.path), c.matches)
        << c.pattern << " vs " << c.path.substr(0, 40);
  }
}

TEST(NormalAbsolutePath, DropsDoubledSeparatorsAndRefusesDotSegments) {
  EXPECT_EQ(normal_absolute_path("/home//u/a/"), "/home/u/a");
  EXPECT_EQ(normal_absolute_path("/"), "/");
  // Only a component that is exactly "." or ".." is refused; a leading dot in a name is fine.
  EXPECT_EQ(normal_absolute_path("/a/.hidden/b"), "/a/.hidden/b");
  EXPECT_FALSE(normal_absolute_path("relative/a"));
  EXPECT_FALSE(normal_absolute_path(""));
  EXPECT_FALSE(normal_absolute_path("/home/u/../../etc/passwd"));
  EXPECT_FALSE(normal_absolute_path("/home/u/./a"));
  // The length is given because a plain literal would end at the NUL and pass as "/home/u/a". The
  // 11 characters are nine of path, the NUL and the "b".
  EXPECT_FALSE(normal_absolute_path(std::string("/home/u/a\0b", 11)));
}

// "$HOME" counts only at the very start and only when followed by '/' or the end of the pattern;
// otherwise the text comes back unchanged.
TEST(ExpandHome, OnlyAWholeLeadingHomeIsExpanded) {
  EXPECT_EQ(expand_home("$HOME/**", "/home/u"), "/home/u/**");
  EXPECT_EQ(expand_home("$HOME", "/home/u"), "/home/u");
  EXPECT_EQ(expand_home("$HOMEWORK/**", "/home/u"), "$HOMEWORK/**");
  EXPECT_EQ(expand_home("/tmp/$HOME", "/home/u"), "/tmp/$HOME");
  EXPECT_EQ(expand_home("$HOME/**", "/"), "/**");
}

Scope fs_scope() {
  return builtin_access_grants().plugin_scopes.at("fs");
}

// The same eleven patterns that app_context_test.cpp expects of the application context; the two
// lists have to be kept in step.
const std::vector<std::string> kAssetPatterns = {"$HOME/**", "/tmp/**", "/media/**", "/mnt/**",
                                                 "/run/**",  "C:/**",   "D:/**",     "E:/**",
                                                 "F:/**",    "G:/**",   "H:/**"};

TEST(PathScopes, FileSystemScopeIsTheHomeFolderAndBelow) {
  PathScopes scopes("/home/driver", kAssetPatterns);
  const std::vector<Scope> handed = {fs_scope()};
  EXPECT_TRUE(scopes.fs_allows("/home/driver", handed));
  EXPECT_TRUE(scopes.fs_allows("/home/driver/", handed));
  EXPECT_TRUE(scopes.fs_allows("/home/driver/sessions/a.vbo", handed));
  EXPECT_TRUE(scopes.fs_allows("/home/driver/a/b/c/d.avi", handed));
  EXPECT_FALSE(scopes.fs_allows("/home/driver2/a.vbo", handed));
  EXPECT_FALSE(scopes.fs_allows("/home", handed));
  EXPECT_FALSE(scopes.fs_allows("/etc/passwd", handed));
  EXPECT_FALSE(scopes.fs_allows("/tmp/a.vbo", handed));
  // Refused while normalising, before a pattern is tried: the ".." is never resolved.
  EXPECT_FALSE(scopes.fs_allows("/home/driver/../other/a.vbo", handed));
  EXPECT_FALSE(scopes.fs_allows("sessions/a.vbo", handed));
  // No scope handed (a command without one): nothing but picks.
  EXPECT_FALSE(scopes.fs_allows("/home/driver/a.vbo", {}));
}

TEST(PathScopes, PickedFileWidensBothScopesByThatFileOnly) {
  PathScopes scopes("/home/driver", kAssetPatterns);
  const std::vector<Scope> handed = {fs_scope()};
  // Both refusals before the pick show that the later approvals come from the pick and not from a
  // pattern.
  EXPECT_FALSE(scopes.fs_allows("/srv/data/run1.vbo", handed));
  EXPECT_FALSE(scopes.asset_allows("/srv/data/run1.vbo"));
  scopes.add_picked_file("/srv/data/run1.vbo");
  EXPECT_TRUE(scopes.fs_allows("/srv/data/run1.vbo", handed));
  EXPECT_TRUE(scopes.asset_allows("/srv/data/run1.vbo"));
  EXPECT_FALSE(scopes.fs_allows("/srv/data/run2.vbo", handed));
  // Picking a file opens neither its folder nor its neighbours, and a path below the file is
  // refused too, as only folder picks reach further down.
  EXPECT_FALSE(scopes.fs_allows("/srv/data", handed));
  EXPECT_FALSE(scopes.asset_allows("/srv/data/run1.vbo/x"));
}

TEST(PathScopes, PickedFolderGivesDirectEntriesToFsAndTheWholeTreeToAssets) {
  PathScopes scopes("/home/driver", kAssetPatterns);
  const std::vector<Scope> handed = {fs_scope()};
  // Stored as "/srv/data", so the trailing separator makes no difference to the checks below.
  scopes.add_picked_folder("/srv/data/");
  EXPECT_TRUE(scopes.fs_allows("/srv/data", handed));
  EXPECT_TRUE(scopes.fs_allows("/srv/data/run1.vbo", handed));
  EXPECT_TRUE(scopes.fs_allows("/srv/data/camera.avi", handed));
  // Past the picked folder "day2/run1.vbo" remains, whose '/' marks a second level. The
  // file-system scope stops there, while the asset scope accepts any depth.
  EXPECT_FALSE(scopes.fs_allows("/srv/data/day2/run1.vbo", handed));
  EXPECT_FALSE(scopes.fs_allows("/srv/database/x", handed));
  EXPECT_FALSE(scopes.fs_allows("/srv/data/../secret", handed));
  EXPECT_TRUE(scopes.asset_allows("/srv/data/day2/cam/clip.mp4"));
  EXPECT_TRUE(scopes.asset_allows("/srv/data"));
  EXPECT_FALSE(scopes.asset_allows("/srv/database/clip.mp4"));
  // Picks are names, never patterns.
  scopes.add_picked_folder("/srv/*");
  EXPECT_FALSE(scopes.asset_allows("/srv/other/clip.mp4"));
  // Allowed because the folder name is literally "*"; picks are compared character by character.
  EXPECT_TRUE(scopes.asset_allows("/srv/*/clip.mp4"));
}

TEST(PathScopes, AssetScopeIsTheElevenPatterns) {
  PathScopes scopes("/home/driver", kAssetPatterns);
  for (const char* allowed :
       {"/home/driver/v/a.mp4", "/tmp/a.mp4", "/media/usb/a.mp4", "/mnt/share/a.mp4", "/run/media/u/a.mp4"}) {
    EXPECT_TRUE(scopes.asset_allows(allowed)) << allowed;
  }
  // "/home/driver" and "/tmp" fail because a closing "**" leaves out the folder itself.
  // "I:/videos/a.mp4" has no leading '/' and is refused in normalising, while
  // "//server/share/a.mp4x" becomes "/server/share/a.mp4x", which no pattern covers.
  for (const char* refused :
       {"/home/driver", "/home/other/a.mp4", "/etc/passwd", "/srv/a.mp4", "/tmp", "/tmp/../etc/passwd",
        "I:/videos/a.mp4", "//server/share/a.mp4x", "relative.mp4"}) {
    EXPECT_FALSE(scopes.asset_allows(refused)) << refused;
  }
}

TEST(PathScopes, WithoutAHomeFolderTheHomePatternsGrantNothing) {
  PathScopes scopes("", kAssetPatterns);
  EXPECT_FALSE(scopes.fs_allows("/a", {fs_scope()}));
  EXPECT_FALSE(scopes.asset_allows("/a/b.mp4"));
  EXPECT_TRUE(scopes.asset_allows("/tmp/b.mp4"));
}

struct UrlCase {
  const char* url;
  bool allowed;
};

TEST(UrlScopes, HttpAndHttpsOnAnyHostAndPort) {
  // Number 1 is the scope of the "fetch" command, whose two members allow http and https on any
  // host and port.
  const std::vector<Scope> scopes = {builtin_access_grants().command_scopes.at(1)};
  const UrlCase cases[] = {
      {"https://api.korvin.example/telemetry/sessions", true},
      {"https://api.korvin.example:8443/telemetry", true},
      {"http://127.0.0.1:8000/auth/login", true},
      {"http://localhost/", true},
      {"HTTPS://API.KORVIN.EXAMPLE/x", true},
      {"https://[::1]:9000/x", true},
      {"https://host", true},
      {"ftp://files.example/a", false},
      {"file:///etc/passwd", false},
      {"ws://api.example/ws", false},
      {"wss://api.example/ws", false},
      {"data:text/plain,hi", false},
      {"javascript:alert(1)", false},
      {"/relative/path", false},
      {"https://", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(url_scopes_allow(scopes, c.url), c.allowed) << c.url;
}

TEST(UrlPatternMatch, PortsPathsAndDenials) {
  EXPECT_TRUE(url_pattern_match("https://*:*", "https://a.example/"));
  EXPECT_TRUE(url_pattern_match("https://*:*", "https://a.example:1/"));
  EXPECT_TRUE(url_pattern_match("https://*", "https://a.example/"));
  EXPECT_TRUE(url_pattern_match("https://*", "https://a.example:443/"));  // the default port
  // A pattern without a port covers the scheme's default port only, so 8443 has to be named or
  // given as "*".
  EXPECT_FALSE(url_pattern_match("https://*", "https://a.example:8443/"));
  EXPECT_TRUE(url_pattern_match("https://*.example:8443", "https://api.example:8443/x"));
  EXPECT_FALSE(url_pattern_match("https://*.example:8443", "https://api.other:8443/x"));
  EXPECT_TRUE(url_pattern_match("https://a.example/api/*", "https://a.example/api/v1"));
  EXPECT_FALSE(url_pattern_match("https://a.example/api/*", "https://a.example/other"));
  EXPECT_FALSE(url_pattern_match("not a pattern", "https://a.example/"));

  Scope scope;
  scope.allowed = {{{"url", "https://*:*"}}};
  scope.denied = {{{"url", "https://blocked.example:*"}}};
  EXPECT_TRUE(url_scopes_allow({scope}, "https://fine.example/"));
  // The address fits the allowed member too, so this shows that the denial wins; its ":*" also
  // covers an address that names no port.
  EXPECT_FALSE(url_scopes_allow({scope}, "https://blocked.example/"));
  // With no scopes at all the answer is a refusal.
  EXPECT_FALSE(url_scopes_allow({}, "https://fine.example/"));
}

}  // namespace
}  // namespace pacewise::config
