#pragma once
// The formula machinery's view of a loaded ".drk" file.
#include <cstdint>

class CDRK;

// Measure index of file from its sample `first` onto periodMs: n values into out (zeros where the
// measure has none; all zeros for an unknown index).
void ResampleMeasure(CDRK& file, int32_t index, uint32_t first, int16_t periodMs, float* out, uint32_t n);
