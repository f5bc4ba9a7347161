#pragma once
// Series repairs of the measure processing.
#include <cstdint>

// Stretches of equal non-zero speed samples shorter than 2 s become a straight line to the
// sample after them (a logger that repeats its last value while the sensor has none).
void RepairSpeedSteps(float* series, uint32_t count, uint32_t periodMs);
// Every sample from k to count - k - 1 becomes the mean of the 2k + 1 samples around it.
void MovingAverage(float* series, uint32_t count, uint32_t k);
