#pragma once
// Builds ".rrk" and ".gpk" companions byte by byte from their layout, with handles to damage
// them: counts that differ from the records, sections cut short, wrong tags.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/parser/gps_trace.h"

namespace companion_test {

using Bytes = std::vector<uint8_t>;

inline void PutTag(Bytes& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}
template <typename T>
void PutAt(Bytes& out, size_t offset, T value) {
  std::memcpy(out.data() + offset, &value, sizeof value);
}
inline void BlockHeader(Bytes& out, const char* tag) {
  PutTag(out, tag);
  out.resize(out.size() + 12, 0xA5);  // not examined by the readers
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A fix with the given logger time and a fix type the GPS source accepts.
inline GpsFixRecord FixAtTime(uint32_t loggerMs) {
  GpsFixRecord fix{};
  fix.SetLoggerTimeMs(loggerMs);
  fix.SetITowMs(200000 + loggerMs);
  fix.bytes[14] = 3;
  fix.bytes[51] = 9;
  return fix;
}

class RrkBuilder {
 public:
  // A section whose HEAD record counts count fixes (the fixes' own number unless told).
  RrkBuilder& Section(const std::vector<GpsFixRecord>& fixes, int64_t count = -1) {
    BlockHeader(bytes_, "HEAD");
    const size_t head = bytes_.size();
    bytes_.resize(head + 32, 0);
    std::memcpy(bytes_.data() + head, "HEAD", 4);
    PutAt<uint32_t>(bytes_, head + 14,
                    count < 0 ? static_cast<uint32_t>(fixes.size()) : static_cast<uint32_t>(count));
    BlockHeader(bytes_, "NSOL");
    for (const GpsFixRecord& fix : fixes) Nsol(fix, "NSOL");
    return *this;
  }
  // One 64-byte record with its tag, appended where the builder stands.
  RrkBuilder& Nsol(const GpsFixRecord& fix, const char* tag) {
    PutTag(bytes_, tag);
    bytes_.insert(bytes_.end(), fix.bytes, fix.bytes + sizeof fix.bytes);
    bytes_.resize(bytes_.size() + 4, 0x5A);
    return *this;
  }
  RrkBuilder& Raw(const Bytes& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  RrkBuilder& CutLast(size_t count) {
    bytes_.resize(bytes_.size() - count);
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

struct PsolPoint {
  double east = 0, north = 0, up = 0;
  int32_t timeMs = 0;
  double vx = 0, vy = 0, vz = 0;
};

class GpkBuilder {
 public:
  GpkBuilder(double x, double y, double z) : x_(x), y_(y), z_(z) {}
  GpkBuilder& Point(const PsolPoint& p) {
    points_.push_back(p);
    return *this;
  }
  GpkBuilder& Count(uint32_t count) {
    count_ = count;
    return *this;
  }
  GpkBuilder& ProvTag(const char* tag) {
    provTag_ = tag;
    return *this;
  }
  // The tag of the record at index; the others are "PSOL".
  GpkBuilder& PsolTag(size_t index, const char* tag) {
    wrongAt_ = index;
    wrongTag_ = tag;
    return *this;
  }
  Bytes Build() const {
    Bytes out;
    BlockHeader(out, "PROV");
    const size_t prov = out.size();
    out.resize(prov + 64, 0);
    std::memcpy(out.data() + prov, provTag_, 4);
    PutAt<uint32_t>(out, prov + 10, count_ ? count_ : static_cast<uint32_t>(points_.size()));
    PutAt(out, prov + 14, x_);
    PutAt(out, prov + 22, y_);
    PutAt(out, prov + 30, z_);
    BlockHeader(out, "PSOL");
    for (size_t i = 0; i < points_.size(); ++i) {
      const PsolPoint& p = points_[i];
      const size_t at = out.size();
      out.resize(at + 144, 0x33);
      std::memcpy(out.data() + at, i == wrongAt_ ? wrongTag_ : "PSOL", 4);
      PutAt(out, at + 4, p.timeMs);
      PutAt(out, at + 16, p.east);
      PutAt(out, at + 24, p.north);
      PutAt(out, at + 32, p.up);
      PutAt(out, at + 48, p.vx);
      PutAt(out, at + 56, p.vy);
      PutAt(out, at + 64, p.vz);
    }
    return out;
  }

 private:
  double x_, y_, z_;
  std::vector<PsolPoint> points_;
  uint32_t count_ = 0;
  const char* provTag_ = "PROV";
  size_t wrongAt_ = SIZE_MAX;
  const char* wrongTag_ = "PSOL";
};

}  // namespace companion_test
