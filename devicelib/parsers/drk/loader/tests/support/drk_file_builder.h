/*
 * Test code fills a builder through chained setters that only store values, then calls Build,
 * which lays out the bytes for the builder's version. Build picks one of three layouts: plain
 * blocks below 500, measure and sensor record pairs up to 599, and summed groups from 600. Header
 * counts, sizes and duration are derived from the added measures and laps, so a built file agrees
 * with its content unless a test breaks a sum or patches the bytes. Measures keep the order they
 * were added in, and that order fixes both their records and the place of their samples. The free
 * functions at the end prepare common measures and files on top of the builder.
 */
#pragma once
// Builds ".drk" files for tests from the format: the 150-byte header and the fixed blocks of
// each version (in checked groups for 600 and 700), 668- and 356-byte measure and sensor
// records, 98-byte old records with float samples, laps with their extras, runs and extra
// records behind their summed record headers, and the raw samples.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "testing/devicelib/byte_append.h"

namespace drk_test {

using test_bytes::Put;
using test_bytes::PutAt;
using test_bytes::PutText;

// Gives the sample period in milliseconds for a new-style rate code, such as 2 for 100 ms (10 Hz)
// or 8 for 1 ms (1000 Hz). Codes outside 0 to 14, negative ones included, fall back to 32000.
inline uint16_t PeriodOf(int16_t rateCode) {
  static const uint16_t periods[15] = {1000, 500, 100, 50, 20, 10, 5, 2, 1, 200, 32000, 250, 125, 100, 32000};
  return rateCode >= 0 && rateCode < 15 ? periods[rateCode] : 32000;
}

// Adds the bytes from index from up to but not including to; the sum wraps at 32 bits.
inline uint32_t ByteSum(const Bytes& bytes, size_t from, size_t to) {
  uint32_t sum = 0;
  for (size_t i = from; i < to; ++i) sum += bytes[i];
  return sum;
}

// One measure as a test describes it, covering all versions: each record writer takes the fields
// its layout has and ignores the rest. The version decides whether raw or values supplies the
// samples, so filling the wrong one yields a measure with none.
struct Measure {
  std::string name = "Speed";
  std::string unit = "km/h";
  int16_t sensorCode = 0;
  int16_t kind = 0;
  int16_t rateCode = 2;  // 10 Hz; for old records: the old code (the new one is one more)
  int16_t filterFlags = 0;
  float scale = 1.0f;
  float offset = 0.0f;
  float parameters[5] = {};
  int32_t currentMath = 1;    // offset 656
  std::vector<int16_t> raw;   // stored samples (versions from 400)
  std::vector<float> values;  // old float samples (versions 100-320)
  bool math = false;          // no stored samples
  int16_t mathKind = 0;       // offset 662
  std::string formula;        // offset 140
  // Sample count written for a math measure from version 400 on; it raises the header's duration
  // and float size but adds no sample bytes.
  uint32_t mathSamples = 0;
  int8_t gpsMark = 0;  // offset 661: -3 marks a GPS measure
  // Sensor record.
  int32_t letterCode = 0;
  // The sensor record fields reach the file only from version 500, as earlier layouts have no such
  // record.
  int32_t letterCode2 = 0;
  uint8_t negate = 0;
  uint8_t bitList = 0;
};

// Nothing here is derived from the measures: a test must give a duration and sample count that
// suit the samples it adds.
struct Lap {
  uint32_t durationMs = 60000;
  int16_t number = 1;
  uint16_t run = 1;
  uint32_t trueLapTime = 0;
  uint32_t samples = 0;
  int16_t valid = 0;  // offset 112
};

// Build is const and leaves the builder unchanged, so one builder can produce the same file
// repeatedly, for instance to load it in two modes.
class DrkFileBuilder {
 public:
  explicit DrkFileBuilder(uint16_t version) : version_(version) {}

