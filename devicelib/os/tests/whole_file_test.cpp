#include "os/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "os/native_paths.h"
#include "testing/temp_folder.h"

namespace {

using pacewise::testing::TempFolder;

// Bytes that differ from range to range and from any shifted copy: a range read into the
// wrong place shows.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = 2463534242u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return bytes;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Sizes below, at and above the one from which the file is read by ranges on several threads,
// and ones that do not divide evenly among them.
TEST(WholeFile, EveryByteInItsPlaceWhateverTheSize) {
  TempFolder tmp;
  const size_t mib = size_t{1} << 20;
  for (size_t size :
       {size_t{0}, size_t{1}, size_t{4096}, 16 * mib - 1, 16 * mib, 32 * mib + 12345, 100 * mib + 7}) {
    const std::string path = (tmp / ("file-" + std::to_string(size))).string();
    const std::vector<uint8_t> expected = Pattern(size);
    Write(path, expected);
    os::FileBytes bytes;
    ASSERT_EQ(os::ReadWholeFile(os::WidePath(path), UINT64_MAX, bytes), os::WholeFileRead::kRead) << size;
    ASSERT_EQ(bytes.size(), size);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin())) << size;
  }
}

TEST(WholeFile, WhatIsNoReadableFileOrTooLongIsSaidSo) {
  TempFolder tmp;
  Write((tmp / "ten").string(), Pattern(10));
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    uint64_t limit;
    os::WholeFileRead expected;
  };
  for (const Case& c : {Case{(tmp / "ten").string(), 10, os::WholeFileRead::kRead},
                        Case{(tmp / "ten").string(), 9, os::WholeFileRead::kTooLarge},
                        Case{(tmp / "missing").string(), 100, os::WholeFileRead::kNotFound},
                        Case{(tmp / "fifo").string(), 100, os::WholeFileRead::kNotFound},
                        Case{tmp.path().string(), 100, os::WholeFileRead::kNotFound}}) {
    os::FileBytes bytes(3, 1);
    EXPECT_EQ(os::ReadWholeFile(os::WidePath(c.path), c.limit, bytes), c.expected) << c.path;
    if (c.expected != os::WholeFileRead::kRead) {
      EXPECT_TRUE(bytes.empty()) << c.path;
    }
  }
}

}  // namespace
