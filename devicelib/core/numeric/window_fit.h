#pragma once
// The value at one point of a least-squares polynomial fitted over a sliding window, the same
// bit for bit as CPolyFit::Fit answers it. What depends on the abscissae alone (the design
// rows, the normal matrix and its Gauss-Jordan elimination) is done once and replayed for
// every window with the same abscissae: on an even grid that is every window, so a window
// costs its right-hand side and the replay instead of a whole solve.
#include <cstddef>
#include <vector>

class CWindowFit {
 public:
  // length points per window, a polynomial of degree, evaluated at point `at` of the window;
  // degree + 1 must be below length and at below length.
  CWindowFit(size_t length, size_t degree, size_t at);

  // The fitted value at point `at` of the window (x, y), length points each.
  double FittedAt(const double* x, const double* y);
  // The same for `count` windows with the one abscissae x, ordinates ys[w], into fitted[w]; each
  // value is what FittedAt answers for its window. Three at once run side by side.
  void FittedAt(const double* x, const double* const* ys, size_t count, double* fitted);

 private:
  void Eliminate(const double* x);
  // The replay for a window's ordinates, with the sums kept off the heap for a known size.
  template <size_t Columns, size_t Windows>
  void Replay(const double* const* ys, double* fitted) const;
  double ReplayAnySize(const double* y);

  struct Step {
    size_t row;
    size_t column;
    double pivot;
  };
  size_t length_;
  size_t columns_;
  size_t at_;
  bool ready_ = false;
  std::vector<double> x_;        // the abscissae the elimination below is for
  std::vector<double> design_;   // length_ rows of columns_: 1, x, x^2, ...
  std::vector<Step> steps_;      // one per column, in elimination order
  std::vector<double> factors_;  // per step, the factor each row takes of the pivot row
  std::vector<double> b_;
};
