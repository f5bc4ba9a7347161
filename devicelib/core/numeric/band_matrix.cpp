/*
 * Stores a square matrix by diagonals and solves linear systems by factoring it in place.
 * LuDecompose scales each row to a unit diagonal and overwrites the band with both factors;
 * SolveLower and then SolveUpper turn a right-hand side into the solution. The row scales saved
 * while factoring are needed again in SolveLower.
 */
#include "core/numeric/band_matrix.h"

#include <algorithm>

BandMatrix::BandMatrix(size_t n, size_t upper, size_t lower) {
  Resize(n, upper, lower);
}

void BandMatrix::Resize(size_t n, size_t upper, size_t lower) {
  upper_.assign(upper + 1, std::vector<double>(n, 0.0));
  lower_.assign(lower + 1, std::vector<double>(n, 0.0));
}

double& BandMatrix::operator()(size_t i, size_t j) {
  return j >= i ? upper_[j - i][i] : lower_[i - j][i];
}

double BandMatrix::operator()(size_t i, size_t j) const {
  return j >= i ? upper_[j - i][i] : lower_[i - j][i];
}

void BandMatrix::LuDecompose() {
  const size_t n = Dim();
  if (n == 0) return;
  const size_t u = UpperBands(), l = LowerBands();
  BandMatrix& A = *this;
  for (size_t i = 0; i < n; ++i) {
    const double s = 1.0 / A(i, i);
    // Element access sends the diagonal to upper_[0], which leaves lower_[0] free for the row
    // scales.
    lower_[0][i] = s;
    const size_t first = i > l ? i - l : 0;
    const size_t last = std::min(n - 1, i + u);
    for (size_t j = first; j <= last; ++j) A(i, j) *= s;
    A(i, i) = 1.0;
  }
  for (size_t k = 0; k < n; ++k) {
    const size_t lastRow = std::min(n - 1, k + l);
    const size_t lastColumn = std::min(n - 1, k + u);
    for (size_t i = k + 1; i <= lastRow; ++i) {
      const double f = -A(i, k) / A(k, k);
      A(i, k) = -f;
      // Row k ends at column k + u, so without row swaps the update stays inside the band of the
      // rows below.
      for (size_t j = k + 1; j <= lastColumn; ++j) A(i, j) += f * A(k, j);
    }
  }
}

std::vector<double> BandMatrix::SolveLower(const std::vector<double>& b) const {
  const size_t n = Dim();
  const size_t l = LowerBands();
  const BandMatrix& A = *this;
  std::vector<double> y(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (size_t j = i > l ? i - l : 0; j < i; ++j) sum += A(i, j) * y[j];
    // The factors belong to the scaled rows, so b needs the same scale; entries missing from a
    // short b count as 0.
    y[i] = (i < b.size() ? b[i] : 0.0) * lower_[0][i] - sum;
  }
  return y;
}

std::vector<double> BandMatrix::SolveUpper(const std::vector<double>& y) const {
  const size_t n = Dim();
  const size_t u = UpperBands();
  const BandMatrix& A = *this;
  std::vector<double> x(n, 0.0);
  for (size_t i = n; i-- > 0;) {
    double sum = 0.0;
    const size_t last = std::min(n - 1, i + u);
    for (size_t j = i + 1; j <= last; ++j) sum += A(i, j) * x[j];
    x[i] = ((i < y.size() ? y[i] : 0.0) - sum) / A(i, i);
  }
  return x;
}

std::vector<double> BandMatrix::LuSolve(const std::vector<double>& b, bool decomposed) {
  if (!decomposed) LuDecompose();
  return SolveUpper(SolveLower(b));
}
