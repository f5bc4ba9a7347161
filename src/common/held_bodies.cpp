/*
 * Keeps at most one body in a mutex-guarded map, so find() and release() succeed only for the
 * handle that hold() gave last.
 */
#include "common/held_bodies.h"

#include <utility>

namespace pacewise {

HeldBodies& HeldBodies::instance() {
  static HeldBodies bodies;
  return bodies;
}

std::uint64_t HeldBodies::hold(std::shared_ptr<const HeldBody> body) {
  std::unordered_map<std::uint64_t, std::shared_ptr<const HeldBody>> earlier;
  std::lock_guard lock(mutex_);
  earlier.swap(bodies_);  // freed after the lock is released (declared before it)
  const std::uint64_t handle = next_++;
  bodies_.emplace(handle, std::move(body));
  return handle;
}

std::shared_ptr<const HeldBody> HeldBodies::find(std::uint64_t handle) const {
  std::lock_guard lock(mutex_);
  auto it = bodies_.find(handle);
  return it == bodies_.end() ? nullptr : it->second;
}

bool HeldBodies::release(std::uint64_t handle) {
  // Declared before the lock and so destroyed after it: if this is the last reference, the body is
  // freed with the mutex already released.
  std::shared_ptr<const HeldBody> gone;
  std::lock_guard lock(mutex_);
  auto it = bodies_.find(handle);
  if (it == bodies_.end()) return false;
  gone = std::move(it->second);
  bodies_.erase(it);
  return true;
}

}  // namespace pacewise
