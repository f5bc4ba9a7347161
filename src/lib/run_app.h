#pragma once

namespace pacewise {

// Builds the application on the desktop shell and runs its event loop; does not return
// while the program runs.
[[noreturn]] void run_app();

}  // namespace pacewise
