#include "fof_parser/session_json.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/parallel_ranges.h"
#include "common/unfilled_string.h"
#include "fof_parser/column_memory.h"
#include "fof_parser/fresh_pages.h"
#include "fof_parser/library_platform.h"

namespace pacewise::fof {

namespace {

// Lays the number out at `o` and answers its end: shortest round-trip digits, plain between
// the decimal exponents -5 and 15 (with ".0" on whole numbers), else "d.ddde±X".
char* write_number(char* o, double value) {
  if (!std::isfinite(value)) {
    std::memcpy(o, "null", 4);
    return o + 4;
  }
  char sci[32];  // "-d.ddddde-XXX"
  const char* const end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-') {
    *o++ = '-';
    ++p;
  }
  // The digits: one before the point, the rest (maybe none) after it.
  const char first = *p++;
  const char* rest = p;
  std::size_t rest_count = 0;
  if (*p == '.') {
    rest = ++p;
    while (*p != 'e') ++p;
    rest_count = static_cast<std::size_t>(p - rest);
  }
  ++p;  // 'e'; a sign always follows
  const bool negative_exponent = *p++ == '-';
  int exponent = 0;
  for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  if (negative_exponent) exponent = -exponent;

  if (exponent < -5 || exponent > 15) {
    *o++ = first;
    if (rest_count > 0) {
      *o++ = '.';
      std::memcpy(o, rest, rest_count);
      o += rest_count;
    }
    *o++ = 'e';
    return std::to_chars(o, o + 8, exponent).ptr;
  }
  if (exponent < 0) {  // "0.000ddd"
    std::memcpy(o, "0.00000", static_cast<std::size_t>(1 - exponent));
    o += 1 - exponent;
    *o++ = first;
    std::memcpy(o, rest, rest_count);
    return o + rest_count;
  }
  const std::size_t integer_rest =
      static_cast<std::size_t>(exponent);  // digits after the first before the point
  *o++ = first;
  if (integer_rest >= rest_count) {
    std::memcpy(o, rest, rest_count);
    o += rest_count;
    std::memset(o, '0', integer_rest - rest_count);
    o += integer_rest - rest_count;
    std::memcpy(o, ".0", 2);
    return o + 2;
  }
  std::memcpy(o, rest, integer_rest);
  o += integer_rest;
  *o++ = '.';
  std::memcpy(o, rest + integer_rest, rest_count - integer_rest);
  return o + (rest_count - integer_rest);
}

// ',"name":' of every key but the timestamp, indexed by the key.
struct KeyPrefixes {
  std::array<std::array<char, 20>, kChannelKeyCount> text{};
  std::array<std::size_t, kChannelKeyCount> size{};
  constexpr KeyPrefixes() {
    for (std::size_t k = 0; k < kChannelKeyCount; ++k) {
      const std::string_view name = kChannelKeyNames[k];
      std::size_t n = 0;
      text[k][n++] = ',';
      text[k][n++] = '"';
      for (char c : name) text[k][n++] = c;
      text[k][n++] = '"';
      text[k][n++] = ':';
      size[k] = n;
    }
  }
};
constexpr KeyPrefixes kKeyPrefixes;

// One point of the data array, laid out where point_text_bound bytes and 20 more are free (a
// key's prefix is copied whole): its length.
std::size_t lay_out_point(char* text, const SamplePoint& point, bool first) {
  char* o = text;
  if (!first) *o++ = ',';
  std::memcpy(o, "{\"timestamp\":", 13);
  o = write_number(o + 13, point.timestamp);
  for (std::size_t k = key_index(ChannelKey::latitude); k < kChannelKeyCount; ++k) {
    const auto channel = static_cast<ChannelKey>(k);
    if (!point.has(channel)) continue;
    std::memcpy(o, kKeyPrefixes.text[k].data(), 20);  // the unused tail is overwritten next
    o = write_number(o + kKeyPrefixes.size[k], point.value(channel));
  }
  *o++ = '}';
  return static_cast<std::size_t>(o - text);
}

}  // namespace

char* write_json_number(char* at, double value) {
  return write_number(at, value);
}

// At most how many bytes write_number lays the value out in, by its magnitude alone: the plain
// forms hold at most 17 digits, a point and, below 1, the point's leading zeros. A magnitude
// near a power of ten may round up to the next one, which only shortens the text.
std::size_t json_number_bound(double value) {
  const double a = std::fabs(value);
  const std::size_t sign = std::signbit(value) ? 1 : 0;
  if (a >= 1.0 && a < 1e15) return sign + 18;
  if (a >= 0.1 && a < 1.0) return sign + 19;
  if (a >= 0.01 && a < 0.1) return sign + 20;
  if (a >= 0.001 && a < 0.01) return sign + 21;
  if (a >= 0.0001 && a < 0.001) return sign + 22;
  if (a == 0.0) return sign + 3;
  return kLongestJsonNumber;  // the exponent forms, null, and the plain forms at the edges
}

