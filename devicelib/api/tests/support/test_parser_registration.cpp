// Built only into the test-parser variant of the library: tagged files (and the inflated form of
// compressed ones) are read by the test parser.
#include "api/file_types.h"
#include "api/tests/support/test_parser.h"

namespace {
[[maybe_unused]] const bool registered = (SetParserMakerForTesting(kFileTypeTagged, &MakeTestParser), true);
}
