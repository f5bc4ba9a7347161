/*
 * Reads test settings from the environment and, once print_stack_on_crash has run, reports a fatal
 * signal on standard error before the process dies of it. The setup does beforehand what a handler
 * cannot do itself; on_crash then writes its line through write_text and raises the signal again.
 */
#include "shell/test_seams.h"

#ifdef PACEWISE_TEST_SEAMS
#include <execinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#endif

namespace pacewise::shell::test_seams {

#ifdef PACEWISE_TEST_SEAMS
std::optional<std::string> value(const char* name) {
  const char* text = std::getenv(name);
  // An empty variable counts as unset.
  if (!text || !*text) return std::nullopt;
  return std::string(text);
}

namespace {

// Uses write alone, since stdio is not async-signal-safe. A short write goes on from where it
// stopped, and an error drops the rest.
void write_text(const char* text) {
  for (size_t left = std::strlen(text); left > 0;) {
    const ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// The signal stays blocked while its handler runs, so the raise at the end takes effect on return.
void on_crash(int signal_number) {
  char thread[17] = {};
  ::prctl(PR_GET_NAME, thread);
  const char* name = sigabbrev_np(signal_number);
  write_text("pacewise: SIG");
  write_text(name ? name : "?");
  write_text(" on thread ");
  write_text(thread);
  write_text("; stack:\n");
  void* frames[64];
  ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);
  // The signal again, now with its default action: the exit status tells it as before.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

void print_stack_on_crash() {
  // backtrace loads its unwinder on first use, which a signal handler must not do.
  void* frame;
  ::backtrace(&frame, 1);
  // After a stack overflow the normal stack has no room for a handler. This one is static because
  // it must outlive the call.
  static char alternate_stack[64 * 1024];
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = on_crash;
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
    ::sigaction(signal_number, &action, nullptr);
}
#endif

}  // namespace pacewise::shell::test_seams
