#pragma once
// The program's async runtime: a small pool of workers for command tasks and a separate,
// growing pool for blocking work (imports), so a long import never starves the workers.
#include <cstddef>
#include <functional>

namespace pacewise {

class AsyncRuntime {
 public:
  using Job = std::function<void()>;

  // The process-wide runtime, started on first use.
  static AsyncRuntime& instance();

  // Runs a task on a worker thread. Exceptions escaping the job are logged and dropped.
  void spawn(Job job);
  // Runs blocking work on the blocking pool; `on_done` runs on that thread afterwards with
  // nullptr, or with the description of the exception that ended the job abnormally.
  void spawn_blocking(Job job, std::function<void(const char* failure)> on_done);
  // Lets the tasks already spawned run to their end, then ends the threads; what is spawned
  // afterwards is dropped unrun. The program stops the runtime before it exits, so no task
  // still runs (in the device library, say) while the process unloads its libraries.
  void stop();

  AsyncRuntime(std::size_t workers, std::size_t max_blocking);
  ~AsyncRuntime();
  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

 private:
  struct State;
  State* state_;
};

}  // namespace pacewise
