/*
 * Sets up the files the tests run against and reads back what the fake library logged. A variant
 * becomes a path fixed at build time, and planting copies that file under the name the caller asks
 * for. The log object sets an environment variable that the library reads at each logged event, so
 * it must exist before the library loads.
 */
#include "fake_library_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pacewise::fof::testing {

std::filesystem::path fake_library_path(FakeVariant variant) {
  switch (variant) {
    case FakeVariant::no_optional:
      return FAKE_DEVICE_LIBRARY_NO_OPTIONAL;
    case FakeVariant::no_open:
      return FAKE_DEVICE_LIBRARY_NO_OPEN;
    case FakeVariant::no_samples:
      return FAKE_DEVICE_LIBRARY_NO_SAMPLES;
    case FakeVariant::complete:
      break;
  }
  return FAKE_DEVICE_LIBRARY_COMPLETE;
}

void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path plant_library(FakeVariant variant, const std::filesystem::path& folder,
                                    const std::string& file_name) {
  std::filesystem::create_directories(folder);
  const auto target = folder / file_name;
  std::filesystem::copy_file(fake_library_path(variant), target,
                             std::filesystem::copy_options::overwrite_existing);
  return target;
}

FakeLibraryLog::FakeLibraryLog() : file_(folder_ / "calls.log") {
  // The variable belongs to the whole process and the last argument overwrites an earlier value,
  // so two of these objects should not live at once: the first one destroyed unsets it for both.
  setenv("FAKE_DEVICE_LIBRARY_LOG", file_.c_str(), 1);
}

FakeLibraryLog::~FakeLibraryLog() {
  unsetenv("FAKE_DEVICE_LIBRARY_LOG");
}

std::vector<std::string> FakeLibraryLog::lines() const {
  std::vector<std::string> out;
  std::istringstream in(read_file(file_));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace pacewise::fof::testing
