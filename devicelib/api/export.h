#pragma once
// Marks the C functions that the library exports; everything else stays hidden.
#define DEVICELIB_EXPORT extern "C" __attribute__((visibility("default")))
