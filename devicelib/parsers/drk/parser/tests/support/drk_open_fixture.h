#pragma once
// One fresh load of the library variant with the test hooks per test, with its own temp folder,
// data folder and host folder tree, and the channel sets read back as the desktop program
// reads them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "testing/devicelib/device_library.h"

namespace drk_open_test {

struct ChannelSamples {
  std::string name;
  std::string units;
  std::vector<double> times;
  std::vector<double> values;
};

class DrkOpenFile : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TMPDIR", work_.Path().c_str(), 1);
    Reload();
  }
  void TearDown() override {
    library_.reset();
    unsetenv("TMPDIR");
  }

  // A fresh load of the library, its folder tree in the host folder of the test.
  void Reload() {
    library_.reset();
    library_ = std::make_unique<DeviceLibrary>(DEVICELIB_PATH);
    void* handle = dlopen(DEVICELIB_PATH, RTLD_NOW | RTLD_NOLOAD);
    reinterpret_cast<void (*)(const char*)>(dlsym(handle, "devicelib_internal_set_host_executable_path"))(
        host_.File("host").c_str());
    sessionText_ = reinterpret_cast<int (*)(int, const char*, char*, int)>(
        dlsym(handle, "devicelib_internal_session_text"));
    dlclose(handle);
  }

  // The channels of one set: "" logger channels, "GPS_" resampled GPS, "GPS_raw_" raw GPS.
  std::vector<ChannelSamples> Channels(int file, const std::string& set = "") const {
    const std::string count = "get_" + set + "channels_count";
    const std::string name = "get_" + set + "channel_name";
    const std::string units = "get_" + set + "channel_units";
    const std::string samplesCount = "get_" + set + "channel_samples_count";
    const std::string samples = "get_" + set + "channel_samples";
    std::vector<ChannelSamples> out;
    const int n = library_->Count(count.c_str(), file);
    for (int c = 0; c < n; ++c) {
      ChannelSamples channel;
      const char* text = library_->Text(name.c_str(), file, c);
      channel.name = text ? text : "(null)";
      text = library_->Text(units.c_str(), file, c);
      channel.units = text ? text : "(null)";
      const int k = library_->SamplesCount(samplesCount.c_str(), file, c);
      if (k > 0) {
        channel.times.resize(static_cast<size_t>(k));
        channel.values.resize(static_cast<size_t>(k));
        EXPECT_EQ(library_->Samples(samples.c_str(), file, c, channel.times.data(), channel.values.data(), k),
                  k);
      }
      out.push_back(std::move(channel));
    }
    return out;
  }
  // The answer points into `channels`: a temporary would leave it dangling.
  static const ChannelSamples* Find(std::vector<ChannelSamples>&&, const std::string&) = delete;
  static const ChannelSamples* Find(const std::vector<ChannelSamples>& channels, const std::string& name) {
    for (const ChannelSamples& c : channels) {
      if (c.name == name) return &c;
    }
    return nullptr;
  }
  std::string SessionText(int file, const char* which) const {
    char buffer[256] = {};
    EXPECT_GE(sessionText_(file, which, buffer, sizeof buffer), 0) << which;
    return buffer;
  }
  // Whether the temp folder holds nothing (the work folders of closed and failed opens gone).
  bool TempFolderEmpty() const { return std::filesystem::is_empty(work_.Path()); }
  std::string HostRoot() const { return host_.Path(); }

  ScopedTempFolder work_;
  ScopedTempFolder data_;
  ScopedTempFolder host_;
  std::unique_ptr<DeviceLibrary> library_;
  int (*sessionText_)(int, const char*, char*, int) = nullptr;
};

}  // namespace drk_open_test
