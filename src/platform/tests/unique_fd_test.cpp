/*
 * Checks UniqueFd against the kernel's own view: the ends of a pipe are owned, moved and closed,
 * and is_open asks after each step whether the number still names a descriptor.
 */
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>

namespace pacewise::platform {
namespace {

bool is_open(int fd) {
  // F_GETFD fails on a closed number. A number reused by a later open would look open, so the
  // tests open nothing between closing and asking.
  return ::fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, ClosesWhatItOwnsOnceAndHandsOverOnMove) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  {
    UniqueFd read_end(fds[0]);
    UniqueFd write_end(fds[1]);
    UniqueFd moved(std::move(read_end));
    EXPECT_FALSE(read_end);
    EXPECT_EQ(moved.get(), fds[0]);
    write_end = std::move(moved);  // closes the write end, takes the read end
    EXPECT_FALSE(is_open(fds[1]));
    EXPECT_TRUE(is_open(fds[0]));
  }
  EXPECT_FALSE(is_open(fds[0]));
}

TEST(UniqueFd, ReleaseGivesTheDescriptorUpAndResetClosesIt) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  UniqueFd a(fds[0]), b(fds[1]);
  // Nothing owns the descriptor from here until b takes it.
  int kept = a.release();
  EXPECT_FALSE(a.valid());
  EXPECT_TRUE(is_open(kept));
  b.reset(kept);
  EXPECT_FALSE(is_open(fds[1]));
  EXPECT_TRUE(is_open(kept));
  b.reset();
  EXPECT_FALSE(is_open(kept));
  EXPECT_EQ(b.get(), -1);
}

}  // namespace
}  // namespace pacewise::platform
