#pragma once
// What the packet channels call to turn one raw sample of a channel into a value and into text.
// Each reader has converters of its own; the plain-number converter serves both.
#include <cstdint>
#include <string>

class IConverter {
 public:
  virtual ~IConverter() = default;
  // true when a value was produced (false for special raw values, out then holds the fallback).
  virtual bool ConvertToFloat(const uint8_t* raw, float& out) = 0;
  virtual bool ConvertToDouble(const uint8_t* raw, double& out) = 0;
  // true when a plain value text was produced.
  virtual bool FormatWide(const uint8_t* raw, std::u16string& out) = 0;
  virtual bool Format(const uint8_t* raw, std::string& out) = 0;
  virtual bool IsValid() = 0;
  // The value with any special-value flag dropped.
  virtual float ToValue(const uint8_t* raw) = 0;
  virtual float ToFloat(const uint8_t* raw) = 0;
  virtual double ToDouble(const uint8_t* raw) = 0;
  virtual int32_t SetDecimals(int32_t decimals) = 0;
};
