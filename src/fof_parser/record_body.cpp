/*
 * Serves a record's JSON text as an upload body, respelling its numbers while it is read instead
 * of storing a second text. RecordReader walks the text and passes each number outside strings
 * through respell_json_number. RecordBody runs the same reader at construction to learn the size,
 * so the size and the bytes sent agree. PendingRecordBody wraps a RecordBody that arrives later:
 * its size() and open() block until finish() has been called.
 */
#include "fof_parser/record_body.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace pacewise::fof {

namespace {

// Enough for a double of 17 digits: a minus, "0.", five zeros and the digits make 25 characters.
constexpr std::size_t kLongestSpelling = 32;

bool starts_number(char c) {
  return c == '-' || (c >= '0' && c <= '9');
}
// Asked only after starts_number has matched, so the e in true or false is not taken for part of a
// number.
bool inside_number(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// Walks the record's text and hands out its bytes with the numbers respelt.
class RecordReader final : public BodyReader {
 public:
  explicit RecordReader(std::string_view json) : json_(json) {}

  // Keeps its place between calls, so a number, a string or an escape may be split over two of
  // them. Given room, it returns 0 only at the end of the text, which is how respelt_size knows
  // when to stop.
  std::size_t read(char* out, std::size_t capacity) override {
    std::size_t written = 0;
    while (written < capacity) {
      // A respelt number goes out first, as at_ already stands behind it. With 3 bytes free, 1e+21
      // leaves as 1e+ and the 21 follows in the next call.
      if (pending_at_ < pending_size_) {
        const std::size_t n = std::min(capacity - written, pending_size_ - pending_at_);
        std::memcpy(out + written, pending_ + pending_at_, n);
        pending_at_ += n;
        written += n;
        continue;
      }
      if (at_ >= json_.size()) break;
      if (in_string_) {
        written += copy_string_part(out + written, capacity - written);
        continue;
      }
      const char c = json_[at_];
      if (starts_number(c)) {
        std::size_t end = at_ + 1;
        while (end < json_.size() && inside_number(json_[end])) ++end;
        pending_size_ = respell_json_number(json_.substr(at_, end - at_), pending_);
        pending_at_ = 0;
        at_ = end;
        continue;
      }
      // Structure and literals: up to the next string or number.
      std::size_t end = at_;
      while (end < json_.size() && end - at_ < capacity - written && json_[end] != '"' &&
             !starts_number(json_[end]))
        ++end;
      // The opening quote goes out with the structure before it if there is room. If not, it
      // starts the next call, and in_string_ must stay false until the quote is copied.
      if (end < json_.size() && json_[end] == '"' && end - at_ < capacity - written) {
        ++end;
        in_string_ = true;
      }
      std::memcpy(out + written, json_.data() + at_, end - at_);
      written += end - at_;
      at_ = end;
    }
    return written;
  }

 private:
  // Inside a string: bytes up to and with its closing quote; an escaped quote does not close it.
  std::size_t copy_string_part(char* out, std::size_t room) {
    std::size_t end = at_;
    while (end < json_.size() && end - at_ < room) {
      const char c = json_[end++];
      // Kept as a member because a backslash can be the last byte that fits; the next call must
      // still know that the character after it is escaped.
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        in_string_ = false;
        break;
      }
    }
    const std::size_t n = end - at_;
    std::memcpy(out, json_.data() + at_, n);
    at_ = end;
    return n;
  }

  // Not owned: the text must outlive the reader.
  std::string_view json_;
  std::size_t at_ = 0;
  bool in_string_ = false;
  bool escaped_ = false;
  char pending_[kLongestSpelling] = {};
  std::size_t pending_size_ = 0;
  std::size_t pending_at_ = 0;
};

}  // namespace

std::size_t respell_json_number(std::string_view number, char* out) {
  char* const start = out;
  std::size_t i = 0;
  const bool negative = i < number.size() && number[i] == '-';
  if (negative) ++i;
  // The significant digits, and where the point stands among them (value = 0.digits × 10^point).
  char digits[kLongestSpelling];
  std::size_t count = 0;
  long point = 0;
  bool after_point = false;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    const char c = number[i];
    if (c == '.') {
      after_point = true;
      continue;
    }
    // Leading zeros are not kept as digits, but those after the point move it: 0.05 gives digit 5
    // and point -1.
    if (count == 0 && c == '0') {  // a leading zero
      if (after_point) --point;
      continue;
    }
    if (count < sizeof digits) digits[count++] = c;
    if (!after_point) ++point;
  }
  if (i < number.size()) {  // the exponent
    ++i;
    bool negative_exponent = false;
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) negative_exponent = number[i++] == '-';
    long exponent = 0;
    // Takes no more digits once 100000 is reached, far beyond any double, so a long exponent
    // cannot overflow.
    for (; i < number.size() && exponent < 100000; ++i) exponent = exponent * 10 + (number[i] - '0');
    point += negative_exponent ? -exponent : exponent;
  }
  while (count > 0 && digits[count - 1] == '0') --count;
  if (count == 0) {  // zero, also negative zero
    *out++ = '0';
    return 1;
  }
  if (negative) *out++ = '-';
  const long k = static_cast<long>(count);
  // The limits 21 and -6 are those of JavaScript's number to text conversion: 1e20 has point 21
  // and is written out, 1e21 has point 22 and gets an exponent.
  if (k <= point && point <= 21) {
    out = std::copy(digits, digits + count, out);
    out = std::fill_n(out, point - k, '0');
  } else if (0 < point && point <= 21) {
    out = std::copy(digits, digits + point, out);
    *out++ = '.';
    out = std::copy(digits + point, digits + count, out);
  } else if (-6 < point && point <= 0) {
    *out++ = '0';
    *out++ = '.';
    // 1e-6 has point -5: five zeros, then the 1. 1e-7 has point -6 and falls to the exponent form.
    out = std::fill_n(out, -point, '0');
    out = std::copy(digits, digits + count, out);
  } else {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      out = std::copy(digits + 1, digits + count, out);
    }
    const long exponent = point - 1;
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const std::string text = std::to_string(exponent < 0 ? -exponent : exponent);
    out = std::copy(text.begin(), text.end(), out);
  }
  return static_cast<std::size_t>(out - start);
}

