#pragma once
// A test's own folder under /tmp, which is one of the video server's roots and is writable in
// CI, where HOME is /root.
#include "testing/temp_folder.h"

namespace pacewise::testing {

class TestFolder : public TempFolder {
 public:
  TestFolder() : TempFolder("pacewise-test", "/tmp") {}
};

}  // namespace pacewise::testing
