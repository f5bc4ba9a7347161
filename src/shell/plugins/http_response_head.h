#pragma once
// The response head as libcurl hands it over, one header line per call: the status line, the
// header fields (folded continuation lines joined to the field before) and the blank line that
// ends one response's head. Interim and followed responses each bring a head of their own.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pacewise::shell::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ResponseHead {
  std::string reason;  // the status line's text after the code, trimmed
  bool has_status_line = false;
  bool has_location = false;
  HeaderList headers;  // in the order received, names and values trimmed
};

class ResponseHeadReader {
 public:
  // Takes one line with or without its line break; true when it is the blank line that ends
  // the head read so far.
  bool add_line(std::string_view line);
  const ResponseHead& head() const { return head_; }
  // Hands the head over and starts the next one.
  ResponseHead take();

 private:
  ResponseHead head_;
};

// The answer of fetch_send. Bytes that are not UTF-8 (a server's Latin-1 header value) become
// U+FFFD: the page's text cannot carry them, and they must not fail the answer.
std::string response_head_json(long status, std::string_view reason, std::string_view url,
                               const HeaderList& headers, std::uint64_t body_id);

// The standard reason phrase of a status code; empty for codes without one.
const char* canonical_reason(long status);

}  // namespace pacewise::shell::http
