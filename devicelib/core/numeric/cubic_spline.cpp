/*
 * Fits a piecewise cubic through points and evaluates it, keeping for the segment from x_[i] the
 * polynomial ((d h + c) h + b) h + y with h = x - x_[i]. End conditions are only stored, so they
 * must be set before Build to take effect. Build picks one of three fits, and Evaluate reads the
 * coefficients it leaves. The x values must be strictly increasing, as the fits divide by their
 * spacing and Evaluate searches by bisection.
 */
#include "core/numeric/cubic_spline.h"

#include <algorithm>

#include "core/numeric/band_matrix.h"

void CCubicSpline::SetEndConditions(int leftKind, double leftValue, int rightKind, double rightValue) {
  leftKind_ = leftKind;
  leftValue_ = leftValue;
  rightKind_ = rightKind;
  rightValue_ = rightValue;
}

void CCubicSpline::Build(const std::vector<double>& x, const std::vector<double>& y, int kind) {
  kind_ = kind;
  const size_t n = std::min(x.size(), y.size());
  x_.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
  y_.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
  b_.assign(n, 0.0);
  c_.assign(n, 0.0);
  d_.assign(n, 0.0);
  c0_ = 0.0;
  if (n < 2) return;
  // The cubic fits need three points, so two points give a straight line whatever the kind.
  if (kind == kLinear || n < 3)
    BuildLinear();
  else if (kind == kHermite)
    BuildHermite();
  else
    BuildCubic();
  // Evaluate uses c0_ left of the first point: 0 extends a given slope as a straight line, while
  // c_[0] still shapes the first segment.
  c0_ = leftKind_ == kFirstDerivative ? 0.0 : c_[0];
}

void CCubicSpline::BuildLinear() {
  const size_t n = x_.size();
  for (size_t i = 0; i + 1 < n; ++i) b_[i] = (y_[i + 1] - y_[i]) / (x_[i + 1] - x_[i]);
  b_[n - 1] = b_[n - 2];
}

