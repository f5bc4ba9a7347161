/*
 * Checks the JSON text written for an imported session, from single numbers and strings up to
 * whole records. Numbers are compared with a fixed table, with Python's repr and with the length
 * bound promised for them; records are parsed back and compared by field, order and value. The
 * remaining tests drive the parallel layout, in which workers write ranges of items that must end
 * up in order and give the same text on any number of threads, and where an error in one range has
 * to reach the caller.
 */
#include "fof_parser/session_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace pacewise::fof {
namespace {

using K = ChannelKey;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string number_text(double value) {
  std::string out;
  append_json_number(out, value);
  return out;
}

TEST(SessionJson, NumberForms) {
  // Magnitudes from 1e-5 up to but not including 1e16 are written plainly, and always with a
  // fraction, as in 10.0; other nonzero ones use an exponent with no plus sign or padding. Zero
  // keeps its sign, and NaN and the infinities become null.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {10.0, "10.0"},
      {0.1, "0.1"},
      {1234.5, "1234.5"},
      {-3.25, "-3.25"},
      {0.00001, "0.00001"},
      {0.000012345, "0.000012345"},
      {0.000001, "1e-6"},
      {1e-7, "1e-7"},
      {-2.5e-8, "-2.5e-8"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {5e-324, "5e-324"},
      {100.0, "100.0"},
      {123456789.0, "123456789.0"},
      {kNaN, "null"},
      {kInf, "null"},
      {-kInf, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.text;
}

// The significant digits and decimal exponent of a number text, e.g. "0.00120" -> ("12", -3).
std::pair<std::string, int> digits_and_exponent(const std::string& text) {
  std::string mantissa = text;
  int exponent = 0;
  if (auto e = text.find_first_of("eE"); e != std::string::npos) {
    mantissa = text.substr(0, e);
    exponent = std::stoi(text.substr(e + 1));
  }
  // The sign is dropped, so a comparison of the result alone would not notice a wrong one; the
  // test's strtod check does.
  if (!mantissa.empty() && mantissa[0] == '-') mantissa.erase(0, 1);
  std::string digits;
  // Without a dot the point stands after the last digit, so 100 starts with point 3 and ends as
  // ("1", 2).
  int point = static_cast<int>(mantissa.size());
  for (std::size_t i = 0; i < mantissa.size(); ++i) {
    if (mantissa[i] == '.')
      point = static_cast<int>(i);
    else
      digits += mantissa[i];
  }
  // For 0.00120 the digits are 000120 and the point is 1; three leading zeros move it to -2, the
  // last zero is cut, and -2 - 1 gives the exponent -3.
  std::size_t lead = digits.find_first_not_of('0');
  // A number of zeros alone has no leading digit to count from, so it gets one fixed form, whether
  // written 0.0 or 0.
  if (lead == std::string::npos) return {"0", 0};
  point -= static_cast<int>(lead);
  digits.erase(0, lead);
  digits.erase(digits.find_last_not_of('0') + 1);
  return {digits, exponent + point - 1};
}

// Python's repr of each double is its shortest round-trip form; ours must carry the same
// digits and exponent, laid out by the record's own rules.
TEST(SessionJson, NumbersCarryTheDigitsOfPythonsRepr) {
  std::vector<double> values = {0.1,
                                0.2 + 0.1,
                                1.0 / 3.0,
                                2.0 / 3.0,
                                1e-5,
                                1e-6,
                                9.999999e-6,
                                1e15,
                                1e16,
                                123456.789,
                                5e-324,
                                2.2250738585072014e-308,
                                1.7976931348623157e308,
                                -47.123456789012,
                                8.5,
                                299792458.0,
                                4.35,
                                0.3};
  std::mt19937_64 random(20240501);
  for (int i = 0; i < 400; ++i) {
    std::uint64_t bits = random();
    double value = std::bit_cast<double>(bits);
    // Python prints nan and inf where the record has null, so those patterns are left out.
    if (std::isfinite(value)) values.push_back(value);
    // The shift leaves 53 bits, which a double holds exactly; dividing by 2^0 to 2^59 spreads the
    // values over ordinary magnitudes that random bit patterns rarely hit.
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 60)));
  }

