#pragma once
// Test helpers around FakeDeviceLibrary: temporary folders, planting a variant under one of
// the library's file names, descriptions of fake logger files, and the library's call log.
#include <filesystem>
#include <string>
#include <vector>

namespace pacewise::fof::testing {

// The built variants.
enum class FakeVariant { complete, no_optional, no_open, no_samples };
std::filesystem::path fake_library_path(FakeVariant variant);

// A fresh folder under the system temp folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const std::string& content);
std::string read_file(const std::filesystem::path& path);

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
