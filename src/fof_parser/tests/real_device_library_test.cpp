// The device-file library built in this tree, through the import's own loader: its test-hooks
// variant (the shipped objects plus hooks), so that its folder tree can live in a temp folder.
#include <gtest/gtest.h>

#include "fake_library_fixture.h"
#include "fof_parser/device_library.h"
#include "fof_parser/library_platform.h"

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

}  // namespace
}  // namespace pacewise::fof
