#pragma once
// Asks GNU units (Debian package "units") for the value of an expression in a unit, so the
// expected conversions come from an outside tool, not from our own tables.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

inline std::optional<double> AskGnuUnits(const std::string& have, const std::string& want) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<const char*> argv = {"units", "-d", "15", "-t", "--", have.c_str(), want.c_str(), nullptr};
    execvp("units", const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(out.c_str(), &end);
  if (end == out.c_str()) return std::nullopt;
  return value;
}