  std::ostringstream script;
  script << "python3 -c 'import struct,sys\nfor h in sys.argv[1:]: print(repr(struct.unpack(\"<d\", "
            "bytes.fromhex(h))[0]))'";
  for (double value : values) {
    // Bytes go out lowest first to match the little-endian format that unpacks them: 1.0 becomes
    // 000000000000f03f. Passing bits instead of decimal text keeps the input exact.
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    char hex[17];
    for (int b = 0; b < 8; ++b)
      std::snprintf(hex + 2 * b, 3, "%02x", static_cast<unsigned>((bits >> (8 * b)) & 0xff));
    script << ' ' << hex;
  }
  FILE* python = popen(script.str().c_str(), "r");
  ASSERT_NE(python, nullptr);
  std::vector<std::string> reprs;
  char line[128];
  while (std::fgets(line, sizeof line, python)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    reprs.push_back(text);
  }
  // pclose waits for the process and gives its exit status, so a missing interpreter is reported
  // before the line count is looked at.
  ASSERT_EQ(pclose(python), 0) << "python3 is needed for this test";
  // One line per value is needed before the loop, which indexes reprs by the position in values.
  ASSERT_EQ(reprs.size(), values.size());

  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string ours = number_text(values[i]);
    SCOPED_TRACE(reprs[i] + " vs " + ours);
    EXPECT_EQ(digits_and_exponent(ours), digits_and_exponent(reprs[i]));
    EXPECT_EQ(std::strtod(ours.c_str(), nullptr), values[i]);
    const double magnitude = std::fabs(values[i]);
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e16);
    EXPECT_EQ(ours.find('e') == std::string::npos, plain);
    if (plain) {
      EXPECT_NE(ours.find('.'), std::string::npos);
    }
    // Python writes 1e+16 and 1e-07, so the layout of the exponent is checked here separately from
    // the digits.
    EXPECT_EQ(ours.find('+'), std::string::npos);
    EXPECT_EQ(ours.find("e-0"), std::string::npos);
  }
}

TEST(SessionJson, StringEscapes) {
  std::string out;
  append_json_string(out, "a\"b\\c/d\b\t\n\f\r\x01\x1f\x7f \u00e9\u2192");
  EXPECT_EQ(out, "\"a\\\"b\\\\c/d\\b\\t\\n\\f\\r\\u0001\\u001f\x7f \u00e9\u2192\"");
}

// The filename has quotes to escape; the first point is filled out of key order and holds a NaN
// and an infinity, and the second has a timestamp alone.
ImportedSession sample_session() {
  ImportedSession session;
  session.filename = "Run \"3\".xrk";
  session.sample_rate = 100.0;
  session.duration_seconds = 12.3;
  session.start_time = "00:00:00";
  session.channels = {{"speed", "GPS Speed"}, {"lateral_g", "Lat Acc"}, {"timestamp", "Time"}};
  session.device_info = {"VANTOR Data Logger", "XRK (binary, parsed via Kelvane)", session.filename};
  session.g_force_source = "sensor";
  SamplePoint first;
  first.timestamp = 0.0;
  first.set(K::air_temp, 21.5);
  first.set(K::latitude, 45.123456789);
  first.set(K::speed, kNaN);
  first.set(K::combined_g, kInf);
  SamplePoint second;
  second.timestamp = 0.01;
  session.data = {first, second};
  return session;
}

