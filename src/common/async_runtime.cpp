#include "common/async_runtime.h"

#include <exception>
#include <thread>

#include "common/thread_pool.h"

namespace pacewise {

struct AsyncRuntime::State {
  ThreadPool workers;
  ThreadPool blocking;
  State(std::size_t w, std::size_t b) : workers(w, w), blocking(0, b) {}
};

AsyncRuntime& AsyncRuntime::instance() {
  // Never destroyed: a task may still spawn others while static objects go; stop() ends it.
  static AsyncRuntime* runtime = [] {
    unsigned cores = std::thread::hardware_concurrency();
    return new AsyncRuntime(cores ? cores : 2, 512);
  }();
  return *runtime;
}

AsyncRuntime::AsyncRuntime(std::size_t workers, std::size_t max_blocking)
    : state_(new State(workers, max_blocking)) {}

AsyncRuntime::~AsyncRuntime() {
  delete state_;
}

void AsyncRuntime::spawn(Job job) {
  state_->workers.post(std::move(job));
}

void AsyncRuntime::stop() {
  // Tasks spawn blocking work, so the workers end first.
  state_->workers.stop();
  state_->blocking.stop();
}

void AsyncRuntime::spawn_blocking(Job job, std::function<void(const char*)> on_done) {
  state_->blocking.post([job = std::move(job), on_done = std::move(on_done)] {
    try {
      job();
    } catch (const std::exception& e) {
      on_done(e.what());
      return;
    } catch (...) {
      on_done("task panicked");
      return;
    }
    on_done(nullptr);
  });
}

}  // namespace pacewise
