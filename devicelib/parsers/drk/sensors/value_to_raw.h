#pragma once
// Early DRK files (versions 100, 200, 320) store values; the reader turns them back into raw
// samples so that one decoding road serves every version. Many types are re-expressed at the
// same time as the plain linear type 70 whose decoding gives the value back.
#include <cstdint>
#include <span>

class IUserUnitOfMeasureManager;

// typeCode and params may be rewritten; measureKind is written. Every raw value is the result
// truncated toward zero to 32 bits, low 16 bits kept; a non-finite or out-of-range result gives 0.
void DrkValueToRaw(int16_t& typeCode, int16_t& measureKind, const float* values, int16_t* raw,
                   std::span<float, 5> params, uint32_t count, IUserUnitOfMeasureManager& units);
// The same with the process-wide units manager.
void DrkValueToRaw(int16_t& typeCode, int16_t& measureKind, const float* values, int16_t* raw,
                   std::span<float, 5> params, uint32_t count);

// raw = value / P0.
void DrkValueToRawLinear(const float* values, int16_t* raw, std::span<const float, 5> params, uint32_t count);
// The inverse of type 38's square-root speed formula.
void DrkValueToRawQuadratic(const float* values, int16_t* raw, std::span<const float, 5> params,
                            uint32_t count, IUserUnitOfMeasureManager& units);

// The measure kind of a sensor type code (1 for a code the kind table does not list).
int16_t DrkSensorMeasureKind(int16_t typeCode);
// value truncated toward zero to a signed 32-bit integer, low 16 bits; non-finite or out of
// range gives 0.
int16_t DrkRawFromValue(float value);