std::size_t points_text_bound(const SamplePoints& points, std::size_t begin, std::size_t end) {
  std::size_t bytes = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const SamplePoint& point = points[i];
    bytes += (i == 0 ? 0 : 1) + 13 + json_number_bound(point.timestamp) + 1;
    for (std::size_t k = key_index(ChannelKey::latitude); k < kChannelKeyCount; ++k) {
      const auto key = static_cast<ChannelKey>(k);
      if (point.has(key)) bytes += kKeyPrefixes.size[k] + json_number_bound(point.value(key));
    }
  }
  return bytes;
}

void append_json_number(std::string& out, double value) {
  char text[kLongestJsonNumber];
  out.append(text, static_cast<std::size_t>(write_number(text, value) - text));
}

void append_json_string(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes that need no escape
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(utf8.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(utf8.data() + run, utf8.size() - run);
  out += '"';
}

namespace {

// Room after the items for what closes the text, so that closing it moves nothing.
constexpr std::size_t kClosingRoom = 64;
// Items a worker lays out at a time: their text stays in the cache until it is copied.
constexpr std::size_t kItemsPerRange = 256;
// A tail of the sized text worth giving back once the text is cut to its length.
constexpr std::size_t kTailWorthReleasing = std::size_t{2} << 20;

// Ranges a worker may hold laid out before their places are known, before it waits for them.
constexpr std::size_t kHeldRangesPerWorker = 16;

// Where the items of range r end.
std::size_t range_end(std::size_t r, std::size_t count) {
  return std::min(count, (r + 1) * kItemsPerRange);
}

// Lays the items out range by range on `threads` workers, each range in scratch first, then
// copied into its place in `text` from `start` on: answers where the last range ends.
//
// Each number is laid out once. Workers take the ranges in order and lay each out in scratch.
// A range's place is known once the lengths of all before it are: whichever worker gives a
// length carries the known places as far as the lengths go, so no range waits for the worker
// of the one before it to wake. A worker copies its ranges into place as their places become
// known, laying out later ones meanwhile.
std::size_t lay_out_in_place(char* const text, const std::size_t start, const std::size_t count,
                             const std::size_t threads, const std::vector<std::size_t>& bounds,
                             const std::size_t widest, const LayOutItems& lay_out) {
  const std::size_t ranges = bounds.size();
  constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();
  constexpr std::size_t kStopped = std::numeric_limits<std::size_t>::max();
  std::vector<std::atomic<std::size_t>> lengths(ranges);
  for (auto& length : lengths) length.store(kUnknown, std::memory_order_relaxed);
  // ends[r]: where range r's text ends, once `known` has passed r.
  std::vector<std::atomic<std::size_t>> ends(ranges);
  std::atomic<std::size_t> known{0};
  std::atomic<std::size_t> next{0};
  const auto stop = [&known] {
    known.store(kStopped);
    known.notify_all();
  };
  const auto carry_known = [&] {
    bool moved = false;
    for (std::size_t k = known.load(std::memory_order_acquire); k < ranges;) {
      const std::size_t length = lengths[k].load(std::memory_order_acquire);
      if (length == kUnknown) break;
      // Workers that race here write the same end; one of them moves `known` on.
      ends[k].store((k == 0 ? start : ends[k - 1].load(std::memory_order_relaxed)) + length,
                    std::memory_order_relaxed);
      if (known.compare_exchange_weak(k, k + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
        ++k;
        moved = true;
      }
    }
    if (moved) known.notify_all();
  };
  // False once the work has stopped.
  const auto wait_known = [&known](std::size_t r) {
    for (std::size_t k; (k = known.load(std::memory_order_acquire)) <= r || k == kStopped;) {
      if (k == kStopped) return false;
      known.wait(k, std::memory_order_acquire);
    }
    return true;
  };

  // The scratch of every worker in one block of large pages: taken range by range from the
  // heap, each worker's grew its arena a few pages at a time, and every such growth waited for
  // the faults the other workers were taking.
  const std::size_t workers_used = std::min(threads, ranges);
  const std::size_t slot = (widest + kLayOutSlack + 63) / 64 * 64;
  constexpr std::size_t kSlotsPerWorker = kHeldRangesPerWorker + 1;
  std::vector<char, ColumnAllocator<char>> scratch(workers_used * kSlotsPerWorker * slot);

  parallel_ranges(threads, workers_used, [&](std::size_t, std::size_t, std::size_t worker) {
    struct Held {
      std::size_t range;
      std::size_t length;
      char* text;
    };
    std::vector<Held> held;  // in the order taken, so in the order their places become known
    std::vector<char*> spare;
    spare.reserve(kSlotsPerWorker);
    for (std::size_t s = kSlotsPerWorker; s-- > 0;)
      spare.push_back(scratch.data() + (worker * kSlotsPerWorker + s) * slot);
    // Copies the held ranges whose places are known, waiting for the first `must` of them.
    const auto copy_held = [&](std::size_t must) {
      std::size_t copied = 0;
      for (; copied < held.size(); ++copied) {
        const Held& h = held[copied];
        const std::size_t k = known.load(std::memory_order_acquire);
        if ((k <= h.range || k == kStopped) && (copied >= must || !wait_known(h.range))) break;
        const std::size_t at = h.range == 0 ? start : ends[h.range - 1].load(std::memory_order_relaxed);
        std::memcpy(text + at, h.text, h.length);
        spare.push_back(h.text);
      }
      held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(copied));
    };
    for (std::size_t r; (r = next.fetch_add(1)) < ranges;) {
      // A worker holds at most kHeldRangesPerWorker ranges here, so a slot is always free.
      char* const laid = spare.back();
      spare.pop_back();
      std::size_t length = 0;
      try {
        length = static_cast<std::size_t>(lay_out(laid, r * kItemsPerRange, range_end(r, count)) - laid);
      } catch (...) {
        // The ranges after this one would wait for its length for ever.
        stop();
        throw;
      }
      if (length > bounds[r]) {
        stop();
        throw std::logic_error("a range of the record outgrew its bound");
      }
      lengths[r].store(length, std::memory_order_release);
      carry_known();
      held.push_back({r, length, laid});
      copy_held(held.size() > kHeldRangesPerWorker ? 1 : 0);
      if (known.load() == kStopped) return;
    }
    copy_held(held.size());
  });
  return ends.back().load(std::memory_order_relaxed);
}

}  // namespace

void append_laid_out(std::string& out, std::size_t count, std::size_t workers, const BoundItems& bound,
                     const LayOutItems& lay_out) {
  const std::size_t ranges = (count + kItemsPerRange - 1) / kItemsPerRange;
  if (ranges == 0) return;
  std::vector<std::size_t> bounds(ranges);
  const std::size_t threads = workers != 0 ? workers : parallel_workers(count, kPointsPerWorker);
  parallel_items(ranges, threads,
                 [&](std::size_t r) { bounds[r] = bound(r * kItemsPerRange, range_end(r, count)); });
  std::size_t total = 0, widest = 0;
  for (std::size_t b : bounds) {
    total += b;
    widest = std::max(widest, b);
  }

  // The text is sized by the ranges' bounds, its pages backed on every core first; nothing
  // fills it before the ranges are copied in.
  const std::size_t start = out.size();
  out.reserve(start + total + kClosingRoom);
  back_fresh_pages(out.data() + start, total);
  std::size_t length = start;
  std::exception_ptr failure;
  resize_unfilled(out, start + total, [&](char* text) {
    // Nothing may leave the resize but the length kept: a failure keeps what was there before.
    try {
      length = lay_out_in_place(text, start, count, threads, bounds, widest, lay_out);
    } catch (...) {
      failure = std::current_exception();
    }
    return length;
  });
  if (failure) std::rethrow_exception(failure);
  // The bound's unused tail was touched when the text was sized: its pages go back, all but
  // the room for what closes the text.
  const std::size_t kept = length + kClosingRoom;
  if (start + total >= kept + kTailWorthReleasing)
    platform::release_pages(out.data() + kept, start + total - kept);
}

std::string session_to_json(ImportedSession&& session, std::size_t workers) {
  std::string out;
  auto key = [&out](const char* name) {
    out += '"';
    out += name;
    out += "\":";
  };

  out += '{';
  key("filename");
  append_json_string(out, session.filename);
  out += ',';
  key("sample_rate");
  append_json_number(out, session.sample_rate);
  out += ',';
  key("duration_seconds");
  append_json_number(out, session.duration_seconds);
  out += ',';
  key("start_time");
  append_json_string(out, session.start_time);
  out += ',';
  key("channels");
  out += '{';
  bool first = true;
  for (const auto& [canonical, source] : session.channels) {
    if (!first) out += ',';
    first = false;
    append_json_string(out, canonical);
    out += ':';
    append_json_string(out, source);
  }
  out += "},";
  key("device_info");
  out += '{';
  key("device");
  append_json_string(out, session.device_info.device);
  out += ',';
  key("format");
  append_json_string(out, session.device_info.format);
  out += ',';
  key("source_file");
  append_json_string(out, session.device_info.source_file);
  out += "},";
  key("g_force_source");
  append_json_string(out, session.g_force_source);
  out += ',';
  key("data");
  out += '[';

  const SamplePoints& points = session.data;
  append_laid_out(
      out, points.size(), workers,
      [&points](std::size_t begin, std::size_t end) { return points_text_bound(points, begin, end); },
      [&points](char* at, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) at += lay_out_point(at, points[i], i == 0);
        return at;
      });
  out += "]}";
  session.data = {};
  return out;
}

}  // namespace pacewise::fof
