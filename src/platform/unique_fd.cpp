#include "platform/unique_fd.h"

#include <unistd.h>

namespace pacewise::platform {

void UniqueFd::reset(int fd) noexcept {
  // A close that fails still releases the descriptor on Linux; retrying could close another.
  if (fd_ >= 0) (void)::close(fd_);
  fd_ = fd;
}

}  // namespace pacewise::platform
