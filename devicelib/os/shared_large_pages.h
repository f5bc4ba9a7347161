#pragma once
// Buffers under the 2 MiB of a large page that are made together and live about as long as each
// other (the append windows of an open's channel stores) are laid one after the other in shared
// blocks of large pages: on their own each would be faulted 4 KiB at a time, and a fresh page
// costs a fault whatever the buffer's size, so a short file would pay per megabyte many times
// what a long one pays. A block goes back to the system when its last buffer is freed. A buffer's
// pages are faulted in on one of the library's workers (os/worker_pool.h) as it is handed out,
// so that its taker, who writes it soon after, seldom meets a fresh page.
#include <cstddef>

namespace os {

// The size of a large page, the unit in which large-page memory is laid out.
inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// Owns one buffer; an empty one holds nothing. The bytes are left as the system gives them
// (zeros the first time a block's page is touched, whatever an earlier buffer left otherwise).
class SharedLargePages {
 public:
  SharedLargePages() = default;
  // An empty buffer when the memory cannot be had. Safe to call from several threads.
  explicit SharedLargePages(size_t bytes) noexcept;
  SharedLargePages(SharedLargePages&& other) noexcept;
  SharedLargePages& operator=(SharedLargePages&& other) noexcept;
  SharedLargePages(const SharedLargePages&) = delete;
  SharedLargePages& operator=(const SharedLargePages&) = delete;
  ~SharedLargePages();

  unsigned char* Data() const { return data_; }

 private:
  void Free() noexcept;
  unsigned char* data_ = nullptr;
};

}  // namespace os
