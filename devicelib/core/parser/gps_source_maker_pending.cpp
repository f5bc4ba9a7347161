#include "core/parser/gps_source_maker.h"

// The library has no GPS source classes yet: no source is made.
std::unique_ptr<IRkGpsTrace> MakeGpsSource(int, const uint8_t*, const std::u16string&) {
  return nullptr;
}
