#pragma once
// The plugins' tests use the shared test folder.
#include "testing/temp_folder.h"

namespace pacewise::shell::testing {

using TempFolder = ::pacewise::testing::TempFolder;

}  // namespace pacewise::shell::testing
