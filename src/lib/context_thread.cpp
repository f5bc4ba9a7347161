/*
 * Starts one thread with a fixed stack size, runs the given callback there and joins it, so the
 * caller blocks until the result is ready. Caller and thread share one job on the caller's stack;
 * the join keeps it alive long enough and makes its fields readable without a lock. The function
 * returns only with a built context: a failed start or a failed build ends the process.
 */
#include "lib/context_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "lib/fatal_error.h"

namespace pacewise {

namespace {

struct ContextJob {
  const std::function<config::AppContext()>* build;
  std::optional<config::AppContext> context;
  std::string failure;
};

void* run_context_job(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  pthread_setname_np(pthread_self(), "app-context");
  // An exception that left a thread's start function would terminate the process, so its text is
  // carried to the joining thread instead.
  try {
    job->context = (*job->build)();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

}  // namespace

config::AppContext build_context_on_thread(const std::function<config::AppContext()>& build) {
  ContextJob job{&build, std::nullopt, {}};
  pthread_attr_t attr;
  int error = pthread_attr_init(&attr);
  if (error == 0) error = pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  if (error == 0) error = pthread_create(&thread, &attr, run_context_job, &job);
  pthread_attr_destroy(&attr);
  if (error != 0) {
    fatal_error(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  }
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::fprintf(stderr, "pacewise: the generated application context failed during its creation: %s\n",
                 job.failure.c_str());
    std::fflush(stderr);
    std::_Exit(101);
  }
  return std::move(*job.context);
}

}  // namespace pacewise