TEST(SessionJson, RecordReadsBackWithItsFieldOrder) {
  const std::string text = session_to_json(sample_session());
  // The search starts at the data key because the names and device strings before it contain
  // spaces of their own.
  EXPECT_EQ(text.find(' ', text.find("\"data\"")), std::string::npos);  // compact
  // The ordered variant keeps members as they stand in the text; the plain json type sorts its
  // keys and would hide a wrong order.
  const auto record = nlohmann::ordered_json::parse(text);

  std::vector<std::string> keys;
  for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"filename", "sample_rate", "duration_seconds", "start_time",
                                            "channels", "device_info", "g_force_source", "data"}));
  EXPECT_EQ(record["filename"], "Run \"3\".xrk");
  EXPECT_EQ(record["sample_rate"].get<double>(), 100.0);
  EXPECT_EQ(record["duration_seconds"].get<double>(), 12.3);
  // Member order of "channels" is the hash map's; compare as an unordered object.
  EXPECT_EQ(nlohmann::json::parse(record["channels"].dump()),
            nlohmann::json::parse(R"({"speed":"GPS Speed","lateral_g":"Lat Acc","timestamp":"Time"})"));
  std::vector<std::string> device_keys;
  for (auto it = record["device_info"].begin(); it != record["device_info"].end(); ++it)
    device_keys.push_back(it.key());
  EXPECT_EQ(device_keys, (std::vector<std::string>{"device", "format", "source_file"}));
  EXPECT_EQ(record["device_info"]["source_file"], "Run \"3\".xrk");

  const auto& point = record["data"][0];
  std::vector<std::string> point_keys;
  for (auto it = point.begin(); it != point.end(); ++it) point_keys.push_back(it.key());
  // Fixed key order whatever order the values were set in; NaN and infinity are null.
  EXPECT_EQ(point_keys,
            (std::vector<std::string>{"timestamp", "latitude", "speed", "combined_g", "air_temp"}));
  EXPECT_TRUE(point["speed"].is_null());
  EXPECT_TRUE(point["combined_g"].is_null());
  EXPECT_EQ(point["latitude"].get<double>(), 45.123456789);
  EXPECT_NE(text.find("{\"timestamp\":0.0,"), std::string::npos);
  EXPECT_NE(text.find("{\"timestamp\":0.01}"), std::string::npos);  // no present values
}

TEST(SessionJson, LongRecordKeepsEveryPointInOrder) {
  // Long enough to be laid out in many ranges, the last one short, and for the unused tail of
  // the text's bound to go back to the system before the record is closed.
  constexpr std::size_t kPoints = 100000 + 5;
  ImportedSession session = sample_session();
  session.data.assign(kPoints, SamplePoint{});
  for (std::size_t i = 0; i < kPoints; ++i) {
    session.data[i].timestamp = static_cast<double>(i) * 0.01;
    // Values on every second and every third point give neighbouring points different lengths, so
    // misplaced ranges would show.
    if (i % 2 == 0) session.data[i].set(K::rpm, static_cast<double>(i));
    if (i % 3 == 0) session.data[i].set(K::speed, -static_cast<double>(i) / 7.0);
  }
  const auto record = nlohmann::json::parse(session_to_json(std::move(session)));
  const auto& data = record["data"];
  ASSERT_EQ(data.size(), kPoints);
  for (std::size_t i = 0; i < kPoints; ++i) {
    const auto& point = data[i];
    ASSERT_EQ(point["timestamp"].get<double>(), static_cast<double>(i) * 0.01) << i;
    // One member for the timestamp plus one per divisor: point 6 has three, point 1 only its
    // timestamp.
    ASSERT_EQ(point.size(), 1 + (i % 2 == 0) + (i % 3 == 0)) << i;
    if (i % 2 == 0) {
      ASSERT_EQ(point["rpm"].get<double>(), static_cast<double>(i)) << i;
    }
    if (i % 3 == 0) {
      ASSERT_EQ(point["speed"].get<double>(), -static_cast<double>(i) / 7.0) << i;
    }
  }
}

TEST(SessionJson, TextIsTheSameOnAnyNumberOfThreads) {
  // Counts around the items laid out at a time, and more threads than points.
  for (const std::size_t points : {0, 1, 255, 256, 257, 513, 5000}) {
    ImportedSession session = sample_session();
    session.data.assign(points, SamplePoint{});
    for (std::size_t i = 0; i < points; ++i) {
      session.data[i].timestamp = static_cast<double>(i) * 0.01;
      if (i % 5 != 1) session.data[i].set(K::heading, 359.0 - static_cast<double>(i) / 3.0);
    }
    // The single-threaded text is the reference; every call gets its own copy, which leaves the
    // original whole for the next one.
    const std::string one_thread = session_to_json(ImportedSession(session), 1);
    EXPECT_EQ(nlohmann::json::parse(one_thread)["data"].size(), points);
    for (const std::size_t workers : {2, 3, 8, 64})
      EXPECT_EQ(session_to_json(ImportedSession(session), workers), one_thread) << points << " " << workers;
  }
}

