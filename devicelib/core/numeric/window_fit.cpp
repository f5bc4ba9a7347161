/*
 * Splits a least-squares fit into a part that depends on the abscissae and a part that is repeated
 * per window. FittedAt compares the incoming abscissae with the stored ones and calls Eliminate
 * when they differ, which refills the design rows, pivot steps and factors. A replay then builds
 * the right-hand side from the ordinates, applies those steps to it and evaluates the polynomial
 * at the chosen point. The stored elimination is shared by later calls, so one object must not be
 * used from several threads at once.
 */
#include "core/numeric/window_fit.h"

#include <cstring>
#include <utility>

#include "core/numeric/gauss_jordan.h"

CWindowFit::CWindowFit(size_t length, size_t degree, size_t at)
    : length_(length),
      columns_(degree + 1),
      at_(at),
      x_(length),
      design_(length * (degree + 1)),
      factors_((degree + 1) * (degree + 1)),
      b_(degree + 1) {
  steps_.reserve(columns_);
}

// The operations of CPolyFit::Fit and SolveGaussJordan in their order; the right-hand side's
// share of them is kept as steps and factors.
void CWindowFit::Eliminate(const double* x) {
  std::memcpy(x_.data(), x, length_ * sizeof(double));
  const size_t size = columns_;
  std::vector<double> W(size * size, 0.0);
  for (size_t k = 0; k < length_; ++k) {
    double* row = &design_[k * size];
    // Powers come from repeated multiplication, so x = 3 gives 1, 3, 9, 27. Another way of
    // computing them could round differently and break the bitwise match.
    row[0] = 1.0;
    double power = 1.0;
    for (size_t j = 1; j < size; ++j) {
      power *= x[k];
      row[j] = power;
    }
    for (size_t i = 0; i < size; ++i)
      for (size_t j = 0; j < size; ++j) W[i * size + j] += row[i] * row[j];
  }
  auto at = [&W, size](size_t row, size_t column) -> double& { return W[row * size + column]; };
  std::vector<bool> done(size, false);
  steps_.clear();
  for (size_t step = 0; step < size; ++step) {
    size_t r = 0, c = 0;
    FindGaussJordanPivot(W.data(), size, done, r, c);
    done[c] = true;
    // The swap brings the pivot onto the diagonal, so from here on c names both its row and its
    // column. The replay has to swap the same two entries of the right-hand side.
    if (r != c)
      for (size_t j = 0; j < size; ++j) std::swap(at(r, j), at(c, j));
    // The pivot is saved before its cell becomes 1, and the division then leaves 1/d there, as an
    // in-place inversion needs. With c = 0, a pivot row of 4, 2 turns into 0.25, 0.5 and d stays
    // 4.
    const double d = at(c, c);
    at(c, c) = 1.0;
    for (size_t j = 0; j < size; ++j) at(c, j) /= d;
    steps_.push_back({r, c, d});
    for (size_t i = 0; i < size; ++i) {
      if (i == c) continue;
      // The factor has to be read before its cell is cleared. With a pivot row of 0.25, 0.5 and a
      // row of 3, 7, f is 3 and the row becomes -0.75, 5.5. The slot for i == c is not written,
      // and both replays skip it.
      const double f = at(i, c);
      factors_[step * size + i] = f;
      at(i, c) = 0.0;
      for (size_t j = 0; j < size; ++j) at(i, j) -= f * at(c, j);
    }
  }
  ready_ = true;
}

// The right-hand side's operations are the same in both forms and in the same order for each
// window; with the sizes known, the sums stay in registers instead of being stored one by one,
// and the elimination steps of several windows, each a chain of divisions and products, overlap.
template <size_t Columns, size_t Windows>
void CWindowFit::Replay(const double* const* ys, double* fitted) const {
  double b[Windows][Columns];
#pragma GCC unroll 16
  for (size_t w = 0; w < Windows; ++w)
#pragma GCC unroll 16
    for (size_t i = 0; i < Columns; ++i) b[w][i] = 0.0;
  for (size_t k = 0; k < length_; ++k) {
    const double* row = &design_[k * Columns];
#pragma GCC unroll 16
    for (size_t w = 0; w < Windows; ++w) {
      const double yk = ys[w][k];
#pragma GCC unroll 16
      for (size_t i = 0; i < Columns; ++i) b[w][i] += row[i] * yk;
    }
  }
#pragma GCC unroll 16
  for (size_t step = 0; step < Columns; ++step) {
    const auto [r, c, d] = steps_[step];
    const double* f = &factors_[step * Columns];
#pragma GCC unroll 16
    for (size_t w = 0; w < Windows; ++w) {
      if (r != c) std::swap(b[w][r], b[w][c]);
      // Divides by the stored pivot instead of multiplying by a reciprocal, which could round
      // differently.
      b[w][c] /= d;
      const double bc = b[w][c];
#pragma GCC unroll 16
      for (size_t i = 0; i < Columns; ++i)
        if (i != c) b[w][i] -= f[i] * bc;
    }
  }
  const double* row = &design_[at_ * Columns];
#pragma GCC unroll 16
  for (size_t w = 0; w < Windows; ++w) {
    double sum = 0.0;
#pragma GCC unroll 16
    for (size_t j = 0; j < Columns; ++j) sum += row[j] * b[w][j];
    fitted[w] = sum;
  }
}

// The same arithmetic in the same order as Replay, for a column count known only at run time. It
// works in the member b_, which spares an allocation per window; a change to one form must be made
// in the other too.
double CWindowFit::ReplayAnySize(const double* y) {
  const size_t size = columns_;
  double* b = b_.data();
  for (size_t i = 0; i < size; ++i) b[i] = 0.0;
  for (size_t k = 0; k < length_; ++k) {
    const double* row = &design_[k * size];
    for (size_t i = 0; i < size; ++i) b[i] += row[i] * y[k];
  }
  for (size_t step = 0; step < size; ++step) {
    const auto [r, c, d] = steps_[step];
    if (r != c) std::swap(b[r], b[c]);
    b[c] /= d;
    const double* f = &factors_[step * size];
    for (size_t i = 0; i < size; ++i)
      if (i != c) b[i] -= f[i] * b[c];
  }
  const double* row = &design_[at_ * size];
  double sum = 0.0;
  for (size_t j = 0; j < size; ++j) sum += row[j] * b[j];
  return sum;
}

double CWindowFit::FittedAt(const double* x, const double* y) {
  double fitted = 0;
  FittedAt(x, &y, 1, &fitted);
  return fitted;
}

void CWindowFit::FittedAt(const double* x, const double* const* ys, size_t count, double* fitted) {
  // ready_ is tested first because a new object's x_ holds zeros and would match an all-zero
  // window before any steps exist. Comparing bytes lets a NaN abscissa match itself, while 0.0
  // against -0.0 merely costs another elimination.
  if (!ready_ || std::memcmp(x_.data(), x, length_ * sizeof(double)) != 0) Eliminate(x);
  // Degree 4 is the GPS smoothing's, of its three velocity axes.
  size_t w = 0;
  if (columns_ == 5) {
    // Seven windows go as groups starting at 0 and 3, then one alone at 6. The template's column
    // count must equal columns_, since it is also the stride into design_ and factors_.
    for (; w + 3 <= count; w += 3) Replay<5, 3>(ys + w, fitted + w);
    for (; w < count; ++w) Replay<5, 1>(ys + w, fitted + w);
  }
  // Takes all the windows when the column count is not five; otherwise w has already reached count
  // and nothing is left.
  for (; w < count; ++w) fitted[w] = ReplayAnySize(ys[w]);
}
