#pragma once
#include <memory>
#include <vector>

#include "shell/plugin.h"

namespace pacewise {

// The shell plugins in registration order: dialog, fs, shell, http, updater, process, then
// the credential store and the table of objects the page holds by id.
std::vector<std::unique_ptr<shell::Plugin>> app_plugins();

}  // namespace pacewise
