// The library loaded as the host program loads it for each import: a unit set during one load
// is in "units.xml" and is the user's unit again after the library was unloaded and loaded anew.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "foundation/tests/temp_folder.h"

namespace {

// Loads the library with dlopen, looks up its C functions by name and drives it through three
// loads to show that a unit lives on in the file and not in leftover memory. Load must come first,
// since it fills the function pointers and hands over the host path from which the profile folder
// follows. After Unload those pointers refer to unmapped code until the next Load sets them again.
struct UnitsLibrary {
  void* handle = nullptr;
  void (*setHost)(const char*) = nullptr;
  unsigned (*alive)() = nullptr;
  int (*getUnit)(unsigned, char*, int) = nullptr;
  void (*setUnit)(unsigned, const char*) = nullptr;

  bool Load(const std::string& host) {
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a call.
    handle = dlopen(DEVICELIB_UNITS_TEST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    setHost =
        reinterpret_cast<void (*)(const char*)>(dlsym(handle, "devicelib_internal_set_host_executable_path"));
    alive = reinterpret_cast<unsigned (*)()>(dlsym(handle, "devicelib_internal_alive_objects"));
    getUnit = reinterpret_cast<int (*)(unsigned, char*, int)>(dlsym(handle, "devicelib_test_get_user_unit"));
    setUnit =
        reinterpret_cast<void (*)(unsigned, const char*)>(dlsym(handle, "devicelib_test_set_user_unit"));
    if (!setHost || !alive || !getUnit || !setUnit) return false;
    setHost(host.c_str());
    return true;
  }
  std::string Unit(unsigned code) const {
    char buffer[64] = {};
    const int n = getUnit(code, buffer, sizeof buffer);
    // The result is taken as the text's length. A negative value, or one of 64 and more that would
    // not fit the buffer, becomes "?" and fails the comparison.
    return n >= 0 && n < static_cast<int>(sizeof buffer) ? std::string(buffer, static_cast<size_t>(n)) : "?";
  }
  bool Unload() {
    const bool ok = dlclose(handle) == 0;
    handle = nullptr;
    // dlclose may succeed while the library stays mapped. RTLD_NOLOAD loads nothing and returns
    // null only if the library is really gone.
    return ok && dlopen(DEVICELIB_UNITS_TEST_LIBRARY, RTLD_NOW | RTLD_NOLOAD) == nullptr;
  }
};

TEST(UnitsLibrary, AUnitChangeSurvivesUnloadAndLoad) {
  TempFolder tmp;
  const std::string host = tmp / "host";
  const std::string profile = tmp / "user/profiles/units.xml";
  UnitsLibrary lib;

  ASSERT_TRUE(lib.Load(host)) << dlerror();
  EXPECT_EQ(lib.alive(), 0u);
  EXPECT_EQ(lib.Unit(16), "km/h");  // first use: a fresh profile
  ASSERT_TRUE(Exists(profile));
  lib.setUnit(16, "mph");
  EXPECT_NE(ReadFile(profile).find("Unit=\"mph\""), std::string::npos) << "written at once";
  ASSERT_TRUE(lib.Unload()) << "the library stayed loaded";

  ASSERT_TRUE(lib.Load(host)) << dlerror();
  EXPECT_EQ(lib.alive(), 0u) << "nothing of the first load survived";
  EXPECT_EQ(lib.Unit(16), "mph");
  EXPECT_EQ(lib.Unit(20), "mph") << "the speed system followed";
  lib.setUnit(16, "km/h");
  ASSERT_TRUE(lib.Unload());

  ASSERT_TRUE(lib.Load(host)) << dlerror();
  EXPECT_EQ(lib.Unit(16), "km/h");
  ASSERT_TRUE(lib.Unload());
  // No load took the file written by the one before it for unreadable, as it would then have been
  // moved to this name.
  EXPECT_FALSE(Exists(profile + "_err"));
}

}  // namespace
