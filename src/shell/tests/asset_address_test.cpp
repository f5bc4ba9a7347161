/*
 * Pins how request addresses become decoded paths. asset_request_path is given a scheme and
 * page_request_path a whole origin; both give nullopt for an address that is not theirs or that
 * holds an escaped NUL.
 */
#include "shell/asset_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pacewise::shell {
namespace {

TEST(AssetRequestPath, DecodesThePathAndRefusesBrokenEscapes) {
  struct Case {
    const char* uri;
    // The first slash after the host only separates, so "/%2Fhome" and "//home" both give "/home".
    // Bytes that are not UTF-8 pass through unchanged, as %E9 shows.
    std::optional<std::string> path;
  } cases[] = {
      {"asset://localhost/%2Fhome%2Fu%2Flap%201.mp4", "/home/u/lap 1.mp4"},
      {"asset://localhost/%2Fhome%2Fu%2Fa.mp4?t=1#x", "/home/u/a.mp4"},
      {"asset://localhost//home/u/a.mp4", "/home/u/a.mp4"},  // slashes need no escape
      {"asset://localhost/%2Fmedia%2Fcaf%E9.mp4", std::string("/media/caf\xe9.mp4")},
      {"asset://localhost/%2Ftmp%2Fa%00.mp4", std::nullopt},  // an escaped NUL
      {"asset://localhost/%2Ftmp%2Fa%zz", std::nullopt},
      {"asset://localhost/%2Ftmp%2Fa%2", std::nullopt},
      {"asset://localhost/%", std::nullopt},
      {"asset://otherhost/%2Ftmp", std::nullopt},
      {"asset://localhost", std::nullopt},
      {"assets://localhost/%2Ftmp", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(asset_request_path(c.uri, "asset"), c.path);
  }
}

TEST(PageRequestPath, ReadsThePathOfTheProgramsOrigin) {
  struct Case {
    const char* uri;
    // Here the slash after the host is part of the path, and a bare origin reads as "/". The
    // origin has to end where the host does: "localhostevil" begins with the same text and still
    // gives nullopt.
    std::optional<std::string> path;
  } cases[] = {
      {"pacewise://localhost", "/"},
      {"pacewise://localhost/", "/"},
      {"pacewise://localhost?x=1", std::nullopt},  // no path at all
      {"pacewise://localhost/assets/index-1.js", "/assets/index-1.js"},
      {"pacewise://localhost/sessions/4%20b#top", "/sessions/4 b"},
      {"pacewise://localhostevil/", std::nullopt},
      {"pacewise://localhost/%00", std::nullopt},
      {"https://localhost/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(page_request_path(c.uri, "pacewise://localhost"), c.path);
  }
}

}  // namespace
}  // namespace pacewise::shell