  DrkFileBuilder& Texts(const std::string& vehicle, const std::string& track, const std::string& racer) {
    vehicle_ = vehicle;
    track_ = track;
    racer_ = racer;
    return *this;
  }
  DrkFileBuilder& Championship(const std::string& text, int32_t sessionType) {
    championship_ = text;
    sessionType_ = sessionType;
    return *this;
  }
  DrkFileBuilder& Firmware(uint32_t word) {
    firmware_ = word;
    return *this;
  }
  DrkFileBuilder& Hardware(uint8_t major, uint8_t minor, uint8_t patch) {
    hardware_[0] = major;
    hardware_[1] = minor;
    hardware_[2] = patch;
    return *this;
  }
  DrkFileBuilder& Family(uint8_t code) {
    family_ = code;
    return *this;
  }
  DrkFileBuilder& ReferenceSpeed(int16_t index) {
    reference_ = index;
    return *this;
  }
  DrkFileBuilder& DeviceCode(uint32_t code) {
    deviceCode_ = code;
    return *this;
  }
  // The device key (identification block offset 16) and the drag device code (session block 12).
  DrkFileBuilder& DeviceKey(uint32_t key) {
    deviceKey_ = key;
    return *this;
  }
  DrkFileBuilder& DragDeviceCode(uint32_t code) {
    dragDeviceCode_ = code;
    return *this;
  }
  DrkFileBuilder& DateText(const std::string& text) {
    dateText_ = text;
    return *this;
  }
  DrkFileBuilder& Add(const Measure& m) {
    measures_.push_back(m);
    return *this;
  }
  DrkFileBuilder& Add(const Lap& lap) {
    laps_.push_back(lap);
    return *this;
  }
  // A run record carrying only its number.
  DrkFileBuilder& Run(int16_t number) {
    // runs_ and gearing_ grow together, so entry i of both describes the same run. Run records are
    // written only from version 600; the 500 layouts carry just their count in the session block.
    runs_.push_back(number);
    gearing_.emplace_back();
    return *this;
  }
  // The gear tooth counts (offsets 2 and 6) and wheel circumference in mm (10) of the last run.
  DrkFileBuilder& Gearing(uint32_t teethA, uint32_t teethB, float wheelMm) {
    // Needs an earlier Run call, because back() on an empty vector is undefined behaviour.
    gearing_.back() = {teethA, teethB, wheelMm};
    return *this;
  }
  DrkFileBuilder& Extra(uint8_t fill) {
    extras_.push_back(fill);
    return *this;
  }
  // Record headers (versions 600, 700) whose sum is off by one: 'm' measures, 'l' laps, 'r' runs.
  DrkFileBuilder& BreakRecordSum(char section, size_t index) {
    // The index is zero-based within its section and follows the order of the Add or Run calls.
    broken_.push_back({section, index});
    return *this;
  }
  DrkFileBuilder& BreakGroupSum(int group) {
    // Groups are numbered from 1 (header and session, texts and championship, device); 0 leaves
    // all three sums correct.
    brokenGroup_ = group;
    return *this;
  }
  DrkFileBuilder& Tail(const Bytes& bytes) {
    // Only the layouts from 500 to 599 write the tail.
    tail_ = bytes;
    return *this;
  }

  int16_t StoredCount() const {
    return static_cast<int16_t>(
        std::count_if(measures_.begin(), measures_.end(), [](const Measure& m) { return !m.math; }));
  }
  // The one place that decides how many samples a measure has; the header totals and the measure
  // records both use it, so they agree.
  uint32_t SampleCount(const Measure& m) const {
    if (version_ <= 320) return static_cast<uint32_t>(m.values.size());
    return m.math ? m.mathSamples : static_cast<uint32_t>(m.raw.size());
  }

