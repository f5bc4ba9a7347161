/*
 * Implements the three formulas in float arithmetic, with float literals so nothing widens to
 * double; the names do not depend on the parameter.
 */
#include "core/numeric/scalers.h"

float CScalerDifference::Scale(float x) const {
  return x - (1010.0f - parameter_);
}
std::string CScalerDifference::GetName() const {
  return "subtract";
}

float CScalerPercent1::Scale(float x) const {
  return parameter_ / 1010.0f * x;
}
std::string CScalerPercent1::GetName() const {
  return "percent";
}

float CScalerPercent2::Scale(float x) const {
  return x * parameter_;
}
std::string CScalerPercent2::GetName() const {
  return "percent 2";
}
