#pragma once
// The companion step of other parsers: what a ".drk" file of the same name tells about the
// session, read from its header and fixed blocks only.
#include "core/parser/parser.h"

// The descriptive part of the ".drk" file at the parser's path (racer, vehicle, championship,
// track, session type) into its current session. False when that file's header and blocks could
// not be read: then nothing is set.
bool LoadCompanionInfo(CParser& parser);