void CCubicSpline::BuildCubic() {
  const std::vector<double>& x = x_;
  const std::vector<double>& y = y_;
  const size_t n = x.size();
  // A not-a-knot end row spans three columns, so its side needs a second diagonal.
  BandMatrix A(n, leftKind_ == kNotAKnot ? 2 : 1, rightKind_ == kNotAKnot ? 2 : 1);
  std::vector<double> r(n, 0.0);
  for (size_t i = 1; i + 1 < n; ++i) {
    A(i, i - 1) = (x[i] - x[i - 1]) / 3.0;
    A(i, i) = 2.0 * (x[i + 1] - x[i - 1]) / 3.0;
    A(i, i + 1) = (x[i + 1] - x[i]) / 3.0;
    r[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
  }
  if (leftKind_ == kFirstDerivative) {
    A(0, 0) = 2.0 * (x[1] - x[0]);
    A(0, 1) = x[1] - x[0];
    r[0] = 3.0 * ((y[1] - y[0]) / (x[1] - x[0]) - leftValue_);
  } else if (leftKind_ == kNotAKnot) {
    // Asks for equal cubic coefficients in the first two segments: (c1 - c0) / h0 = (c2 - c1) /
    // h1, multiplied out.
    A(0, 0) = -(x[2] - x[1]);
    A(0, 1) = x[2] - x[0];
    A(0, 2) = -(x[1] - x[0]);
    r[0] = 0.0;
  } else {
    // c is half the second derivative, hence 2 c0 = leftValue_: a value of 6 gives c0 = 3.
    A(0, 0) = 2.0;
    A(0, 1) = 0.0;
    r[0] = leftValue_;
  }
  const size_t e = n - 1;
  const double h = x[e] - x[e - 1];
  if (rightKind_ == kFirstDerivative) {
    A(e, e) = 2.0 * h;
    A(e, e - 1) = h;
    r[e] = 3.0 * (rightValue_ - (y[e] - y[e - 1]) / h);
  } else if (rightKind_ == kNotAKnot) {
    A(e, e - 2) = -h;
    A(e, e - 1) = x[e] - x[e - 2];
    A(e, e) = -(x[e - 1] - x[e - 2]);
    r[e] = 0.0;
  } else {
    A(e, e) = 2.0;
    A(e, e - 1) = 0.0;
    r[e] = rightValue_;
  }
  c_ = A.LuSolve(r);
  for (size_t i = 0; i < e; ++i) {
    const double hi = x[i + 1] - x[i];
    d_[i] = (c_[i + 1] - c_[i]) / 3.0 / hi;
    b_[i] = (y[i + 1] - y[i]) / hi - (2.0 * c_[i] + c_[i + 1]) / 3.0 * hi;
  }
  d_[e] = 0.0;
  b_[e] = 3.0 * d_[e - 1] * h * h + 2.0 * c_[e - 1] * h + b_[e - 1];
  // Cleared only now, since the last d_ and b_ come from the solved value; the curve then
  // continues to the right as a line.
  if (rightKind_ == kFirstDerivative) c_[e] = 0.0;
}

void CCubicSpline::BuildHermite() {
  const std::vector<double>& x = x_;
  const std::vector<double>& y = y_;
  const size_t n = x.size();
  for (size_t i = 1; i + 1 < n; ++i) {
    const double g = x[i] - x[i - 1];
    const double h = x[i + 1] - x[i];
    // Slope at x[i] of the parabola through three neighbours: x = 0, 1, 3 and y = 0, 1, 9 give 0.5
    // - 0 + 1.5 = 2.
    b_[i] = (h - g) / (g * h) * y[i] - h / ((g + h) * g) * y[i - 1] + g / ((g + h) * h) * y[i + 1];
  }
  if (leftKind_ == kFirstDerivative) {
    b_[0] = leftValue_;
  } else if (leftKind_ == kSecondDerivative) {
    const double h = x[1] - x[0];
    b_[0] = 0.5 * (-b_[1] - 0.5 * leftValue_ * h + 3.0 * (y[1] - y[0]) / h);
  } else if (leftKind_ == kNotAKnot) {
    const double g = x[1] - x[0];
    const double h = x[2] - x[1];
    b_[0] = (b_[1] + b_[2] - 2.0 * (y[2] - y[1]) / h) * g * g / (h * h) + (2.0 * (y[1] - y[0]) / g - b_[1]);
  }
  const size_t e = n - 1;
  if (rightKind_ == kFirstDerivative) {
    b_[e] = rightValue_;
    c_[e] = 0.0;
  } else if (rightKind_ == kSecondDerivative) {
    const double h = x[e] - x[e - 1];
    b_[e] = 0.5 * (3.0 * (y[e] - y[e - 1]) / h + 0.5 * rightValue_ * h - b_[e - 1]);
    c_[e] = 0.5 * rightValue_;
  } else if (rightKind_ == kNotAKnot) {
    const double h = x[e - 1] - x[e - 2];
    const double g = x[e] - x[e - 1];
    b_[e] = (b_[e - 1] + b_[e - 2] - 2.0 * (y[e - 1] - y[e - 2]) / h) * g * g / (h * h) +
            (2.0 * (y[e] - y[e - 1]) / g - b_[e - 1]);
    c_[e] = (2.0 * b_[e] + b_[e - 1]) / g - 3.0 * (y[e] - y[e - 1]) / (g * g);
  }
  d_[e] = 0.0;
  SetCoefficientsFromSlopes();
}

void CCubicSpline::SetCoefficientsFromSlopes() {
  const size_t n = std::min({x_.size(), y_.size(), b_.size(), c_.size(), d_.size()});
  // Stops before the last point, so the c_ that BuildHermite set there survives.
  for (size_t i = 0; i + 1 < n; ++i) {
    const double h = x_[i + 1] - x_[i];
    c_[i] = (3.0 * (y_[i + 1] - y_[i]) / h - (2.0 * b_[i] + b_[i + 1])) / h;
    d_[i] = ((b_[i + 1] - b_[i]) / (3.0 * h) - 2.0 / 3.0 * c_[i]) / h;
  }
}

double CCubicSpline::Evaluate(double x) const {
  const size_t n = x_.size();
  if (n == 0) return 0.0;
  const size_t above = static_cast<size_t>(std::upper_bound(x_.begin(), x_.end(), x) - x_.begin());
  // Picks the last knot not above x: with knots 0, 1, 3, x = 2 gives above = 2, i = 1 and h = 1.
  const size_t i = above > 0 ? above - 1 : 0;
  const double h = x - x_[i];
  if (x < x_[0]) return (c0_ * h + b_[0]) * h + y_[0];
  if (x > x_[n - 1]) return (c_[n - 1] * h + b_[n - 1]) * h + y_[n - 1];
  return ((d_[i] * h + c_[i]) * h + b_[i]) * h + y_[i];
}
