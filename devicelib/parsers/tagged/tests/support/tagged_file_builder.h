#pragma once
// Builds tagged logger files for tests, byte by byte from the format: framed tags with their
// trailer and byte sum, the bytes between tags, and the records some tags carry (identification
// records, lap records of each layout, 56-byte GPS fixes).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/parser/gps_trace.h"
#include "testing/devicelib/byte_append.h"

namespace tagged_test {

using test_bytes::Put;
using test_bytes::PutAt;
using test_bytes::TextBytes;

// One framed tag. name has up to four characters; shorter names are padded with NUL.
inline Bytes Tag(const std::string& name, uint8_t version, const Bytes& payload) {
  char field[4] = {0, 0, 0, 0};
  std::memcpy(field, name.data(), std::min<size_t>(name.size(), 4));
  Bytes out;
  out.reserve(payload.size() + 20);
  out.push_back('<');
  out.push_back('h');
  out.insert(out.end(), field, field + 4);
  Put<uint32_t>(out, static_cast<uint32_t>(payload.size()));
  out.push_back(version);
  out.push_back('>');
  out.insert(out.end(), payload.begin(), payload.end());
  uint16_t sum = 0;
  for (uint8_t b : payload) sum = static_cast<uint16_t>(sum + b);
  out.push_back('<');
  out.insert(out.end(), field, field + 4);
  Put<uint16_t>(out, sum);
  out.push_back('>');
  return out;
}

// A 64-byte identification record: "idn", version 1, body length 56, checksum of the body.
inline Bytes IdentBytes(uint32_t deviceCode, uint32_t key) {
  Bytes record(64, 0);
  record[0] = 'i';
  record[1] = 'd';
  record[2] = 'n';
  record[3] = 1;
  PutAt<uint16_t>(record, 4, 56);
  PutAt<uint32_t>(record, 8, deviceCode);
  PutAt<uint32_t>(record, 12, key);
  uint16_t sum = 0;
  for (size_t i = 8; i < 64; ++i) sum = static_cast<uint16_t>(sum + record[i]);
  PutAt<uint16_t>(record, 6, sum);
  return record;
}

struct Lap {
  uint8_t session = 1;
  uint8_t split = 0;
  uint16_t lap = 1;
  int32_t lapTimeMs = 0;
  int32_t splitTimeMs = 0;
  uint8_t lapClass = 0;
  uint8_t kind = 0;
  uint32_t loggerTimeMs = 0;
};

// 20 bytes, logger time at 16.
inline Bytes LapRecordV3(const Lap& lap) {
  Bytes out;
  out.push_back(lap.session);
  out.push_back(lap.split);
  Put<uint16_t>(out, lap.lap);
  Put<int32_t>(out, lap.lapTimeMs);
  Put<int32_t>(out, lap.splitTimeMs);
  out.push_back(lap.lapClass);
  out.push_back(lap.kind);
  Put<uint16_t>(out, 0);
  Put<uint32_t>(out, lap.loggerTimeMs);
  return out;
}

// 28 bytes: class and kind at 24; the old layout without a logger time.
inline Bytes LapRecord28(const Lap& lap) {
  Bytes out;
  out.push_back(lap.session);
  out.push_back(lap.split);
  Put<uint16_t>(out, lap.lap);
  Put<int32_t>(out, lap.lapTimeMs);
  Put<int32_t>(out, lap.splitTimeMs);
  out.resize(24, 0);
  out.push_back(lap.lapClass);
  out.push_back(lap.kind);
  Put<uint16_t>(out, 0);
  return out;
}

// 32 bytes: the old layout followed by the logger time.
inline Bytes LapRecordV2(const Lap& lap) {
  Bytes out = LapRecord28(lap);
  Put<uint32_t>(out, lap.loggerTimeMs);
  return out;
}

// One channel of a configuration tag; what is not set is what a logger writes for a plain
// acquired channel.
struct Channel {
  uint16_t id = 0;
  std::string name;
  uint32_t fpCode = 0;
  uint32_t fmt = 6;  // 32-bit float
  uint32_t periodUs = 0;
  uint32_t sampleSize = 4;
  uint32_t flags = 0;
  uint32_t raw = 255;
  uint32_t acquired = 1;
  uint16_t idInDevice = 0;
};

inline Bytes DescriptorBytes(const Channel& c) {
  Bytes out(112, 0);
  PutAt<uint16_t>(out, 0, c.id);
  PutAt<uint16_t>(out, 6, c.idInDevice);
  PutAt<uint32_t>(out, 12, c.fpCode);
  PutAt<uint32_t>(out, 20, c.fmt);
  std::memcpy(out.data() + 32, c.name.data(), std::min<size_t>(c.name.size(), 32));
  PutAt<uint32_t>(out, 64, c.periodUs);
  PutAt<uint32_t>(out, 72, c.sampleSize);
  PutAt<uint32_t>(out, 80, c.flags);
  PutAt<uint32_t>(out, 84, c.raw);
  PutAt<uint32_t>(out, 92, c.acquired);
  return out;
}

// The payload of a configuration tag: sub-tags in the tag framing.
class ConfigurationBuilder {
 public:
  ConfigurationBuilder& Add(const Channel& c) { return Sub("CHS", DescriptorBytes(c)); }
  ConfigurationBuilder& Array(uint16_t id, uint16_t unit, const std::vector<uint16_t>& members) {
    Bytes out;
    Put<uint16_t>(out, id);
    Put<uint16_t>(out, unit);
    Put<uint16_t>(out, static_cast<uint16_t>(members.size()));
    for (uint16_t m : members) Put<uint16_t>(out, m);
    return Sub("ACD", out);
  }
  ConfigurationBuilder& Group(uint16_t id, const std::vector<uint16_t>& members) {
    Bytes out;
    Put<uint16_t>(out, id);
    Put<uint16_t>(out, static_cast<uint16_t>(members.size()));
    for (uint16_t m : members) Put<uint16_t>(out, m);
    return Sub("GRP", out);
  }
  ConfigurationBuilder& Sub(const std::string& name, const Bytes& payload) {
    const Bytes tag = Tag(name, 1, payload);
    bytes_.insert(bytes_.end(), tag.begin(), tag.end());
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

template <typename T>
Bytes Samples(const std::vector<T>& values) {
  Bytes out;
  for (T v : values) Put<T>(out, v);
  return out;
}

inline Bytes SamplePacket(uint32_t timeMs, uint16_t index, const Bytes& sample) {
  Bytes out = {'(', 'S'};
  Put<uint32_t>(out, timeMs);
  Put<uint16_t>(out, index);
  out.insert(out.end(), sample.begin(), sample.end());
  out.push_back(')');
  return out;
}

inline Bytes MultiSamplePacket(uint32_t timeMs, uint16_t index, uint16_t count, const Bytes& samples) {
  Bytes out = {'(', 'M'};
  Put<uint32_t>(out, timeMs);
  Put<uint16_t>(out, index);
  Put<uint16_t>(out, count);
  out.insert(out.end(), samples.begin(), samples.end());
  out.push_back(')');
  return out;
}

// "(G" or "(A": time, id, the members' samples.
inline Bytes MemberPacket(char kind, uint32_t timeMs, uint16_t id, const Bytes& samples) {
  Bytes out = {'(', static_cast<uint8_t>(kind)};
  Put<uint32_t>(out, timeMs);
  Put<uint16_t>(out, id);
  out.insert(out.end(), samples.begin(), samples.end());
  out.push_back(')');
  return out;
}

// One fragment; kind 0 "(S", 1 "(M", 2 "(G", 3 "(A". withLength gives "(c", else "(C".
inline Bytes FragmentPacket(uint32_t kind, uint16_t id, uint16_t number, bool last, const Bytes& data,
                            bool withLength = true) {
  Bytes out = {'(', static_cast<uint8_t>(withLength ? 'c' : 'C')};
  const uint32_t header = (number & 0x3FFu) | (last ? 1u << 10 : 0u) | ((id & 0x1FFu) << 11) | (kind << 20);
  Put<uint32_t>(out, header);
  if (withLength) out.push_back(static_cast<uint8_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  out.push_back(')');
  return out;
}

// A whole file: tags and raw runs in order, with the offset where each piece begins.
class TaggedFileBuilder {
 public:
  TaggedFileBuilder& Add(const std::string& name, uint8_t version, const Bytes& payload) {
    return Raw(Tag(name, version, payload));
  }
  TaggedFileBuilder& Text(const std::string& name, const std::string& text, uint8_t version = 1) {
    return Add(name, version, TextBytes(text));
  }
  TaggedFileBuilder& Raw(const Bytes& bytes) {
    boundaries_.push_back(bytes_.size());
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  TaggedFileBuilder& Src(uint32_t deviceCode, uint32_t key) {
    return Add("SRC", 1, IdentBytes(deviceCode, key));
  }
  TaggedFileBuilder& DateTime(const std::string& date, const std::string& time) {
    return Text("TMD", date).Text("TMT", time);
  }
  TaggedFileBuilder& Configuration(const ConfigurationBuilder& cnf) { return Add("CNF", 1, cnf.bytes()); }
  TaggedFileBuilder& LapV3(const Lap& lap) { return Add("LAP", 3, LapRecordV3(lap)); }
  TaggedFileBuilder& LapV2(const Lap& lap) { return Add("LAP", 2, LapRecordV2(lap)); }
  TaggedFileBuilder& LapOld(const Lap& lap) { return Add("LAP", 1, LapRecord28(lap)); }
  TaggedFileBuilder& Gps(const GpsFixRecord& fix, const std::string& name = "GPS", uint8_t version = 1) {
    return Add(name, version, Bytes(fix.bytes, fix.bytes + sizeof fix.bytes));
  }

  const Bytes& bytes() const { return bytes_; }
  // Where each tag or raw run begins, and the end of the file last.
  std::vector<size_t> Boundaries() const {
    std::vector<size_t> all = boundaries_;
    all.push_back(bytes_.size());
    return all;
  }
  void WriteTo(const std::string& path) const { WriteBytes(path, bytes_); }
  // Hands over what was built so far and starts again empty, so that a long file can be built
  // and written piece by piece without holding all of it.
  Bytes TakeBytes() {
    boundaries_.clear();
    Bytes taken;
    taken.swap(bytes_);
    return taken;
  }

  static void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  Bytes bytes_;
  std::vector<size_t> boundaries_;
};

}  // namespace tagged_test
