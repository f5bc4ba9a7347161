#pragma once
// The line-based script that the test parser reads: one line per item, tab-separated fields.
// Header-only, so that tests that load the library as a shared library can write scripts too.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Writes the script, one line per call; fields are tab-separated.
class TestScript {
 public:
  // A channel of float (or double) samples; samples() calls that follow go to it.
  TestScript& Channel(const std::string& name, const std::string& units, uint64_t periodUs = 0,
                      bool isDouble = false);
  TestScript& Sample(uint64_t timeUs, double value);
  // Samples at start, start + step, ... with the given values.
  TestScript& Samples(uint64_t startUs, uint64_t stepUs, const std::vector<double>& values);
  TestScript& Lap(int session, int lap, uint64_t startUs, uint64_t endUs, uint64_t lapTimeUs,
                  uint64_t tagTimeUs);
  TestScript& Vehicle(const std::string& text);
  // A GPS source with the given quality figure; fix() calls that follow go to it.
  TestScript& Gps(const std::string& name, double quality);
  TestScript& Fix(uint32_t loggerMs, uint32_t iTowMs, int16_t week, int32_t x, int32_t y, int32_t z,
                  int32_t vx, int32_t vy, int32_t vz, uint8_t numSv);
  // One 56-byte fix handed to the parser's real "GPS" source with the caller's time.
  TestScript& NavSolFix(uint64_t callerUs, const uint8_t (&record)[56]);
  // The parse fails with this message.
  TestScript& Fail(const std::string& message);
  // The parse throws.
  TestScript& Throw();

  std::string Text() const { return text_; }
  void WriteTo(const std::string& path) const;

 private:
  // Appends one line: the fields separated by tabs.
  template <typename... Fields>
  TestScript& Line(const Fields&... fields) {
    std::ostringstream line;
    line.precision(17);
    const char* separator = "";
    ((line << separator << fields, separator = "\t"), ...);
    text_ += line.str() + "\n";
    return *this;
  }

  std::string text_;
};

inline TestScript& TestScript::Channel(const std::string& name, const std::string& units, uint64_t periodUs,
                                       bool isDouble) {
  return Line("channel", name, units, periodUs, isDouble ? "double" : "float");
}

inline TestScript& TestScript::Sample(uint64_t timeUs, double value) {
  return Line("sample", timeUs, value);
}

inline TestScript& TestScript::Samples(uint64_t startUs, uint64_t stepUs, const std::vector<double>& values) {
  for (size_t i = 0; i < values.size(); ++i) Sample(startUs + i * stepUs, values[i]);
  return *this;
}

inline TestScript& TestScript::Lap(int session, int lap, uint64_t startUs, uint64_t endUs, uint64_t lapTimeUs,
                                   uint64_t tagTimeUs) {
  return Line("lap", session, lap, startUs, endUs, lapTimeUs, tagTimeUs);
}

inline TestScript& TestScript::Vehicle(const std::string& text) {
  return Line("vehicle", text);
}

inline TestScript& TestScript::Gps(const std::string& name, double quality) {
  return Line("gps", name, quality);
}

inline TestScript& TestScript::Fix(uint32_t loggerMs, uint32_t iTowMs, int16_t week, int32_t x, int32_t y,
                                   int32_t z, int32_t vx, int32_t vy, int32_t vz, uint8_t numSv) {
  return Line("fix", loggerMs, iTowMs, week, x, y, z, vx, vy, vz, int(numSv));
}

inline TestScript& TestScript::NavSolFix(uint64_t callerUs, const uint8_t (&record)[56]) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (uint8_t byte : record) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return Line("navsol", callerUs, hex);
}

inline TestScript& TestScript::Fail(const std::string& message) {
  return Line("fail", message);
}

inline TestScript& TestScript::Throw() {
  return Line("throw");
}

inline void TestScript::WriteTo(const std::string& path) const {
  std::ofstream(path, std::ios::binary) << text_;
}
