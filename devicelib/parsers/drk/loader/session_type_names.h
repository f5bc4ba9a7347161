#pragma once
// The English name of a ".drk" file's session-type code.
#include <cstdint>
#include <string>

// An unknown code gives the empty text.
std::string SessionTypeName(int32_t code);
