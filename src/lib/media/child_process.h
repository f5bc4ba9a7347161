#pragma once
// Runs a program from an argument vector (never through a shell) and waits for it.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pacewise {

struct ChildProcessOptions {
  bool capture_output = true;  // else standard output and error go to /dev/null
  // Killed when still running after this long; nullopt waits for ever.
  std::optional<std::chrono::milliseconds> time_limit;
};

struct ChildProcessResult {
  bool started = false;
  std::string start_error;  // the system's text when it could not be started
  int exit_code = 0;        // a signal's end is reported as 128 plus the signal number
  bool timed_out = false;
  std::string standard_output;
  std::string standard_error;
};

// argv[0] is the program: a path, or a bare name looked up on PATH. Standard input is
// /dev/null; the working folder and the environment are the caller's.
ChildProcessResult run_child_process(const std::vector<std::string>& argv,
                                     const ChildProcessOptions& options = {});

// The program is ending: every child still running, and every one started from now on, is
// asked to end (SIGTERM to its group), so that no conversion keeps the process alive, or
// writes on, after its window has closed.
void end_child_processes();

}  // namespace pacewise
