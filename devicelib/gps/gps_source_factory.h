#pragma once
// Where a parser's GPS sources come from: only the stream "GPS" is made on demand.
#include <string>

#include "core/parser/parser.h"

// The source the parser keeps under the name; for "GPS" only, one is made when missing (kind 1:
// 56-byte fixes, kind 100: 73-byte fixes). Statistics events of the source carry fix offsets
// from recordBase. Null for any other name or kind.
IRkGpsTrace* GetOrCreateGpsSource(CParser& parser, const std::string& name, int kind, const void* recordBase);
