#include "lib/media/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/unique_fd.h"

extern char** environ;

namespace pacewise {

namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  platform::UniqueFd read, write;
  bool open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read.reset(fds[0]);
    write.reset(fds[1]);
    return true;
  }
};

// Reads both pipes to their ends together, so a child that fills one of them never blocks.
// Kills the child when the deadline passes and keeps reading until the pipes close.
bool drain(Pipe& out, Pipe& err, ChildProcessResult& result, pid_t pid,
           std::optional<Clock::time_point> deadline) {
  bool killed = false;
  char buffer[65536];
  while (out.read || err.read) {
    pollfd fds[2];
    int count = 0;
    if (out.read) fds[count++] = {out.read.get(), POLLIN, 0};
    if (err.read) fds[count++] = {err.read.get(), POLLIN, 0};
    int timeout = -1;
    if (deadline && !killed) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      timeout = left > 0 ? static_cast<int>(left) : 0;
    }
    int r = ::poll(fds, static_cast<nfds_t>(count), timeout);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (r == 0) {
      ::kill(-pid, SIGKILL);
      killed = true;
      continue;
    }
    for (int i = 0; i < count; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      bool is_out = fds[i].fd == out.read.get();
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        (is_out ? out : err).read.reset();
        continue;
      }
      (is_out ? result.standard_output : result.standard_error).append(buffer, static_cast<std::size_t>(n));
    }
  }
  return killed;
}

// The children under way, by process group; a child leaves it before it is reaped, so no
// signal ever reaches a group whose number the system has given out again.
class RunningChildren {
 public:
  void add(pid_t group) {
    const std::lock_guard<std::mutex> lock(mutex_);
    groups_.insert(group);
    if (ending_) ::kill(-group, SIGTERM);
  }
  void remove(pid_t group) {
    const std::lock_guard<std::mutex> lock(mutex_);
    groups_.erase(group);
  }
  void end_all() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    for (pid_t group : groups_) ::kill(-group, SIGTERM);
  }

 private:
  std::mutex mutex_;
  std::set<pid_t> groups_;
  bool ending_ = false;
};

RunningChildren& running_children() {
  static RunningChildren children;
  return children;
}

}  // namespace

void end_child_processes() {
  running_children().end_all();
}

ChildProcessResult run_child_process(const std::vector<std::string>& argv,
                                     const ChildProcessOptions& options) {
  ChildProcessResult result;
  if (argv.empty()) {
    result.start_error = std::strerror(EINVAL);
    return result;
  }
  Pipe out, err;
  if (options.capture_output && (!out.open() || !err.open())) {
    result.start_error = std::strerror(errno);
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (options.capture_output) {
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // The child starts with default signal handling and nothing blocked, whatever this
  // process ignores (SIGPIPE) or blocks.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // A group of its own, so a time-out ends whatever the program itself started too.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    result.start_error = std::strerror(rc);
    return result;
  }
  result.started = true;
  running_children().add(pid);
  out.write.reset();
  err.write.reset();

  std::optional<Clock::time_point> deadline;
  if (options.time_limit) deadline = Clock::now() + *options.time_limit;
  bool killed = false;
  if (options.capture_output) killed = drain(out, err, result, pid, deadline);

  // Waited for without reaping first, so that the child leaves the running ones while its
  // number is still its own.
  for (;;) {
    siginfo_t info{};
    const int flags = WEXITED | WNOWAIT | ((deadline && !killed) ? WNOHANG : 0);
    const int w = ::waitid(P_PID, static_cast<id_t>(pid), &info, flags);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {  // reaped elsewhere: the exit code is lost, which is no success
      running_children().remove(pid);
      result.exit_code = -1;
      return result;
    }
    if (info.si_pid == 0) {  // only without captured output: poll the child against its deadline
      if (Clock::now() >= *deadline) {
        ::kill(-pid, SIGKILL);
        killed = true;
      } else {
        ::usleep(10000);
      }
      continue;
    }
    break;
  }
  running_children().remove(pid);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.timed_out = killed;
  if (WIFEXITED(status))
    result.exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.exit_code = 128 + WTERMSIG(status);
  return result;
}

}  // namespace pacewise
