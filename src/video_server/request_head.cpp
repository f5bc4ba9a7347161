/*
 * Turns a byte stream, however it is cut up, into one request head and one outcome. take gathers
 * bytes and passes whole lines to take_line, which reads the first as the request line and later
 * ones as headers; the other entry points settle a stream that stops early. The first outcome
 * stands, since each of them checks decided() before acting.
 */
#include "video_server/request_head.h"

#include "common/ascii_text.h"
#include "common/utf8_text.h"

namespace pacewise {

bool RequestHeadParser::take(std::string_view bytes) {
  if (decided()) return true;
  received_ += bytes.size();
  buffer_.append(bytes);
  std::size_t begin = 0;  // of the line being looked at
  for (;;) {
    // scanned_ skips the part of an unfinished line searched by earlier calls, so bytes arriving
    // singly do not cause rescans.
    const auto lf = buffer_.find('\n', begin + scanned_);
    if (lf == std::string::npos) break;
    if (lf - begin > max_line_) {
      decide(too_long());
      return true;
    }
    take_line(std::string_view(buffer_).substr(begin, lf - begin));
    if (decided()) return true;
    begin = lf + 1;
    scanned_ = 0;
  }
  buffer_.erase(0, begin);
  scanned_ = buffer_.size();
  // An unfinished line is judged too: with a bound of 16384, byte 16385 without a line feed
  // decides at once.
  if (buffer_.size() > max_line_) decide(too_long());
  return decided();
}

void RequestHeadParser::end_of_stream() {
  if (decided()) return;
  // An empty rest counts as a blank line: it completes the head after a request line and means
  // nothing before one.
  take_line(buffer_);
  if (!decided()) decide(HeadOutcome::complete);
}

void RequestHeadParser::fail(std::string error) {
  if (!decided()) decide(HeadOutcome::failed, std::move(error));
}

void RequestHeadParser::time_out() {
  if (!decided()) decide(received_anything() ? HeadOutcome::timed_out : HeadOutcome::nothing);
}

void RequestHeadParser::decide(HeadOutcome outcome, std::string error) {
  outcome_ = outcome;
  error_ = std::move(error);
  // Frees the text that take_line's views may point into, so they must not be used after a
  // decision.
  buffer_ = {};
}

void RequestHeadParser::take_line(std::string_view line) {
  if (!is_valid_utf8(line)) {
    decide(HeadOutcome::failed,
           seen_request_line_ ? "header line is not valid UTF-8" : "request line is not valid UTF-8");
    return;
  }
  std::string_view text = trim_ascii_space(line);
  if (!seen_request_line_) {
    const auto first_blank = text.find(' ');
    if (first_blank == std::string_view::npos) {
      decide(HeadOutcome::nothing);  // nothing to answer
      return;
    }
    head_.method = std::string(text.substr(0, first_blank));
    const auto rest = text.substr(first_blank + 1);
    head_.path = std::string(rest.substr(0, rest.find(' ')));
    seen_request_line_ = true;
    return;
  }
  if (text.empty()) {
    decide(HeadOutcome::complete);
    return;
  }
  // With a bound of 100, the 101st header line decides; lines without a colon count as well.
  if (header_lines_++ == max_header_lines_) {
    decide(HeadOutcome::headers_too_large);
    return;
  }
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return;
  const auto name = text.substr(0, colon);
  auto value = std::string(trim_ascii_space(text.substr(colon + 1)));
  if (equals_ignoring_ascii_case(name, "range"))
    head_.range = std::move(value);
  else if (equals_ignoring_ascii_case(name, "host"))
    head_.hosts.push_back(std::move(value));
}

}  // namespace pacewise
