#pragma once
// The names the page knows the user's picks by. A path that is not UTF-8 reaches the page with
// its bad bytes as U+FFFD (JSON cannot hold them); when the page hands such a display name
// back, the path the system knows the file by is found here. Safe to use from any thread.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "common/result.h"

namespace pacewise {

class PickedNames {
 public:
  // Remembers `path` and answers the name the page gets for it.
  std::string remember(const std::string& path);

  // The system's path for a name from the page: the one remembered pick shown under that
  // name, else the name itself; an error when several picks share the name.
  Result<std::string> system_path(std::string_view page_path) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::set<std::string>, std::less<>> by_display_name_;
};

}  // namespace pacewise
