#include "fof_parser/session_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/parallel_ranges.h"
#include "fof_parser/fresh_pages.h"

namespace pacewise::fof {

namespace {

// The longest number text: "-1.2345678901234567e-308" and every plain form fit.
constexpr std::size_t kLongestNumber = 25;

// Room for the whole text at once: growing a buffer of hundreds of megabytes step by step
// copies it over and over into fresh pages. Pages reserved but never written cost nothing.
std::size_t upper_bound_of_size(const ImportedSession& session) {
  auto text = [](const std::string& s) { return 2 + 6 * s.size(); };
  std::size_t size = 256 + text(session.filename) + text(session.start_time) + text(session.g_force_source) +
                     text(session.device_info.device) + text(session.device_info.format) +
                     text(session.device_info.source_file);
  for (const auto& [key, name] : session.channels) size += 2 + text(key) + text(name);
  for (const SamplePoint& point : session.data)
    size += 16 + kLongestNumber + point.present_count() * (4 + 14 + kLongestNumber);  // 14: the longest key
  return size;
}

}  // namespace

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

constexpr std::size_t kLongestPoint =
    2 + 13 + kLongestNumber + (kChannelKeyCount - 1) * (20 + kLongestNumber);

// One point of the data array, laid out in a stack buffer of kLongestPoint: its length.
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

void append_json_number(std::string& out, double value) {
  char text[kLongestNumber];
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

std::string session_to_json(ImportedSession&& session, std::size_t workers) {
  std::string out;
  out.reserve(upper_bound_of_size(session));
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

  // The points by row ranges on the cores, each laid out twice: once for its length, so that
  // every range knows where its text starts, then into its place in the one output.
  const std::vector<SamplePoint>& points = session.data;
  const std::size_t ranges = workers != 0 ? std::min(workers, std::max<std::size_t>(points.size(), 1))
                                          : parallel_workers(points.size(), 16384);
  std::vector<std::size_t> offsets(ranges + 1, 0);
  parallel_ranges(points.size(), ranges, [&](std::size_t begin, std::size_t end, std::size_t r) {
    char text[kLongestPoint];
    std::size_t length = 0;
    for (std::size_t i = begin; i < end; ++i) length += lay_out_point(text, points[i], i == 0);
    offsets[r + 1] = length;
  });
  offsets[0] = out.size();
  for (std::size_t r = 0; r < ranges; ++r) offsets[r + 1] += offsets[r];
  // The pages backed on every core first: then resizing only writes over them.
  back_fresh_pages(out.data() + offsets[0], offsets[ranges] - offsets[0]);
  out.resize(offsets[ranges]);
  parallel_ranges(points.size(), ranges, [&](std::size_t begin, std::size_t end, std::size_t r) {
    char text[kLongestPoint];
    char* o = out.data() + offsets[r];
    for (std::size_t i = begin; i < end; ++i) {
      const std::size_t length = lay_out_point(text, points[i], i == 0);
      std::memcpy(o, text, length);
      o += length;
    }
  });
  out += "]}";
  session.data = {};
  return out;
}

}  // namespace pacewise::fof
