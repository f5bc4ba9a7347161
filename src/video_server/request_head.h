#pragma once
// Reading one request head from a client connection, within bounds and a time limit.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pacewise {

struct RequestHead {
  std::string method;                // as received
  std::string path;                  // second token of the request line, query included
  std::optional<std::string> range;  // value of the last Range header, trimmed
  std::vector<std::string> hosts;    // values of every Host header, trimmed
};

struct RequestLimits {
  std::size_t max_line_bytes = 8192;  // request line and each header line
  std::size_t max_header_lines = 100;
  // The whole head must arrive within this time: a client that trickles bytes cannot
  // hold a connection (and a place under the connection cap) for long.
  std::chrono::milliseconds read_timeout{10000};
  // While `busy` says the server is near its connection cap, a head must arrive within this
  // shorter time: trickling connections then give their places up quickly.
  std::chrono::milliseconds busy_read_timeout{1000};
  std::function<bool()> busy;
};

enum class HeadOutcome {
  complete,
  nothing,            // closed, idle or without a request line of two parts: no answer
  line_too_long,      // request line over the bound
  headers_too_large,  // a header line or the number of them over the bound
  timed_out,          // part of a request arrived, then the time limit passed
  failed,             // a read error or a line that is not UTF-8; `error` says which
};

struct HeadReadResult {
  HeadOutcome outcome = HeadOutcome::nothing;
  RequestHead head;
  std::string error;
};

HeadReadResult read_request_head(int fd, const RequestLimits& limits);

}  // namespace pacewise
