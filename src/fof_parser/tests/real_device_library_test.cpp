// The device-file library built in this tree, through the import's own loader: its test-hooks
// variant (the shipped objects plus hooks), so that its folder tree can live in a temp folder.
#include <gtest/gtest.h>

#include <cmath>

#include "fake_library_fixture.h"
#include "fof_parser/channel_keys.h"
#include "fof_parser/device_library.h"
#include "fof_parser/library_platform.h"
#include "fof_parser/resampling.h"
#include "fof_parser/session_json.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"

namespace pacewise::fof {
namespace {

using testing::TempFolder;
using testing::write_file;

// Plants the real library under its first file name and loads it with its folder tree rooted
// in the temporary folder, so it writes nothing beside the test program.
class RealDeviceLibrary : public ::testing::Test {
 protected:
  Result<DeviceLibrary> load() {
    std::filesystem::create_directories(root_ / "dlls");
    std::filesystem::copy_file(REAL_DEVICE_LIBRARY, root_ / "dlls" / device_library_file_names()[0]);
    auto library = load_device_library({root_ / "dlls"});
    if (library) {
      auto set_host = platform::find_export(library->handle(), "devicelib_internal_set_host_executable_path");
      if (set_host.handle)
        reinterpret_cast<void (*)(const char*)>(set_host.handle)((root_ / "host/pacewise").c_str());
    }
    return library;
  }
  bool exports_open_file(DeviceLibrary& library) {
    return platform::find_export(library.handle(), "open_file").handle != nullptr;
  }
  TempFolder root_;
};

TEST_F(RealDeviceLibrary, LoadsThroughTheLoader) {
  auto library = load();
  ASSERT_TRUE(library) << library.error();
  EXPECT_EQ(library->origin(), (root_ / "dlls" / device_library_file_names()[0]).string());
}

TEST_F(RealDeviceLibrary, OpenFailuresComeBackWithTheLibrarysCode) {
  auto library = load();
  ASSERT_TRUE(library) << library.error();
  ASSERT_TRUE(exports_open_file(*library)) << "the device library does not export open_file";

  const std::string unknown = (root_ / "notes.txt").string();
  write_file(unknown, "not a logger file\n");
  auto index = device_open_file(*library, unknown);
  ASSERT_FALSE(index);
  EXPECT_EQ(index.error(), "Kelvane failed to open file '" + unknown + "' (code -6). ");

  const std::string missing = (root_ / "missing.xrk").string();
  index = device_open_file(*library, missing);
  ASSERT_FALSE(index);
  const std::string prefix = "Kelvane failed to open file '" + missing + "' (code ";
  EXPECT_EQ(index.error().rfind(prefix, 0), 0u) << index.error();
  const int code = std::stoi(index.error().substr(prefix.size()));
  EXPECT_LE(code, 0);
}

// Ten minutes of a small tagged file: two channels at 100 Hz in runs, one at 10 Hz and one at
// 1 Hz, and a stretch where the 10 Hz channel is silent.
std::string BuildTaggedFile(const std::filesystem::path& path) {
  using namespace tagged_test;
  struct Signal {
    uint16_t id;
    const char* name;
    uint32_t hz;
  };
  const Signal signals[] = {{1, "RPM", 100}, {2, "Lat Acc", 100}, {3, "Throttle", 10}, {4, "Water Temp", 1}};
  ConfigurationBuilder cnf;
  for (const Signal& s : signals) {
    Channel c;
    c.id = s.id;
    c.name = s.name;
    c.periodUs = 1000000 / s.hz;
    cnf.Add(c);
  }
  TaggedFileBuilder file;
  file.Src(430, 77).DateTime("06/14/2026", "10:00:00").Configuration(cnf);
  for (uint32_t block = 0; block < 6000; ++block) {
    const uint32_t ms = 1000 + block * 100;
    for (const Signal& s : signals) {
      const double t = block * 0.1;
      const auto value = [&](uint32_t k) {
        return static_cast<float>(s.id * 10 + std::sin(t + k * 0.01 * s.id));
      };
      if (s.hz == 100) {
        std::vector<float> values;
        for (uint32_t k = 0; k < 10; ++k) values.push_back(value(k));
        file.Raw(MultiSamplePacket(ms, s.id, 10, Samples(values)));
      } else if (s.hz == 10 && (block < 2000 || block > 2600)) {
        file.Raw(SamplePacket(ms, s.id, Samples(std::vector<float>{value(0)})));
      } else if (s.hz == 1 && block % 10 == 0) {
        file.Raw(SamplePacket(ms, s.id, Samples(std::vector<float>{value(0)})));
      }
    }
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.bytes().data()),
             static_cast<std::streamsize>(file.bytes().size()));
  return path.string();
}

// Channels copied together, asked in no particular order: the same columns as copied one by one.
TEST_F(RealDeviceLibrary, ChannelsCopiedTogetherAreTheOnesCopiedOneByOne) {
  auto library = load();
  ASSERT_TRUE(library) << library.error();
  ASSERT_TRUE(exports_open_file(*library)) << "the device library does not export open_file";
  auto file = device_open_file(*library, BuildTaggedFile(root_ / "built.xrk"));
  ASSERT_TRUE(file) << file.error();
  const int count = device_channels_count(*library, ChannelSet::logger, *file).value();
  ASSERT_EQ(count, 4);
  const std::vector<int> channels{3, 0, 2, 1};
  auto together = device_channels_samples(*library, ChannelSet::logger, *file, channels);
  ASSERT_EQ(together.size(), channels.size());
  for (std::size_t k = 0; k < channels.size(); ++k) {
    auto alone = device_channel_samples(*library, ChannelSet::logger, *file, channels[k]);
    ASSERT_TRUE(alone) << alone.error();
    ASSERT_TRUE(together[k]) << together[k].error();
    EXPECT_FALSE(alone->times.empty());
    EXPECT_EQ(together[k]->times, alone->times) << "channel " << channels[k];
    EXPECT_EQ(together[k]->values, alone->values) << "channel " << channels[k];
  }
  device_close_file(*library, *file);
}

// The record of a built file, its points and text made on one thread and on several: the same
// bytes.
TEST_F(RealDeviceLibrary, RecordOnEveryCoreIsTheSingleThreadedOne) {
  auto library = load();
  ASSERT_TRUE(library) << library.error();
  ASSERT_TRUE(exports_open_file(*library)) << "the device library does not export open_file";
  auto file = device_open_file(*library, BuildTaggedFile(root_ / "built.xrk"));
  ASSERT_TRUE(file) << file.error();
  std::vector<MappedChannel> mapped;
  // The file has no GPS: the logger channels are all there is.
  const int count = device_channels_count(*library, ChannelSet::logger, *file).value();
  for (int i = 0; i < count; ++i) {
    auto name = device_channel_name(*library, ChannelSet::logger, *file, i);
    ASSERT_TRUE(name) << name.error();
    auto samples = device_channel_samples(*library, ChannelSet::logger, *file, i);
    ASSERT_TRUE(samples) << *name << ": " << samples.error();
    const auto key = canonical_channel_key(*name);
    if (key && !samples->times.empty())
      mapped.push_back({*name, "", std::move(samples->times), std::move(samples->values), *key});
  }
  device_close_file(*library, *file);
  ASSERT_EQ(mapped.size(), 4u);
  const MappedChannel& reference = mapped.at(*pick_reference_channel(mapped));
  const double t0 = reference.times.front();
  const std::vector<double> base = relative_timestamps(reference.times, t0);
  ASSERT_EQ(base.size(), 60000u);
  auto record = [&](std::size_t workers) {
    ImportedSession session;
    session.filename = "built.xrk";
    session.data = build_sample_points(mapped, base, t0, workers);
    return session_to_json(std::move(session), workers);
  };
  const std::string single = record(1);
  EXPECT_NE(single.find("\"throttle_pct\""), std::string::npos);
  for (std::size_t workers : {2u, 7u, 0u}) EXPECT_TRUE(record(workers) == single) << workers << " workers";
}

}  // namespace
}  // namespace pacewise::fof
