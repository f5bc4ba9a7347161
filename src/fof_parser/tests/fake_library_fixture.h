#pragma once
// Test helpers around FakeDeviceLibrary: temporary folders, planting a variant under one of
// the library's file names, descriptions of fake logger files, and the library's call log.
#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

namespace pacewise::fof::testing {

// The built variants.
enum class FakeVariant { complete, no_optional, no_open, no_samples };
std::filesystem::path fake_library_path(FakeVariant variant);

using TempFolder = ::pacewise::testing::TempFolder;

// Writes the file, making its folders first.
void write_file(const std::filesystem::path& path, const std::string& content);
using ::pacewise::testing::read_file;

// Copies the variant to folder/file_name (folders created), as a real install would.
std::filesystem::path plant_library(FakeVariant variant, const std::filesystem::path& folder,
                                    const std::string& file_name = "Kelvane-2022-64-ReleaseU.so");

// Points FAKE_DEVICE_LIBRARY_LOG at a fresh file for the life of the object.
class FakeLibraryLog {
 public:
  FakeLibraryLog();
  ~FakeLibraryLog();
  std::vector<std::string> lines() const;

 private:
  TempFolder folder_;
  std::filesystem::path file_;
};

}  // namespace pacewise::fof::testing
