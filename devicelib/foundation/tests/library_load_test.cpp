// Loads the real shared library as the host program does and checks that loading makes no
// process-wide object, that unloading really unloads it and that a new load starts clean.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "temp_folder.h"

namespace {

struct Library {
  void* handle = nullptr;
  unsigned (*alive)() = nullptr;
  void (*setHost)(const char*) = nullptr;
  int (*root)(char*, int) = nullptr;

  bool Load() {
    handle = dlopen(DEVICELIB_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    alive = reinterpret_cast<unsigned (*)()>(dlsym(handle, "devicelib_internal_alive_objects"));
    setHost =
        reinterpret_cast<void (*)(const char*)>(dlsym(handle, "devicelib_internal_set_host_executable_path"));
    root = reinterpret_cast<int (*)(char*, int)>(dlsym(handle, "devicelib_internal_folder_tree_root"));
    return alive && setHost && root;
  }
  std::string Root() const {
    char buffer[4096] = {};
    const int n = root(buffer, sizeof buffer);
    return n >= 0 && n < static_cast<int>(sizeof buffer) ? std::string(buffer, static_cast<size_t>(n))
                                                         : std::string();
  }
  bool Unload() {
    const bool ok = dlclose(handle) == 0;
    handle = nullptr;
    return ok;
  }
};

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

std::string ThisProgramsFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

TEST(LibraryLoad, LoadingMakesNothingAndUnloadingFreesEverything) {
  const auto before = Listing(ThisProgramsFolder());
  {
    Library lib;
    ASSERT_TRUE(lib.Load()) << dlerror();
    EXPECT_EQ(lib.alive(), 0u);
    ASSERT_TRUE(lib.Unload());
  }
  EXPECT_EQ(dlopen(DEVICELIB_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(Listing(ThisProgramsFolder()), before);
}

TEST(LibraryLoad, AReloadedLibraryStartsFromTheLoadState) {
  TempFolder tmp;
  Library lib;
  ASSERT_TRUE(lib.Load()) << dlerror();
  lib.setHost((tmp / "64/host").c_str());
  EXPECT_EQ(lib.Root(), tmp.path() + "/");
  EXPECT_NE(lib.alive(), 0u);  // the executable path and the folder tree now exist
  ASSERT_TRUE(lib.Unload());
  ASSERT_EQ(dlopen(DEVICELIB_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";

  ASSERT_TRUE(lib.Load()) << dlerror();
  EXPECT_EQ(lib.alive(), 0u);
  // The seam and the tree of the first load are gone: the tree hangs below this program again.
  EXPECT_EQ(lib.Root(), ThisProgramsFolder());
  ASSERT_TRUE(lib.Unload());
  EXPECT_EQ(dlopen(DEVICELIB_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
