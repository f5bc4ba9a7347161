/*
 * Checks both look-ups against the test program itself, so it holds only while the build names
 * that program platform_executable_folder_test.
 */
#include "platform/executable_folder.h"

#include <gtest/gtest.h>

namespace pacewise::platform {
namespace {

TEST(ExecutableFolder, NamesThisTestProgramAndItsFolder) {
  auto path = executable_path();
  ASSERT_TRUE(path);
  EXPECT_EQ(path->filename(), "platform_executable_folder_test");
  auto folder = executable_folder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, path->parent_path());
  EXPECT_TRUE(std::filesystem::exists(*folder / "platform_executable_folder_test"));
}

}  // namespace
}  // namespace pacewise::platform
