#pragma once
// Builds the application context on a short-lived thread with a large stack while the calling
// thread waits.
#include <functional>

#include "config/app_context.h"

namespace pacewise {

inline constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;

// Runs `build` on a thread named "app-context" with an 8 MiB stack and answers its context.
// The thread cannot be started: a fatal error. `build` fails (throws): one line on standard
// error and exit code 101.
config::AppContext build_context_on_thread(const std::function<config::AppContext()>& build);

}  // namespace pacewise
