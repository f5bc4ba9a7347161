#include "shell/plugins/http_request.h"

#include <gtest/gtest.h>

#include <climits>

namespace pacewise::shell::http {
namespace {

TEST(ClientConfig, ConnectTimeoutsAreClampedIntoRangeBeforeConversion) {
  struct Case {
    nlohmann::json value;
    long expected;
  };
  const long year = 365L * 24 * 3600 * 1000;
  for (const Case& c : {Case{0, 0}, Case{2500, 2500}, Case{2500.9, 2500}, Case{1e300, year},
                        Case{static_cast<double>(LONG_MAX), year}, Case{18446744073709551615ull, year}}) {
    auto parsed = parse_client_config(
        {{"method", "GET"}, {"url", "https://example.com/"}, {"connectTimeout", c.value}});
    ASSERT_TRUE(std::holds_alternative<Request>(parsed)) << c.value;
    EXPECT_EQ(std::get<Request>(parsed).connect_timeout_ms, c.expected) << c.value;
  }
  for (const nlohmann::json& bad : {nlohmann::json(-1), nlohmann::json(-1e300), nlohmann::json("10")}) {
    auto parsed =
        parse_client_config({{"method", "GET"}, {"url", "https://example.com/"}, {"connectTimeout", bad}});
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << bad;
  }
}

}  // namespace
}  // namespace pacewise::shell::http
