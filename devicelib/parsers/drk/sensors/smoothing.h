#pragma once
// The low-pass filter of DRK measures: a 13-tap symmetric FIR whose delay is then removed by
// shifting the result back by the lag that best matches the input.
#include <cstddef>

// In place; fewer than 15 samples stay as they are.
void PhaseCompensatedSmoothing(float* samples, size_t count);
