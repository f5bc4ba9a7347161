#pragma once
#include "config/page_files.h"

namespace pacewise::shell {

// The page files built into the program (generated at build time from src-frontend/dist).
config::PageFileTable embedded_page_files();

}  // namespace pacewise::shell
