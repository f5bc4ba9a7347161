/*
 * Gives callers one interface for turning a value into another by a formula with a single stored
 * number. The base class keeps that number and three final subclasses supply the formula and a
 * name.
 */
#pragma once
// Single-precision value scalers with one parameter p.
#include <string>

class CScaler {
 public:
  explicit CScaler(float parameter) : parameter_(parameter) {}
  // Virtual so that a scaler can be deleted through a CScaler pointer.
  virtual ~CScaler() = default;
  virtual float Scale(float x) const = 0;
  virtual std::string GetName() const = 0;
  float GetParameter() const { return parameter_; }

 protected:
  float parameter_;
};

// x - (1010 - p)
class CScalerDifference final : public CScaler {
 public:
  using CScaler::CScaler;
  float Scale(float x) const override;
  std::string GetName() const override;
};

// p / 1010 * x
class CScalerPercent1 final : public CScaler {
 public:
  using CScaler::CScaler;
  float Scale(float x) const override;
  std::string GetName() const override;
};

// x * p
class CScalerPercent2 final : public CScaler {
 public:
  using CScaler::CScaler;
  float Scale(float x) const override;
  std::string GetName() const override;
};