namespace {

std::uint64_t respelt_size(std::string_view json) {
  RecordReader reader(json);
  char buffer[64 * 1024];
  std::uint64_t size = 0;
  for (std::size_t n; (n = reader.read(buffer, sizeof buffer)) > 0;) size += n;
  return size;
}

}  // namespace

// The size is needed before the first byte goes out (the Content-Length). The points hold no
// strings, so past the last "data":[ the text can be cut at any comma and its pieces counted
// on every core.
RecordBody::RecordBody(std::string record_json) : json_(std::move(record_json)) {
  const std::string_view all(json_);
  const std::size_t data = all.rfind("\"data\":[");
  constexpr std::size_t kPiece = 8 * 1024 * 1024;
  // With less than 16 MiB from the data on, one thread counts the whole text.
  if (data == std::string_view::npos || all.size() - data < 2 * kPiece) {
    size_ = respelt_size(all);
    return;
  }
  // The part before the data stays whole, since its strings may hold commas and a piece must begin
  // outside a string.
  std::vector<std::string_view> pieces{all.substr(0, data)};
  for (std::size_t at = data; at < all.size();) {
    std::size_t end = std::min(all.size(), at + kPiece);
    // A comma never lies inside a number, so no number is cut; the comma itself opens the next
    // piece.
    if (end < all.size()) end = all.find(',', end);
    if (end == std::string_view::npos) end = all.size();
    pieces.push_back(all.substr(at, end - at));
    at = end;
  }
  std::vector<std::uint64_t> sizes(pieces.size());
  std::atomic<std::size_t> next{0};
  auto count = [&] {
    // The counter hands out each index once and each piece has its own slot, so no lock is needed.
    for (std::size_t i; (i = next++) < pieces.size();) sizes[i] = respelt_size(pieces[i]);
  };
  std::vector<std::thread> helpers;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // Starts at 1 because this thread counts as well.
  for (unsigned i = 1; i < std::min<std::size_t>(cores, pieces.size()); ++i) helpers.emplace_back(count);
  count();
  // The helpers use the local vectors and the counter by reference, so they must end before the
  // sum is taken and before these go away.
  for (auto& helper : helpers) helper.join();
  for (std::uint64_t n : sizes) size_ += n;
}

// Each call starts a new reader at the first byte. It reads json_ in place, so this body must
// outlive it.
std::unique_ptr<BodyReader> RecordBody::open() const {
  return std::make_unique<RecordReader>(json_);
}

namespace {

struct EmptyBody final : HeldBody {
  std::uint64_t size() const override { return 0; }
  const char* content_type() const override { return "application/json"; }
  std::unique_ptr<BodyReader> open() const override { return std::make_unique<RecordReader>(""); }
};

}  // namespace

// Meant to be called once: wait() hands out a plain pointer to what body_ owns after letting the
// lock go, and a second call could free that object under a reader.
void PendingRecordBody::finish(std::shared_ptr<const RecordBody> body) {
  {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    done_ = true;
  }
  finished_.notify_all();
}

const HeldBody* PendingRecordBody::wait() const {
  static const EmptyBody kEmpty;
  std::unique_lock lock(mutex_);
  // Waits on done_ and not on body_, which stays null after a failed writing; the check also
  // covers a finish() that came first.
  finished_.wait(lock, [this] { return done_; });
  return body_ ? static_cast<const HeldBody*>(body_.get()) : &kEmpty;
}

// Does not block; true also after a failed writing.
bool PendingRecordBody::ready() const {
  std::lock_guard lock(mutex_);
  return done_;
}

// Blocks until finish(), so the thread that is to call finish() must not ask for the size before
// that.
std::uint64_t PendingRecordBody::size() const {
  return wait()->size();
}

std::unique_ptr<BodyReader> PendingRecordBody::open() const {
  return wait()->open();
}

}  // namespace pacewise::fof
