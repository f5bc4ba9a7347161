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
    if (r != c)
      for (size_t j = 0; j < size; ++j) std::swap(at(r, j), at(c, j));
    const double d = at(c, c);
    at(c, c) = 1.0;
    for (size_t j = 0; j < size; ++j) at(c, j) /= d;
    steps_.push_back({r, c, d});
    for (size_t i = 0; i < size; ++i) {
      if (i == c) continue;
      const double f = at(i, c);
      factors_[step * size + i] = f;
      at(i, c) = 0.0;
      for (size_t j = 0; j < size; ++j) at(i, j) -= f * at(c, j);
    }
  }
  ready_ = true;
}

double CWindowFit::FittedAt(const double* x, const double* y) {
  if (!ready_ || std::memcmp(x_.data(), x, length_ * sizeof(double)) != 0) Eliminate(x);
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
