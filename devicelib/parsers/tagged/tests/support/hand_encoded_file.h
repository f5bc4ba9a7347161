#pragma once
// Tagged files encoded byte by byte from the format's description alone (not with the repo's
// builder, which shares the reader's reading of it), and a fixture that opens them through the
// real library as the desktop program does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "testing/devicelib/device_library.h"

namespace hand_encoded {

using Bytes = std::vector<uint8_t>;

inline void Put(Bytes& out, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void PutBytes(Bytes& out, const Bytes& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
inline Bytes Le(uint64_t value, int size) {
  Bytes out;
  Put(out, value, size);
  return out;
}
inline Bytes F32(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return Le(bits, 4);
}
inline Bytes F64(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return Le(bits, 8);
}

// '<' 'h' name(4, NUL padded) length(u32) version '>' payload '<' name(4) sum(u16) '>'.
inline Bytes Tag(const char* name, const Bytes& payload, uint8_t version = 1) {
  Bytes out{'<', 'h'};
  char padded[4] = {};
  std::memcpy(padded, name, std::strlen(name));
  for (char c : padded) out.push_back(static_cast<uint8_t>(c));
  Put(out, payload.size(), 4);
  out.push_back(version);
  out.push_back('>');
  PutBytes(out, payload);
  out.push_back('<');
  for (char c : padded) out.push_back(static_cast<uint8_t>(c));
  uint32_t sum = 0;
  for (uint8_t b : payload) sum += b;
  Put(out, sum & 0xFFFF, 2);
  out.push_back('>');
  return out;
}

struct Channel {
  uint16_t id;
  uint32_t code;
  uint32_t dataType;
  uint32_t sampleSize;
  std::string name;  // up to 32 bytes; NUL-terminated only when shorter
  uint32_t periodUs = 100000;
  uint32_t acquired = 1;
  uint32_t raw = 0;  // raw data type; 255: no raw data
  uint32_t flags = 0;
};

// The 112-byte channel descriptor.
inline Bytes Descriptor(const Channel& c) {
  Bytes d(112, 0);
  auto at = [&d](size_t offset, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) d[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  at(0, c.id, 2);
  at(12, c.code, 4);
  at(20, c.dataType, 4);
  std::memcpy(d.data() + 32, c.name.data(), c.name.size() < 32 ? c.name.size() : 32);
  at(64, c.periodUs, 4);
  at(72, c.sampleSize, 4);
  at(80, c.flags, 4);
  at(84, c.raw, 4);
  at(92, c.acquired, 4);
  return d;
}

inline Bytes Packet(char kind, uint32_t timeMs, uint16_t index, const Bytes& body) {
  Bytes out{'(', static_cast<uint8_t>(kind)};
  Put(out, timeMs, 4);
  Put(out, index, 2);
  PutBytes(out, body);
  out.push_back(')');
  return out;
}
inline Bytes Multi(uint32_t timeMs, uint16_t index, uint16_t count, const Bytes& samples) {
  Bytes body = Le(count, 2);
  PutBytes(body, samples);
  return Packet('M', timeMs, index, body);
}
// Fragment header: number bits 0-9, last bit 10, id bits 11-19, kind bits 20-23.
inline uint32_t FragmentHeader(uint32_t number, bool last, uint32_t id, uint32_t kind) {
  return number | (last ? 1u << 10 : 0u) | (id << 11) | (kind << 20);
}
inline Bytes FragmentWithLength(uint32_t header, const Bytes& data) {
  Bytes out{'(', 'c'};
  Put(out, header, 4);
  out.push_back(static_cast<uint8_t>(data.size()));
  PutBytes(out, data);
  out.push_back(')');
  return out;
}
inline Bytes FragmentWithTerminator(uint32_t header, const Bytes& data) {
  Bytes out{'(', 'C'};
  Put(out, header, 4);
  PutBytes(out, data);
  out.push_back(')');
  return out;
}

struct Sample {
  double time;
  double value;
};

struct ChannelSeen {
  std::string name;
  std::string units;
  std::vector<Sample> samples;
};

inline void ExpectChannel(const ChannelSeen& seen, const ChannelSeen& expected, const std::string& what) {
  EXPECT_EQ(seen.name, expected.name) << what;
  EXPECT_EQ(seen.units, expected.units) << what;
  ASSERT_EQ(seen.samples.size(), expected.samples.size()) << what;
  for (size_t s = 0; s < expected.samples.size(); ++s) {
    EXPECT_NEAR(seen.samples[s].time, expected.samples[s].time, 1e-9) << what << " " << s;
    EXPECT_EQ(seen.samples[s].value, expected.samples[s].value) << what << " " << s;
  }
}

// Every channel as expected, in order, each named by its expected name.
inline void ExpectChannels(const std::vector<ChannelSeen>& seen, const std::vector<ChannelSeen>& expected) {
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) ExpectChannel(seen[i], expected[i], expected[i].name);
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The channels of the file at the path as the library's C interface hands them out, the file
// closed after; the laps count in laps.
inline std::vector<ChannelSeen> OpenThrough(DeviceLibrary& library, const std::string& path,
                                            int* laps = nullptr) {
  std::vector<ChannelSeen> seen;
  const int file = library.OpenFile(path);
  EXPECT_GT(file, 0) << library.LastOpenError();
  if (file <= 0) return seen;
  if (laps) *laps = library.LapsCount(file);
  for (int c = 0; c < library.Count("get_channels_count", file); ++c) {
    ChannelSeen channel{
        library.Text("get_channel_name", file, c), library.Text("get_channel_units", file, c), {}};
    const int n = library.SamplesCount("get_channel_samples_count", file, c);
    std::vector<double> times(n), values(n);
    EXPECT_EQ(library.Samples("get_channel_samples", file, c, times.data(), values.data(), n), n);
    for (int i = 0; i < n; ++i) channel.samples.push_back({times[i], values[i]});
    seen.push_back(std::move(channel));
  }
  library.CloseFile(file);
  return seen;
}

// The real library with its folder tree in a folder of the test's own.
class HandEncodedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TMPDIR", work_.Path().c_str(), 1);
    Load();
  }
  void TearDown() override {
    library_.reset();
    unsetenv("TMPDIR");
  }
  // Loaded afresh: what the library reads once per process (the options file) is read again.
  void Load() {
    library_.reset();
    library_ = std::make_unique<DeviceLibrary>(DEVICELIB_PATH);
    void* handle = dlopen(DEVICELIB_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (void* hook = dlsym(handle, "devicelib_internal_set_host_executable_path"))
      reinterpret_cast<void (*)(const char*)>(hook)(host_.File("host").c_str());
    if (handle) dlclose(handle);
  }
  // The host program's folder, where the library keeps its trigger and profile files.
  std::string HostFile(const std::string& name) const { return host_.File(name); }

  std::string Write(const Bytes& bytes, const std::string& name = "format.xrk") {
    const std::string path = data_.File(name);
    WriteBytes(path, bytes);
    return path;
  }
  // The channels of the file at the path as the C interface hands them out; the laps count in
  // laps.
  std::vector<ChannelSeen> OpenPath(const std::string& path, int* laps = nullptr) {
    return OpenThrough(*library_, path, laps);
  }
  std::vector<ChannelSeen> Open(const Bytes& bytes, int* laps = nullptr) {
    return OpenPath(Write(bytes), laps);
  }

  static Bytes Configuration(const std::vector<Channel>& channels, const Bytes& definitions = {}) {
    Bytes configuration;
    for (const Channel& c : channels) PutBytes(configuration, Tag("CHS", Descriptor(c)));
    PutBytes(configuration, definitions);
    return Tag("CNF", configuration);
  }
  static Bytes Start(const std::vector<Channel>& channels, const Bytes& definitions = {}) {
    Bytes file = Tag("SRC", Bytes(64, 0));
    PutBytes(file, Configuration(channels, definitions));
    return file;
  }
  static void End(Bytes& file) { PutBytes(file, Tag("RCR", {'A', 'n', 'n'})); }

  ScopedTempFolder work_;
  ScopedTempFolder data_;
  ScopedTempFolder host_;
  std::unique_ptr<DeviceLibrary> library_;
};

}  // namespace hand_encoded
