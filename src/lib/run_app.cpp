#include "lib/run_app.h"

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "common/async_runtime.h"
#include "lib/app_plugins.h"
#include "lib/context_thread.h"
#include "lib/dispatch_app_command.h"
#include "lib/fatal_error.h"
#include "lib/media/child_process.h"
#include "lib/setup_app.h"
#include "shell/app_builder.h"
#include "shell/embedded_page_files.h"
#include "shell/test_seams.h"

namespace pacewise {

void run_app() {
  shell::test_seams::print_stack_on_crash();
  shell::AppBuilder builder;
  for (auto& plugin : app_plugins()) builder.plugin(std::move(plugin));
  builder.invoke_handler(dispatch_app_command);
  builder.setup([picked = builder.picked_names()] { setup_app(picked); });

  config::AppContext context = build_context_on_thread([] {
    if (PACEWISE_TEST_SEAM("PACEWISE_TEST_FAIL_CONTEXT")) {
      throw std::runtime_error("context build failed on request of the test seam");
    }
    return config::app_context(shell::embedded_page_files());
  });

  int code = 0;
  try {
    code = builder.run(std::move(context));
  } catch (const std::exception& e) {
    fatal_error(std::string("error while running application: ") + e.what());
  }
  // Imports and conversions still under way end before the process exits: the device library
  // must not be unloaded, nor the process's libraries torn down, under a running task. A
  // conversion is ended rather than waited for (it removes its unfinished file).
  end_child_processes();
  AsyncRuntime::instance().stop();
  std::exit(code);
}

}  // namespace pacewise
