#pragma once
#include "common/command_call.h"

namespace pacewise::fof {

// Body of the `parse_fof_file` command; runs on a runtime worker, moves the import to the
// blocking pool and answers the call itself with the ImportedSession JSON or an error text.
// With "holdRecord": true the record stays on the native side as an upload body
// (common/held_bodies.h) and the answer is its summary and handle; "importId" then names the
// page channel that hears the import's progress and the id that `cancel_fof_import` takes.
void parse_fof_file_command(CommandCall call);

// `cancel_fof_import {importId}`: the import ends at its next step with "Import cancelled".
void cancel_fof_import_command(CommandCall call);
// `release_parsed_record {handle}`: frees a held record; answers whether the handle named one.
void release_parsed_record_command(CommandCall call);

}  // namespace pacewise::fof
