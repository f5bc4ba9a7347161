/*
 * Builds complete ".drk" images in memory and compares the channels read back from them with
 * expected ones. Each record encoder returns a zero-filled block of fixed size with values set at
 * fixed offsets, and Version400 joins the blocks in file order before it stores the total length.
 * Write puts the image on disk for the library to open, and ExpectChannels checks what
 * DrkOpenFile::Channels returned. Counts and sizes in the header come from the same measures as
 * the raw samples, so both must be given the same list.
 */
#pragma once
// Small encoders of ".drk" files and their companions, written from the format alone for the
// hand-made file tests: they share nothing with the reader or with the repo's file builders.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parsers/drk/parser/tests/support/drk_open_fixture.h"

namespace hand_drk {

using Bytes = std::vector<uint8_t>;

// The copy works at odd offsets such as 83 and 121, where a cast pointer would be misaligned.
// Callers name T because it decides how many bytes are written; the buffer must already reach past
// offset + sizeof(T).
template <typename T>
void At(Bytes& b, size_t offset, T value) {
  std::memcpy(b.data() + offset, &value, sizeof value);
}

// Writes no terminator and relies on the zero fill behind the text. A measure name may have 19
// characters at most to keep a zero before the unit at offset 20.
inline void Text(Bytes& b, size_t offset, const std::string& text) {
  std::memcpy(b.data() + offset, text.data(), text.size());
}

inline uint32_t Sum(const Bytes& b) {
  uint32_t sum = 0;
  for (uint8_t v : b) sum += v;
  return sum;
}

// The two must be different objects, as a vector cannot insert a range of itself.
inline void Append(Bytes& to, const Bytes& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// A 32-byte group or record header carrying the sum of what follows it.
inline void Summed(Bytes& to, std::initializer_list<const Bytes*> parts, uint16_t version = 0) {
  Bytes head(32, 0);
  uint32_t sum = 0;
  // The sum runs over all parts but not over the header itself: parts {1, 2} and {3} store 6.
  for (const Bytes* p : parts) sum += Sum(*p);
  At<uint16_t>(head, 2, version);
  At<uint32_t>(head, 4, sum);
  Append(to, head);
  for (const Bytes* p : parts) Append(to, *p);
}

struct HandMeasure {
  std::string name, unit;
  int16_t sensorCode, rateCode;
  float scale, offset;
  std::vector<int16_t> raw;
  bool negate = false;
};

inline Bytes MeasureRecord(const HandMeasure& m) {
  Bytes r(668, 0);
  Text(r, 0, m.name);
  Text(r, 20, m.unit);
  At<int16_t>(r, 62, 0x400);  // no smoothing
  At<int16_t>(r, 64, m.sensorCode);
  At<int16_t>(r, 70, m.rateCode);
  // Must equal the number of samples RawBlock writes for this measure, since the raw block has no
  // separators.
  At<uint32_t>(r, 72, static_cast<uint32_t>(m.raw.size()));
  At<float>(r, 132, m.scale);
  At<float>(r, 136, m.offset);
  return r;
}

// The start fields hold nonsense, as the reader recomputes them.
inline Bytes LapRecord(uint32_t duration, int16_t number, uint32_t lapTime, uint16_t run) {
  Bytes r(134, 0);
  At<uint32_t>(r, 0, 777777);
  At<uint32_t>(r, 4, duration);
  At<int16_t>(r, 16, number);
  At<uint16_t>(r, 83, run);
  At<int16_t>(r, 112, 1);
  // A lap time of 0 makes the reader fall back to the duration.
  At<uint32_t>(r, 118, lapTime);
  return r;
}

inline Bytes Header(uint16_t version, const std::vector<HandMeasure>& measures, int16_t laps) {
  Bytes h(150, 0);
  At<uint16_t>(h, 0, 0x4452);
  At<uint16_t>(h, 2, version);
  // Read day first, so the month of 13 is out of range on purpose; DrkStartDateTime clamps it to
  // 12.
  Text(h, 44, "05-13-23 10:20:30");
  uint32_t samples = 0;
  for (const HandMeasure& m : measures) samples += static_cast<uint32_t>(m.raw.size());
  At<uint32_t>(h, 92, 4 * samples);
  At<int16_t>(h, 96, static_cast<int16_t>(measures.size()));
  At<int16_t>(h, 98, laps);
  At<int16_t>(h, 100, static_cast<int16_t>(measures.size()));
  At<int16_t>(h, 118, -1);
  // Two bytes per sample, which is exactly the length of RawBlock: 10 samples give 20.
  At<uint32_t>(h, 121, 2 * samples);
  return h;
}

inline Bytes TextBlock() {
  Bytes t(360, 0);
  Text(t, 0, "Kart 125");
  Text(t, 40, "Lonato");
  Text(t, 80, "Ann Example");
  return t;
}

// All samples of one measure come before those of the next, low byte first: 300 is stored as 2C 01
// and -2 as FE FF.
inline Bytes RawBlock(const std::vector<HandMeasure>& measures) {
  Bytes raw;
  for (const HandMeasure& m : measures) {
    for (int16_t v : m.raw) {
      raw.push_back(static_cast<uint8_t>(v & 0xFF));
      raw.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
  }
  return raw;
}

// A version-400 file: header, text block, measure records, laps, the raw samples; its stored
// length is its own.
inline Bytes Version400(const std::vector<HandMeasure>& measures, const std::vector<Bytes>& records,
                        uint16_t version = 400) {
  // The 2 has to match the two lap records appended below. The header counts measures, not
  // records, so callers pass one record for each measure.
  Bytes file = Header(version, measures, 2);
  Append(file, TextBlock());
  for (const Bytes& r : records) Append(file, r);
  Append(file, LapRecord(300, 1, 0, 1));
  Append(file, LapRecord(200, 2, 0, 1));
  Append(file, RawBlock(measures));
  // Set last, when the size is final. One measure with 10 samples gives 150 + 360 + 668 + 268 + 20
  // = 1466 bytes.
  At<uint32_t>(file, 84, static_cast<uint32_t>(file.size()));
  return file;
}

inline Bytes Version400(const std::vector<HandMeasure>& measures) {
  std::vector<Bytes> records;
  for (const HandMeasure& m : measures) records.push_back(MeasureRecord(m));
  return Version400(measures, records);
}

inline void Write(const std::string& path, const Bytes& bytes) {
  // The temporary stream is closed at the end of the statement, so the file is complete when the
  // function returns.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces become the end-of-stream iterator; a file that cannot be opened gives an
  // empty vector.
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// A channel as the C interface should answer it: samples every `period` seconds from 0.
struct Expected {
  std::string name, units;
  double period;
  std::vector<double> values;
};

inline void ExpectChannels(const std::vector<drk_open_test::ChannelSamples>& channels,
                           const std::vector<Expected>& expected, float tolerance = 0) {
  // The sizes are asserted because the loops index both sides. A failed assertion leaves only this
  // function, and the calling test goes on.
  ASSERT_EQ(channels.size(), expected.size());
  for (size_t c = 0; c < expected.size(); ++c) {
    const Expected& e = expected[c];
    EXPECT_EQ(channels[c].name, e.name) << c;
    EXPECT_EQ(channels[c].units, e.units) << e.name;
    ASSERT_EQ(channels[c].values.size(), e.values.size()) << e.name;
    for (size_t k = 0; k < e.values.size(); ++k) {
      EXPECT_NEAR(channels[c].times[k], e.period * static_cast<double>(k), 1e-9) << e.name << " " << k;
      if (tolerance == 0) {
        EXPECT_FLOAT_EQ(static_cast<float>(channels[c].values[k]), static_cast<float>(e.values[k]))
            << e.name << " " << k;
      } else {
        // The tolerance is relative but never below its own value: 0.01 allows 2 at 200 and 0.01
        // at 0.5.
        EXPECT_NEAR(channels[c].values[k], e.values[k], tolerance * std::max(1.0, std::abs(e.values[k])))
            << e.name << " " << k;
      }
    }
  }
}

}  // namespace hand_drk
