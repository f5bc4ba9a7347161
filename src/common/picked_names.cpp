/*
 * Groups picked paths by their lossy UTF-8 form under one mutex, so that a display name leads back
 * to the single path behind it, or to an error.
 */
#include "common/picked_names.h"

#include "common/utf8_text.h"

namespace pacewise {

std::string PickedNames::remember(const std::string& path) {
  std::string shown = utf8_lossy(path);
  std::lock_guard lock(mutex_);
  // The set drops a path picked twice, so only different paths can make a name ambiguous.
  by_display_name_[shown].insert(path);
  return shown;
}

Result<std::string> PickedNames::system_path(std::string_view page_path) const {
  std::lock_guard lock(mutex_);
  auto it = by_display_name_.find(page_path);
  if (it == by_display_name_.end()) return std::string(page_path);
  if (it->second.size() > 1)
    return ErrorText{"several picked files are shown under the name " + std::string(page_path) +
                     " (their names are not valid UTF-8), so the program cannot tell which one is meant: " +
                     "rename them and pick the file again"};
  return *it->second.begin();
}

}  // namespace pacewise
