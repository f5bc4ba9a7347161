#pragma once
// Operating-system paths as UTF-16 and back, losslessly: a path's bytes need not be UTF-8, so
// a byte that starts no valid UTF-8 sequence becomes the lone surrogate U+DC00 + byte
// (U+DC80..U+DCFF) and turns back into that byte, as other runtimes do. Every path the system
// can name survives the round trip.
#include <string>

namespace os {

std::u16string WidePath(const std::string& native);

// The bytes of a path for a system call; false when it holds a zero unit.
bool NativePath(const std::u16string& path, std::string* out);

}  // namespace os