  Bytes HeaderBytes(uint64_t fileLength) const {
    Bytes h(150, 0);
    PutAt<uint16_t>(h, 0, 0x4452);
    PutAt<uint16_t>(h, 2, version_);
    PutText(h, 44, dateText_, 40);
    PutAt<uint32_t>(h, 84, static_cast<uint32_t>(fileLength));
    uint64_t duration = 0;
    uint64_t samples = 0;
    uint64_t stored = 0;
    for (const Measure& m : measures_) {
      // Old codes are one less than new ones, so old code 1 becomes 2 and gives 100 ms; the record
      // itself keeps the old code.
      const int16_t code = version_ <= 320 ? static_cast<int16_t>(m.rateCode + 1) : m.rateCode;
      // The longest measure sets the duration: 10 samples at 10 Hz give 1000 ms, while 50 samples
      // at 100 Hz give only 500 ms. The 64-bit product keeps long series from wrapping before the
      // maximum is taken.
      duration = std::max<uint64_t>(duration, uint64_t{PeriodOf(code)} * SampleCount(m));
      samples += SampleCount(m);
      if (!m.math) stored += SampleCount(m);
    }
    PutAt<uint32_t>(h, 88, static_cast<uint32_t>(duration));
    // Four bytes for each sample, math measures included, as this is the size of the samples as
    // floats; the raw size at 121 counts stored samples only, at two bytes each.
    PutAt<uint32_t>(h, 92, static_cast<uint32_t>(4 * samples));
    PutAt<int16_t>(h, 96, static_cast<int16_t>(measures_.size()));
    PutAt<int16_t>(h, 98, static_cast<int16_t>(laps_.size()));
    PutAt<int16_t>(h, 100, StoredCount());
    PutAt<int16_t>(h, 102, static_cast<int16_t>(measures_.size() - static_cast<size_t>(StoredCount())));
    PutAt<int16_t>(h, 118, reference_);
    h[120] = family_;
    PutAt<uint32_t>(h, 121, version_ <= 320 ? 0u : static_cast<uint32_t>(2 * stored));
    // The minor number comes before the major one, and the patch number sits apart at 142.
    h[136] = hardware_[1];
    h[137] = hardware_[0];
    PutAt<uint32_t>(h, 138, firmware_);
    h[142] = hardware_[2];
    return h;
  }
  Bytes TextBlock() const {
    Bytes t(360, 0);
    PutText(t, 0, vehicle_, 39);
    PutText(t, 40, track_, 39);
    PutText(t, 80, racer_, 39);
    return t;
  }
  Bytes SessionBlock(uint32_t tailOffset) const {
    // With the 150-byte header this makes 1024 bytes, and the text and championship blocks make
    // another 1024. The page arithmetic in BuildPaired relies on that total of 2048.
    Bytes s(874, 0);
    PutAt<uint32_t>(s, 0, tailOffset);
    PutAt<uint32_t>(s, 12, dragDeviceCode_);
    PutAt<uint16_t>(s, 18, static_cast<uint16_t>(runs_.size()));
    PutAt<uint16_t>(s, 22, static_cast<uint16_t>(extras_.size()));
    return s;
  }
  Bytes ChampionshipBlock() const {
    Bytes c(664, 0);
    PutText(c, 0, championship_, 595);
    PutAt<int32_t>(c, 596, sessionType_);
    return c;
  }
  Bytes DeviceBlock() const {
    Bytes d(128, 0);
    PutAt<uint32_t>(d, 4, deviceCode_);
    PutAt<uint32_t>(d, 16, deviceKey_);
    return d;
  }
  Bytes MeasureRecord(const Measure& m) const {
    // 668 bytes here and 356 in the sensor record make a pair of 1024 bytes, which BuildPaired
    // counts as four units of 256.
    Bytes r(668, 0);
    PutText(r, 0, m.name, 20);
    PutText(r, 20, m.unit, 10);
    PutAt<int16_t>(r, 62, m.filterFlags);
    PutAt<int16_t>(r, 64, m.sensorCode);
    PutAt<int16_t>(r, 68, m.kind);
    PutAt<int16_t>(r, 70, m.rateCode);
    PutAt<uint32_t>(r, 72, SampleCount(m));
    for (int i = 0; i < 5; ++i) PutAt<float>(r, 92 + 4 * static_cast<size_t>(i), m.parameters[i]);
    PutAt<float>(r, 132, m.scale);
    PutAt<float>(r, 136, m.offset);
    PutAt<int32_t>(r, 656, m.currentMath);
    PutText(r, 140, m.formula, 256);
    // The signed mark is stored as its two's complement byte, so -3 becomes 0xFD.
    r[661] = static_cast<uint8_t>(m.gpsMark);
    PutAt<int16_t>(r, 662, m.mathKind);
    return r;
  }
  Bytes SensorRecord(const Measure& m) const {
    Bytes r(356, 0);
    PutAt<int32_t>(r, 100, m.letterCode);
    PutAt<int32_t>(r, 104, m.letterCode2);
    r[108] = m.negate;
    r[111] = m.bitList;
    return r;
  }
  Bytes OldMeasureRecord(const Measure& m) const {
    // The old record has no room for a sample count, scale or offset; the counts appear only in
    // the lap records, from Lap::samples.
    Bytes r(98, 0);
    PutText(r, 0, m.name, 20);
    PutText(r, 20, m.unit, 10);
    PutAt<int16_t>(r, 36, m.sensorCode);
    PutAt<int16_t>(r, 46, m.rateCode);
    for (int i = 0; i < 4; ++i) PutAt<float>(r, 58 + 4 * static_cast<size_t>(i), m.parameters[i]);
    PutAt<float>(r, 74, m.parameters[4]);
    return r;
  }
  Bytes LapRecord(const Lap& l) const {
    // From version 500 on, 122 zero bytes follow each lap record and bring it to 256 bytes.
    Bytes r(134, 0);
    PutAt<uint32_t>(r, 4, l.durationMs);
    PutAt<int16_t>(r, 16, l.number);
    PutAt<uint32_t>(r, 34, l.samples);
    PutAt<uint16_t>(r, 83, l.run);
    PutAt<int16_t>(r, 112, l.valid);
    PutAt<uint32_t>(r, 118, l.trueLapTime);
    return r;
  }

