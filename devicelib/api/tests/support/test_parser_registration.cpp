// Built only into the test-parser variant of the library: tagged files (and the inflated form of
// compressed ones) are read by the test parser.
#include "api/file_types.h"
#include "api/tests/support/test_parser.h"

#include "api/zlib_inflate.h"
#include "kelvane_device_library.h"

namespace {
[[maybe_unused]] const bool registered = (SetParserMakerForTesting(kFileTypeTagged, &MakeTestParser), true);
}

// Lowers the inflation limit (0: back to the built-in one), so that a test of the refusal need
// not write gigabytes.
extern "C" KELVANE_EXPORT void devicelib_internal_set_inflation_limit(unsigned long long limit) {
  SetInflationLimitForTesting(limit);
}
