#pragma once
// Piecewise interpolation through knots: linear, cubic (band-solved) or Hermite (three-point
// slopes). Outside the knots the curve continues as a quadratic through the end value.
#include <vector>

class CCubicSpline {
 public:
  enum Kind { kLinear = 10, kCubic = 30, kHermite = 31 };
  enum EndCondition { kFirstDerivative = 1, kSecondDerivative = 2, kNotAKnot = 3 };

  // End conditions used by the next Build; the default is a natural spline (second
  // derivative 0 at both ends).
  void SetEndConditions(int leftKind, double leftValue, int rightKind, double rightValue);

  // Knots must be strictly increasing. Cubic and Hermite need three knots: with two the
  // spline is built linear, with one it is constant, with none it evaluates to 0.
  void Build(const std::vector<double>& x, const std::vector<double>& y, int kind);
  double Evaluate(double x) const;
  // c and d from the slopes b.
  void SetCoefficientsFromSlopes();

  int GetKind() const { return kind_; }
  const std::vector<double>& B() const { return b_; }
  const std::vector<double>& C() const { return c_; }
  const std::vector<double>& D() const { return d_; }

 private:
  void BuildLinear();
  void BuildCubic();
  void BuildHermite();

  std::vector<double> x_, y_, b_, c_, d_;
  double c0_ = 0.0;
  int kind_ = kCubic;
  int leftKind_ = kSecondDerivative;
  int rightKind_ = kSecondDerivative;
  double leftValue_ = 0.0;
  double rightValue_ = 0.0;
};
