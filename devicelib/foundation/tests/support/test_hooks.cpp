// Test hooks, built only into the test-hooks variant of the library: they let a test that loads
// the shared library see its process-wide state and root its folder tree in a temporary folder.
#include <cstring>

#include "foundation/fs/app_folders.h"
#include "foundation/process/first_use_objects.h"
#include "foundation/text/encoding.h"
#include "kelvane_device_library.h"
#include "os/host_paths.h"

// Bit set of the first-use objects alive now (FirstUseObject values).
extern "C" KELVANE_EXPORT unsigned devicelib_internal_alive_objects(void) {
  return AliveFirstUseObjects();
}

// Makes the library take utf8Path as the host executable's path (null or empty: the real one).
// Only effective before the folder tree is first used.
extern "C" KELVANE_EXPORT void devicelib_internal_set_host_executable_path(const char* utf8Path) {
  os::SetHostExecutablePathForTesting(utf8Path ? utf8Path : "");
}

// Copies the root of the folder tree as UTF-8 with its terminator when it fits; answers its
// length without the terminator.
extern "C" KELVANE_EXPORT int devicelib_internal_folder_tree_root(char* buffer, int capacity) {
  const std::string root = WStrToUtf8(CAppFolders::Instance().GetRootFolder());
  if (buffer && capacity > static_cast<int>(root.size())) std::memcpy(buffer, root.c_str(), root.size() + 1);
  return static_cast<int>(root.size());
}
