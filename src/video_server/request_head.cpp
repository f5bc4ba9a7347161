#include "video_server/request_head.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <string_view>

#include "common/ascii_text.h"
#include "common/utf8_text.h"
#include "video_server/socket_io.h"

namespace pacewise {

namespace {

using Clock = std::chrono::steady_clock;

// Line reader over the socket with one deadline for the whole head.
class LineReader {
 public:
  enum class Status { line, end_of_stream, too_long, timed_out, failed };

  LineReader(int fd, std::size_t max_line, Clock::time_point deadline)
      : fd_(fd), max_line_(max_line), deadline_(deadline) {}

  // The next line without its line feed. At the end of the stream the rest (maybe empty)
  // comes as a line with Status::end_of_stream.
  Status next(std::string& line) {
    for (;;) {
      auto lf = buffer_.find('\n', scanned_);
      if (lf != std::string::npos) {
        if (lf > max_line_) return Status::too_long;
        line.assign(buffer_, 0, lf);
        buffer_.erase(0, lf + 1);
        scanned_ = 0;
        return Status::line;
      }
      scanned_ = buffer_.size();
      if (buffer_.size() > max_line_) return Status::too_long;
      if (eof_) {
        line = std::move(buffer_);
        buffer_.clear();
        scanned_ = 0;
        return Status::end_of_stream;
      }
      if (auto s = fill(); s != Status::line) return s;
    }
  }

  bool received_anything() const { return received_ > 0; }
  const std::string& error() const { return error_; }

 private:
  Status fill() {
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
      if (left.count() <= 0) return Status::timed_out;
      pollfd p{fd_, POLLIN, 0};
      int r = ::poll(&p, 1, static_cast<int>(left.count()));
      if (r < 0) {
        if (errno == EINTR) continue;
        error_ = system_error_text(errno);
        return Status::failed;
      }
      if (r == 0) return Status::timed_out;
      char chunk[8192];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        error_ = system_error_text(errno);
        return Status::failed;
      }
      if (n == 0) {
        eof_ = true;
      } else {
        buffer_.append(chunk, static_cast<std::size_t>(n));
        received_ += static_cast<std::size_t>(n);
      }
      return Status::line;
    }
  }

  int fd_;
  std::size_t max_line_;
  Clock::time_point deadline_;
  std::string buffer_;
  std::size_t scanned_ = 0;
  std::size_t received_ = 0;
  bool eof_ = false;
  std::string error_;
};

}  // namespace

HeadReadResult read_request_head(int fd, const RequestLimits& limits) {
  HeadReadResult result;
  LineReader reader(fd, limits.max_line_bytes, Clock::now() + limits.read_timeout);

  auto fail_with = [&](LineReader::Status s, HeadOutcome too_long) {
    switch (s) {
      case LineReader::Status::too_long:
        result.outcome = too_long;
        break;
      case LineReader::Status::timed_out:
        result.outcome = reader.received_anything() ? HeadOutcome::timed_out : HeadOutcome::nothing;
        break;
      default:
        result.outcome = HeadOutcome::failed;
        result.error = reader.error();
        break;
    }
    return result;
  };

  std::string line;
  auto status = reader.next(line);
  if (status != LineReader::Status::line && status != LineReader::Status::end_of_stream)
    return fail_with(status, HeadOutcome::line_too_long);
  if (!is_valid_utf8(line)) {
    result.outcome = HeadOutcome::failed;
    result.error = "request line is not valid UTF-8";
    return result;
  }
  std::string_view request_line = trim_ascii_space(line);
  auto first_blank = request_line.find(' ');
  if (first_blank == std::string_view::npos) return result;  // nothing to answer
  result.head.method = std::string(request_line.substr(0, first_blank));
  auto rest = request_line.substr(first_blank + 1);
  result.head.path = std::string(rest.substr(0, rest.find(' ')));

  bool at_end = status == LineReader::Status::end_of_stream;
  for (std::size_t count = 0; !at_end; ++count) {
    status = reader.next(line);
    if (status != LineReader::Status::line && status != LineReader::Status::end_of_stream)
      return fail_with(status, HeadOutcome::headers_too_large);
    at_end = status == LineReader::Status::end_of_stream;
    if (!is_valid_utf8(line)) {
      result.outcome = HeadOutcome::failed;
      result.error = "header line is not valid UTF-8";
      return result;
    }
    std::string_view header = trim_ascii_space(line);
    if (header.empty()) break;
    if (count == limits.max_header_lines) {
      result.outcome = HeadOutcome::headers_too_large;
      return result;
    }
    auto colon = header.find(':');
    if (colon == std::string_view::npos) continue;
    auto name = header.substr(0, colon);
    auto value = std::string(trim_ascii_space(header.substr(colon + 1)));
    if (equals_ignoring_ascii_case(name, "range"))
      result.head.range = std::move(value);
    else if (equals_ignoring_ascii_case(name, "host"))
      result.head.hosts.push_back(std::move(value));
  }
  result.outcome = HeadOutcome::complete;
  return result;
}

}  // namespace pacewise