  Bytes Build() const {
    Bytes out;
    if (version_ >= 600) {
      BuildGrouped(out);
    } else if (version_ >= 500) {
      BuildPaired(out);
    } else {
      out = HeaderBytes(0);
      Append(out, TextBlock());
      for (const Measure& m : measures_)
        Append(out, version_ <= 320 ? OldMeasureRecord(m) : MeasureRecord(m));
      for (const Lap& l : laps_) Append(out, LapRecord(l));
      AppendSamples(out);
    }
    // The total size is known only once everything is appended, so it is patched in afterwards.
    // Grouped files can't do this: their header bytes are already part of a group sum, so
    // BuildGrouped works out the length first.
    if (version_ < 600) PutAt<uint32_t>(out, 84, static_cast<uint32_t>(out.size()));
    return out;
  }

  static void WriteBytes(const std::string& path, const Bytes& bytes) {
    // Binary mode keeps the bytes from newline translation, and the stream closes on return, so
    // the file can be opened for reading straight away.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  static void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

  bool Broken(char section, size_t index) const {
    return std::find(broken_.begin(), broken_.end(), std::pair<char, size_t>{section, index}) !=
           broken_.end();
  }
  // A 32-byte record or group header followed by the records it sums.
  void AppendSummed(Bytes& out, std::initializer_list<Bytes> records, bool broken, uint16_t word2 = 0) const {
    Bytes header(32, 0);
    PutAt<uint16_t>(header, 2, word2);
    uint32_t sum = 0;
    // The 32-byte header itself is not summed, and splitting the data into several records gives
    // the same sum as one joined block.
    for (const Bytes& r : records) sum += ByteSum(r, 0, r.size());
    PutAt<uint32_t>(header, 4, sum + (broken ? 1 : 0));
    Append(out, header);
    for (const Bytes& r : records) Append(out, r);
  }
  void AppendSamples(Bytes& out) const {
    // Samples follow each other without separators, in measure order, so a reader finds one
    // measure's samples by adding up the counts of the stored measures before it.
    for (const Measure& m : measures_) {
      if (m.math) continue;
      if (version_ <= 320) {
        for (float v : m.values) Put<float>(out, v);
      } else {
        for (int16_t v : m.raw) Put<int16_t>(out, v);
      }
    }
  }
  void BuildPaired(Bytes& out) const {
    out = HeaderBytes(0);
    const size_t sessionAt = out.size();
    Append(out, SessionBlock(0));
    Append(out, TextBlock());
    Append(out, ChampionshipBlock());
    for (const Measure& m : measures_) {
      Append(out, MeasureRecord(m));
      Append(out, SensorRecord(m));
    }
    for (const Lap& l : laps_) {
      Append(out, LapRecord(l));
      Append(out, Bytes(122, 0));
    }
    if (version_ == 500) {
      // The tail starts right behind the lap records in version 500, and the session block's first
      // word, written as 0 earlier, now receives that offset.
      PutAt<uint32_t>(out, sessionAt, static_cast<uint32_t>(out.size()));
      Append(out, tail_);
      return;
    }
    // 2047 plus the record bytes is the offset of the last record byte, rounded down here to its
    // 64 KiB page. One lap and one measure give 5 * 256 + 2047 = 3327, so base is 0; 249 units
    // give 65791, so base is 65536.
    const uint64_t base = ((laps_.size() + 4 * measures_.size()) * 256 + 2047) / 65536 * 65536;
    for (size_t i = 0; i < 2 && i < measures_.size(); ++i) {
      // Each of the first two measures gets its own page after the base page. A page holds 32768
      // samples, and the next resize cuts off whatever goes beyond it.
      out.resize(base + 65536 * (i + 1), 0);
      for (int16_t v : measures_[i].raw) Put<int16_t>(out, v);
    }
    out.resize(base + 196608, 0);
    Append(out, tail_);
  }
  void BuildGrouped(Bytes& out) const {
    Bytes body;
    for (size_t i = 0; i < measures_.size(); ++i) {
      AppendSummed(body, {MeasureRecord(measures_[i]), SensorRecord(measures_[i])}, Broken('m', i));
    }
    for (size_t i = 0; i < laps_.size(); ++i)
      AppendSummed(body, {LapRecord(laps_[i]), Bytes(122, 0)}, Broken('l', i));
    for (size_t i = 0; i < runs_.size(); ++i) {
      Bytes run(4096, 0);
      PutAt<int16_t>(run, 0, runs_[i]);
      PutAt<uint32_t>(run, 2, gearing_[i].teethA);
      PutAt<uint32_t>(run, 6, gearing_[i].teethB);
      PutAt<float>(run, 10, gearing_[i].wheelMm);
      AppendSummed(body, {run}, Broken('r', i));
    }
    for (uint8_t fill : extras_) AppendSummed(body, {Bytes(64, fill)}, false);
    AppendSamples(body);
    // Three group headers and the fixed blocks take 2272 bytes. This sum must change along with
    // any block size, or the length in the header no longer matches the file.
    const uint64_t length = 3 * 32 + 150 + 874 + 360 + 664 + 128 + body.size();
    out.clear();
    // Only the first group header carries the version in its second word; the others leave it 0.
    AppendSummed(out, {HeaderBytes(length), SessionBlock(0)}, brokenGroup_ == 1, version_);
    AppendSummed(out, {TextBlock(), ChampionshipBlock()}, brokenGroup_ == 2);
    AppendSummed(out, {DeviceBlock()}, brokenGroup_ == 3);
    Append(out, body);
  }

  uint16_t version_;
  std::string vehicle_ = "Kart 125";
  std::string track_ = "Lonato";
  std::string racer_ = "Ann Example";
  std::string championship_ = "Winter Cup";
  int32_t sessionType_ = 3;
  uint32_t firmware_ = 0;
  uint8_t hardware_[3] = {0, 0, 0};
  uint8_t family_ = 0;
  int16_t reference_ = -1;
  uint32_t deviceCode_ = 0;
  uint32_t deviceKey_ = 0;
  uint32_t dragDeviceCode_ = 0;
  std::string dateText_ = "03-07-21 14:05:09";
  std::vector<Measure> measures_;
  std::vector<Lap> laps_;
  std::vector<int16_t> runs_;
  struct RunGearingFields {
    uint32_t teethA = 0;
    uint32_t teethB = 0;
    float wheelMm = 0;
  };
  std::vector<RunGearingFields> gearing_;
  std::vector<uint8_t> extras_;
  std::vector<std::pair<char, size_t>> broken_;
  int brokenGroup_ = 0;
  Bytes tail_;
};

// A math measure computed by a formula over the others, at a rate code.
inline Measure FormulaMeasure(const std::string& name, const std::string& formula, int16_t rateCode) {
  // raw and mathSamples stay empty and 0, so the record claims no samples unless the caller sets a
  // count.
  Measure m;
  m.name = name;
  m.unit = "";
  m.math = true;
  m.sensorCode = 71;
  m.rateCode = rateCode;
  m.formula = formula;
  return m;
}

// One stored measure of n samples counting up, and one lap: the smallest sound file.
inline DrkFileBuilder SmallFile(uint16_t version, size_t samples = 4) {
  DrkFileBuilder file(version);
  Measure m;
  m.name = "Speed";
  m.sensorCode = 1;
  // Both sample vectors are filled so that the same code serves old and new versions; Build takes
  // the one that fits.
  for (size_t i = 0; i < samples; ++i) {
    m.raw.push_back(static_cast<int16_t>(100 + i));
    m.values.push_back(static_cast<float>(100 + i));
  }
  if (version <= 320) m.rateCode = 1;  // old code 1 = new code 2 (10 Hz)
  // At 10 Hz each sample lasts 100 ms, so the default 4 samples make a lap of 400 ms.
  file.Add(m).Add(Lap{static_cast<uint32_t>(samples * 100), 1, 1, 0, static_cast<uint32_t>(samples)});
  if (version >= 600) file.Run(1);
  return file;
}

// A header count or size of a small version-450 file, padded to 1 KiB, set far beyond the
// file: what the loader and the C interface must refuse or read within the file alike.
struct HostileCount {
  const char* what;
  size_t at;
  uint32_t value;
  int width;
};
inline constexpr HostileCount kHostileCounts[] = {{"measure count 32767", 96, 32767, 2},
                                                  {"stored count 32767", 100, 32767, 2},
                                                  {"raw size 0xFFFFFFFF", 121, 0xFFFFFFFF, 4},
                                                  {"float size 0xFFFFFFFF", 92, 0xFFFFFFFF, 4},
                                                  {"lap count 32767", 98, 32767, 2}};

inline Bytes WithHostileCount(const HostileCount& c) {
  Bytes bytes = SmallFile(450).Build();
  bytes.resize(1024, 0);
  PutAt<uint32_t>(bytes, 84, 1024);
  // The width matters because fields adjoin: a 4-byte write to the measure count at 96 would also
  // overwrite the lap count at 98.
  if (c.width == 2) {
    PutAt<uint16_t>(bytes, c.at, static_cast<uint16_t>(c.value));
  } else {
    PutAt<uint32_t>(bytes, c.at, c.value);
  }
  return bytes;
}

}  // namespace drk_test
