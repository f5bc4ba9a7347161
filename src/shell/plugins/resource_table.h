#pragma once
// Objects the page holds by id between calls (an offered update, ...) until it closes them
// with "plugin:resources|close".
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace pacewise::shell {

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  std::uint64_t add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = next_id_++;
    resources_[id] = std::move(resource);
    return id;
  }
  template <typename T>
  std::shared_ptr<T> get(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    auto it = resources_.find(id);
    return it == resources_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  bool close(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    return resources_.erase(id) > 0;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<Resource>> resources_;
  std::uint64_t next_id_ = 1;
};

}  // namespace pacewise::shell
