#pragma once
// Roots the library's folder tree in a fresh temporary folder for the whole test program, so
// the process-wide options file is looked for (and written) there, never beside the build.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/tests/temp_folder.h"
#include "os/host_paths.h"

class HostInTempFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>();
    os::SetHostExecutablePathForTesting(*folder_ / "host");
  }
  void TearDown() override {
    os::SetHostExecutablePathForTesting("");
    folder_.reset();
  }
  static const TempFolder& Folder() { return *folder_; }

 private:
  static inline std::unique_ptr<TempFolder> folder_;
};

inline ::testing::Environment* const kHostInTempFolder =
    ::testing::AddGlobalTestEnvironment(new HostInTempFolder);
