/*
 * Tracks live objects as bits, not counts: two marks of one kind share a bit, and the first
 * destroyed clears it.
 */
#include "foundation/process/first_use_objects.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_alive{0};
}

FirstUseObjectMark::FirstUseObjectMark(FirstUseObject which) : which_(which) {
  g_alive.fetch_or(static_cast<uint32_t>(which));
}

FirstUseObjectMark::~FirstUseObjectMark() {
  g_alive.fetch_and(~static_cast<uint32_t>(which_));
}

uint32_t AliveFirstUseObjects() {
  return g_alive.load();
}
