#pragma once
// Readers of one plain little-endian number at a raw pointer, one class per width and
// signedness. The float forms round; the double forms are exact (a float widens exactly).
#include <cstdint>
#include <memory>

class IGetVal {
 public:
  virtual ~IGetVal() = default;
  // Both answer true after storing the value.
  virtual bool ReadDouble(const uint8_t* raw, double& out) = 0;
  virtual bool ReadFloat(const uint8_t* raw, float& out) = 0;
  virtual float FloatAt(const uint8_t* raw) = 0;
  virtual double DoubleAt(const uint8_t* raw) = 0;
};

class CGetValS8;
class CGetValU8;
class CGetValS16;
class CGetValU16;
class CGetValS32;
class CGetValU32;
class CGetValFloat;
class CGetValDouble;

// The reader for a channel data type, or null for types that are not plain numbers.
std::unique_ptr<IGetVal> MakeGetValForDataType(uint32_t dataType);
