#pragma once
#include "common/command_call.h"

namespace pacewise::fof {

// Body of the `parse_fof_file` command; runs on a runtime worker, moves the import to the
// blocking pool and answers the call itself with the ImportedSession JSON or an error text.
void parse_fof_file_command(CommandCall call);

}  // namespace pacewise::fof
