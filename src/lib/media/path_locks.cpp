/*
 * Keeps a table of mutexes by key, where an entry exists only while some PathLock holds or awaits
 * it. The table's own mutex guards the map and the user counts, and is released before the wait
 * for a key, so one busy path does not hold up the others.
 */
#include "lib/media/path_locks.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace pacewise {

struct PathLock::Entry {
  std::mutex mutex;
  int users = 0;
};

namespace {

struct Table {
  std::mutex mutex;
  std::map<std::string, PathLock::Entry> entries;
};

Table& table() {
  static Table* t = new Table;  // used by conversions that may outlive static destruction
  return *t;
}

}  // namespace

PathLock::PathLock(const std::string& key) : key_(key) {
  {
    std::lock_guard guard(table().mutex);
    entry_ = &table().entries[key_];
    // Counted before the wait, so the holder's destructor cannot erase an entry that another
    // thread is blocked on.
    ++entry_->users;
  }
  entry_->mutex.lock();
}

PathLock::~PathLock() {
  entry_->mutex.unlock();
  std::lock_guard guard(table().mutex);
  if (--entry_->users == 0) table().entries.erase(key_);
}

std::string path_lock_key(const std::string& path) {
  std::error_code ec;
  auto canonical = std::filesystem::weakly_canonical(path, ec);
  return ec ? std::filesystem::path(path).lexically_normal().string() : canonical.string();
}

}  // namespace pacewise
