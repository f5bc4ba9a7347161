/*
 * Feeds parse_client_config JSON objects whose two timeout keys hold normal, huge, negative,
 * non-number or null values. Accepted input comes back as a Request with milliseconds clamped to a
 * year, refused input as an error text naming the key.
 */
#include "shell/plugins/http_request.h"

#include <gtest/gtest.h>

#include <climits>

namespace pacewise::shell::http {
namespace {

TEST(ClientConfig, TimeoutsAreClampedIntoRangeBeforeConversion) {
  struct Case {
    nlohmann::json value;
    long expected;
  };
  // 31,536,000,000 ms does not fit 32 bits; the L makes the product a long from its first step.
  const long year = 365L * 24 * 3600 * 1000;
  for (const char* key : {"connectTimeout", "replyTimeout"}) {
    auto of = [&](const Request& r) {
      return key == std::string("connectTimeout") ? r.connect_timeout_ms : r.reply_timeout_ms;
    };
    // Fractions are cut off. The last three values reach or pass the end of long, so converting
    // before clamping would be undefined or wrap.
    for (const Case& c : {Case{0, 0}, Case{2500, 2500}, Case{2500.9, 2500}, Case{1e300, year},
                          Case{static_cast<double>(LONG_MAX), year}, Case{18446744073709551615ull, year}}) {
      auto parsed = parse_client_config({{"method", "GET"}, {"url", "https://example.com/"}, {key, c.value}});
      ASSERT_TRUE(std::holds_alternative<Request>(parsed)) << key << " " << c.value;
      EXPECT_EQ(of(std::get<Request>(parsed)), c.expected) << key << " " << c.value;
    }
    for (const nlohmann::json& bad : {nlohmann::json(-1), nlohmann::json(-1e300), nlohmann::json("10")}) {
      auto parsed = parse_client_config({{"method", "GET"}, {"url", "https://example.com/"}, {key, bad}});
      ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << key << " " << bad;
      EXPECT_EQ(std::get<std::string>(parsed),
                "invalid http request: " + std::string(key) + " must be a number of milliseconds");
    }
  }
  // A null timeout is accepted and leaves the field unset.
  auto plain = parse_client_config({{"url", "https://example.com/"}, {"replyTimeout", nullptr}});
  ASSERT_TRUE(std::holds_alternative<Request>(plain));
  EXPECT_FALSE(std::get<Request>(plain).reply_timeout_ms)
      << "a request that is no upload keeps the stall limit";
}

}  // namespace
}  // namespace pacewise::shell::http