TEST(SessionJson, ANumbersBoundHoldsItsText) {
  // Every magnitude class and its edges, floats as the stores keep them, and random bit patterns.
  std::vector<double> values = {0.0, -0.0, kInf, -kInf, kNaN, 5e-324, 1.7976931348623157e308};
  for (double edge : {1e-5, 1e-4, 1e-3, 1e-2, 0.1, 1.0, 1e15, 1e16}) {
    // Takes each edge with the nearest double on both sides: 9999999999999998 just below 1e16 is
    // written plainly, 1e16 itself with an exponent.
    for (double v : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 2 * edge)}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  std::mt19937_64 random(20261217);
  for (int i = 0; i < 200000; ++i) {
    values.push_back(std::bit_cast<double>(random()));
    // The shift clears the sign and top exponent bit and the mask sets the next six, giving values
    // from about 0.00003 to 2; as floats widened back to double they tend to need many digits.
    values.push_back(static_cast<float>(std::bit_cast<double>(random() >> 2 | (std::uint64_t{0x3F} << 56))));
    values.push_back(static_cast<double>(static_cast<float>(random() % 2000000) / 1000.0f - 1000.0f));
  }
  char text[kLongestJsonNumber];
  for (double v : values) {
    const auto length = static_cast<std::size_t>(write_json_number(text, v) - text);
    ASSERT_LE(length, json_number_bound(v)) << std::string(text, length);
  }
}

TEST(AppendLaidOut, RangesLaidOutAheadOfASlowOneLandInTheirPlaces) {
  // The first range is slow: the other workers lay out many ranges before any place is known
  // and must keep them, then wait, without losing or misplacing one.
  constexpr std::size_t kItems = 256 * 300 + 17;
  // Each text is a number of at most six digits and a comma, so 7 bytes per item bounds it; the
  // real lengths differ, so a range's place depends on what came before.
  const auto item_text = [](std::size_t i) { return std::to_string(i * 7919 % 100003) + ','; };
  std::string expected = "[";
  for (std::size_t i = 0; i < kItems; ++i) expected += item_text(i);
  std::string out = "[";
  append_laid_out(
      out, kItems, 4, [](std::size_t begin, std::size_t end) { return (end - begin) * 7; },
      [&](char* at, std::size_t begin, std::size_t end) {
        if (begin == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (std::size_t i = begin; i < end; ++i) {
          const std::string text = item_text(i);
          at = std::copy(text.begin(), text.end(), at);
        }
        return at;
      });
  EXPECT_EQ(out, expected);
}

TEST(AppendLaidOut, ARangeThatFailsStopsTheOthersAndItsErrorReachesTheCaller) {
  // A range's place waits for the lengths of all before it: a failure must not leave them waiting.
  constexpr std::size_t kItems = 256 * 40;
  // Ranges begin at multiples of 256, so these hit the first, the fourth and the last one; any
  // other start would never match begin.
  for (const std::size_t failing : {std::size_t{0}, std::size_t{256 * 3}, kItems - 256}) {
    std::string out = "[";
    EXPECT_THROW(append_laid_out(
                     out, kItems, 8, [](std::size_t begin, std::size_t end) { return (end - begin) * 2; },
                     [failing](char* at, std::size_t begin, std::size_t end) {
                       if (begin == failing) throw std::runtime_error("no memory");
                       for (std::size_t i = begin; i < end; ++i) *at++ = 'x';
                       return at;
                     }),
                 std::runtime_error)
        << failing;
    EXPECT_EQ(out, "[") << "the text before the items is kept, and nothing after it: " << failing;
  }
}

TEST(SessionJson, NonFiniteRecordNumbersAreNull) {
  ImportedSession session = sample_session();
  session.sample_rate = kNaN;
  session.duration_seconds = -kInf;
  session.data[0].timestamp = kInf;
  // The parser rejects bare NaN or Infinity, so reading the record at all already shows that none
  // was written.
  const auto record = nlohmann::json::parse(session_to_json(std::move(session)));
  EXPECT_TRUE(record["sample_rate"].is_null());
  EXPECT_TRUE(record["duration_seconds"].is_null());
  EXPECT_TRUE(record["data"][0]["timestamp"].is_null());
}

}  // namespace
}  // namespace pacewise::fof
