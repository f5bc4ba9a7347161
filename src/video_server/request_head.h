#pragma once
// Reading one request head as its bytes arrive, within bounds: the connection's loop hands
// in what each read brought and learns when the outcome is known.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pacewise {

struct RequestHead {
  std::string method;                // as received
  std::string path;                  // second token of the request line, query included
  std::optional<std::string> range;  // value of the last Range header, trimmed
  std::vector<std::string> hosts;    // values of every Host header, trimmed
};

struct RequestLimits {
  // Request line and each header line: room for the longest path the system opens
  // (PATH_MAX) with every byte percent-encoded as three, as a non-ASCII name is.
  std::size_t max_line_bytes = 16384;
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

// Lines end at a line feed (a CR before it is trimmed with the other blanks); each line is
// judged as soon as it is whole, so a bad request line is known before the rest arrives.
class RequestHeadParser {
 public:
  explicit RequestHeadParser(const RequestLimits& limits)
      : max_line_(limits.max_line_bytes), max_header_lines_(limits.max_header_lines) {}

  // The next bytes of the stream. Answers true once the outcome is known; bytes after the
  // head's end are not looked at.
  bool take(std::string_view bytes);
  // The stream ended: what is left is the head's last line.
  void end_of_stream();
  // The read failed with this error text.
  void fail(std::string error);
  // The time limit passed: a request cut short, or nothing at all when no byte came.
  void time_out();

  bool decided() const { return outcome_.has_value(); }
  bool received_anything() const { return received_ > 0; }
  HeadOutcome outcome() const { return outcome_.value_or(HeadOutcome::nothing); }
  RequestHead& head() { return head_; }
  const RequestHead& head() const { return head_; }
  const std::string& error() const { return error_; }

 private:
  void decide(HeadOutcome outcome, std::string error = {});
  void take_line(std::string_view line);
  HeadOutcome too_long() const {
    return seen_request_line_ ? HeadOutcome::headers_too_large : HeadOutcome::line_too_long;
  }

  std::size_t max_line_;
  std::size_t max_header_lines_;
  std::string buffer_;       // the line begun, not yet ended
  std::size_t scanned_ = 0;  // of buffer_, known to hold no line feed
  std::size_t received_ = 0;
  bool seen_request_line_ = false;
  std::size_t header_lines_ = 0;
  std::optional<HeadOutcome> outcome_;
  RequestHead head_;
  std::string error_;
};

}  // namespace pacewise
