#include "fof_parser/session_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace pacewise::fof {

namespace {

constexpr std::size_t kNumber = 25;  // "-1.2345678901234567e-308" and every plain form fit
constexpr std::size_t kLongestKey = [] {
  std::size_t longest = 0;
  for (std::string_view name : kChannelKeyNames) longest = name.size() > longest ? name.size() : longest;
  return longest;
}();

// Room for the whole text at once: growing a buffer of hundreds of megabytes step by step
// copies it over and over into fresh pages. Pages reserved but never written cost nothing.
std::size_t upper_bound_of_size(const ImportedSession& session) {
  auto text = [](const std::string& s) { return 2 + 6 * s.size(); };
  std::size_t size = 256 + text(session.filename) + text(session.start_time) + text(session.g_force_source) +
                     text(session.device_info.device) + text(session.device_info.format) +
                     text(session.device_info.source_file);
  for (const auto& [key, name] : session.channels) size += 2 + text(key) + text(name);
  for (const SamplePoint& point : session.data)
    size += 16 + kNumber + point.present_count() * (4 + kLongestKey + kNumber);
  return size;
}

// Writes the number at o and answers the end; at most kNumber bytes.
char* write_json_number(char* o, double value) {
  if (!std::isfinite(value)) {
    std::memcpy(o, "null", 4);
    return o + 4;
  }
  // Shortest round-trip digits in scientific form, "d.ddde±XX", laid out anew.
  char sci[32];
  const char* const end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-') {
    *o++ = '-';
    ++p;
  }
  char digits[24];
  int count = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[count++] = *p;
  ++p;  // 'e'; a sign always follows
  const bool negative_exponent = *p++ == '-';
  int exponent = 0;
  for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  if (negative_exponent) exponent = -exponent;

  if (exponent < -5 || exponent > 15) {
    *o++ = digits[0];
    if (count > 1) {
      *o++ = '.';
      std::memcpy(o, digits + 1, static_cast<std::size_t>(count - 1));
      o += count - 1;
    }
    *o++ = 'e';
    o = std::to_chars(o, o + 8, exponent).ptr;
  } else if (const int integer_digits = exponent + 1; integer_digits <= 0) {  // digits before the point
    *o++ = '0';
    *o++ = '.';
    std::memset(o, '0', static_cast<std::size_t>(-integer_digits));
    o += -integer_digits;
    std::memcpy(o, digits, static_cast<std::size_t>(count));
    o += count;
  } else if (integer_digits >= count) {
    std::memcpy(o, digits, static_cast<std::size_t>(count));
    o += count;
    std::memset(o, '0', static_cast<std::size_t>(integer_digits - count));
    o += integer_digits - count;
    *o++ = '.';
    *o++ = '0';
  } else {
    std::memcpy(o, digits, static_cast<std::size_t>(integer_digits));
    o += integer_digits;
    *o++ = '.';
    std::memcpy(o, digits + integer_digits, static_cast<std::size_t>(count - integer_digits));
    o += count - integer_digits;
  }
  return o;
}

// Points [begin, end) of data, each with its separator.
void append_point_range(std::string& out, const std::vector<SamplePoint>& data, std::size_t begin,
                        std::size_t end) {
  // Each point is laid out in a buffer of its own and appended at once.
  char text[2 + 13 + kNumber + (kChannelKeyCount - 1) * (4 + kLongestKey + kNumber) + 1];
  constexpr std::string_view kTimestamp = "{\"timestamp\":";
  for (std::size_t i = begin; i < end; ++i) {
    const SamplePoint& point = data[i];
    char* o = text;
    if (i) *o++ = ',';
    std::memcpy(o, kTimestamp.data(), kTimestamp.size());
    o = write_json_number(o + kTimestamp.size(), point.timestamp);
    for (std::size_t k = key_index(ChannelKey::latitude); k < kChannelKeyCount; ++k) {
      const auto channel = static_cast<ChannelKey>(k);
      if (!point.has(channel)) continue;
      const std::string_view name = key_name(channel);
      *o++ = ',';
      *o++ = '"';
      std::memcpy(o, name.data(), name.size());
      o += name.size();
      *o++ = '"';
      *o++ = ':';
      o = write_json_number(o, point.value(channel));
    }
    *o++ = '}';
    out.append(text, static_cast<std::size_t>(o - text));
  }
}

// A long record's points are laid out by a few threads at once, block by block, and appended
// in order; only one round of blocks is held besides the record itself.
void append_points(std::string& out, const std::vector<SamplePoint>& data) {
  constexpr std::size_t kBlock = 8192;  // points: a few megabytes of text
  const std::size_t n = data.size();
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  if (n <= kBlock || workers == 1) {
    append_point_range(out, data, 0, n);
    return;
  }
  std::vector<std::string> blocks(workers);
  for (std::size_t round = 0; round < n; round += kBlock * workers) {
    auto block_end = [&](std::size_t begin) { return std::min(begin + kBlock, n); };
    {
      std::vector<std::jthread> threads;
      for (unsigned w = 1; w < workers; ++w) {
        const std::size_t begin = round + w * kBlock;
        blocks[w].clear();
        if (begin >= n) continue;
        auto lay_out = [&out = blocks[w], &data, begin, end = block_end(begin)] {
          append_point_range(out, data, begin, end);
        };
        try {
          threads.emplace_back(lay_out);
        } catch (const std::system_error&) {
          lay_out();  // no thread to be had: this block waits its turn
        }
      }
      append_point_range(out, data, round, block_end(round));
    }  // the threads are joined here
    for (unsigned w = 1; w < workers; ++w) out += blocks[w];
  }
}

}  // namespace

void append_json_number(std::string& out, double value) {
  char text[kNumber];
  out.append(text, static_cast<std::size_t>(write_json_number(text, value) - text));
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

std::string session_to_json(ImportedSession&& session) {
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
  append_points(out, session.data);
  out += "]}";
  session.data = {};
  return out;
}

}  // namespace pacewise::fof
