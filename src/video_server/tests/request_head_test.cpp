// The head reader fed as a socket delivers bytes: whatever the pieces, the same head or the
// same refusal comes out, and it is known as soon as the bytes that decide it have arrived.
#include <gtest/gtest.h>

#include "video_server/request_head.h"

namespace pacewise {
namespace {

struct Parsed {
  HeadOutcome outcome;
  RequestHead head;
  std::string error;
};

// Feeds `bytes` in pieces of `piece` bytes, then the end of the stream if it is still open.
Parsed parse_in_pieces(std::string_view bytes, std::size_t piece, RequestLimits limits = {}) {
  RequestHeadParser parser(limits);
  bool decided = false;
  for (std::size_t at = 0; at < bytes.size() && !decided; at += piece)
    decided = parser.take(bytes.substr(at, piece));
  if (!decided) parser.end_of_stream();
  return {parser.outcome(), parser.head(), parser.error()};
}

TEST(RequestHeadParser, EveryWayOfCuttingTheBytesGivesTheSameResult) {
  RequestLimits small;
  small.max_line_bytes = 40;
  small.max_header_lines = 3;
  struct Case {
    std::string bytes;
    HeadOutcome outcome;
    std::string path;
    std::optional<std::string> range;
    std::vector<std::string> hosts;
    std::string error;
  } cases[] = {
      {"GET /a.mp4 HTTP/1.1\r\nHost:  h:1 \r\nrange: bytes=1-\r\nRANGE: bytes=5-9\r\n\r\nBODY",
       HeadOutcome::complete,
       "/a.mp4",
       "bytes=5-9",
       {"h:1"},
       ""},
      {"GET /a.mp4\nHost: x\nHost: y\n\n", HeadOutcome::complete, "/a.mp4", std::nullopt, {"x", "y"}, ""},
      {"GET /a.mp4 HTTP/1.1\r\nHost: x", HeadOutcome::complete, "/a.mp4", std::nullopt, {"x"}, ""},
      {"GET /a.mp4", HeadOutcome::complete, "/a.mp4", std::nullopt, {}, ""},
      {"", HeadOutcome::nothing, "", std::nullopt, {}, ""},
      {"GARBAGE\r\n\r\n", HeadOutcome::nothing, "", std::nullopt, {}, ""},
      {"GET /" + std::string(40, 'a') + "\r\n", HeadOutcome::line_too_long, "", std::nullopt, {}, ""},
      {"GET /" + std::string(80, 'a'), HeadOutcome::line_too_long, "", std::nullopt, {}, ""},
      {"GET /a\r\nX: " + std::string(40, 'b') + "\r\n\r\n",
       HeadOutcome::headers_too_large,
       "/a",
       std::nullopt,
       {},
       ""},
      {"GET /a\r\nA: 1\r\nB: 2\r\nno colon\r\nHost: late\r\n\r\n",
       HeadOutcome::headers_too_large,
       "/a",
       std::nullopt,
       {},
       ""},
      {"GET /a\r\nA: 1\r\nB: 2\r\nHost: third\r\n\r\n",
       HeadOutcome::complete,
       "/a",
       std::nullopt,
       {"third"},
       ""},
      {"GET /\xFF.mp4\r\n\r\n", HeadOutcome::failed, "", std::nullopt, {}, "request line is not valid UTF-8"},
      {"GET /a\r\nX: \xC0\xAF\r\n\r\n",
       HeadOutcome::failed,
       "/a",
       std::nullopt,
       {},
       "header line is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    for (std::size_t piece = 1; piece <= c.bytes.size() + 1; ++piece) {
      Parsed p = parse_in_pieces(c.bytes, piece, small);
      SCOPED_TRACE(::testing::Message() << c.bytes << " in pieces of " << piece);
      EXPECT_EQ(p.outcome, c.outcome);
      EXPECT_EQ(p.head.path, c.path);
      EXPECT_EQ(p.head.range, c.range);
      EXPECT_EQ(p.head.hosts, c.hosts);
      EXPECT_EQ(p.error, c.error);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(RequestHeadParser, TheOutcomeIsKnownAsSoonAsItsBytesArrive) {
  RequestLimits limits;
  limits.max_line_bytes = 16;
  RequestHeadParser complete(limits);
  EXPECT_FALSE(complete.take("GET /a HTTP/1.1\r\nHost: h\r\n"));
  EXPECT_TRUE(complete.take("\r\nthe body, never looked at"));
  EXPECT_EQ(complete.outcome(), HeadOutcome::complete);

  RequestHeadParser endless(limits);  // a line that never ends stops at the bound
  EXPECT_FALSE(endless.take("GET /"));
  EXPECT_TRUE(endless.take(std::string(12, 'a')));
  EXPECT_EQ(endless.outcome(), HeadOutcome::line_too_long);
}

TEST(RequestHeadParser, ATimeOutIsARefusalOnlyWhenSomethingCame) {
  RequestHeadParser idle{RequestLimits{}};
  idle.time_out();
  EXPECT_EQ(idle.outcome(), HeadOutcome::nothing);
  RequestHeadParser trickled{RequestLimits{}};
  EXPECT_FALSE(trickled.take("GE"));
  trickled.time_out();
  EXPECT_EQ(trickled.outcome(), HeadOutcome::timed_out);
  RequestHeadParser failed{RequestLimits{}};
  failed.fail("Connection reset by peer");
  EXPECT_EQ(failed.outcome(), HeadOutcome::failed);
  EXPECT_EQ(failed.error(), "Connection reset by peer");
}

}  // namespace
}  // namespace pacewise
