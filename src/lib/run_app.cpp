#include "lib/run_app.h"

#include <cstdio>
#include <cstdlib>

namespace pacewise {

void run_app() {
  std::fputs("pacewise: the desktop shell is not built yet\n", stderr);
  std::exit(1);
}

}  // namespace pacewise
