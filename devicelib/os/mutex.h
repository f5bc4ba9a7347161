#pragma once
// The one lock the library takes (around the unit profile's document).
#include <mutex>

namespace os {
using Mutex = std::mutex;
using MutexLock = std::lock_guard<std::mutex>;
}  // namespace os
