/*
 * Solves a dense system and inverts its matrix within one work buffer. Each step finds a pivot
 * among the rows and columns not yet done, swaps its row onto the diagonal, scales that row and
 * clears the column, with the right-hand side following every row operation.
 */
#include "core/numeric/gauss_jordan.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

void FindGaussJordanPivot(const double* W, size_t n, const std::vector<bool>& done, size_t& row,
                          size_t& column) {
  bool found = false;
  double largest = 0.0;
  row = column = 0;
  for (size_t i = 0; i < n; ++i) {
    if (done[i]) continue;
    for (size_t j = 0; j < n; ++j) {
      if (done[j]) continue;
      const double magnitude = std::fabs(W[i * n + j]);
      if (!found || magnitude > largest) {
        found = true;
        largest = magnitude;
        row = i;
        column = j;
      }
    }
  }
}

void SolveGaussJordan(const double* A, double* b, int n, double* x, double* W, double& pivotProduct) {
  pivotProduct = 1.0;
  if (n <= 0) return;
  const size_t size = static_cast<size_t>(n);
  std::copy(A, A + size * size, W);
  auto at = [W, size](size_t row, size_t column) -> double& { return W[row * size + column]; };

  std::vector<bool> done(size, false);
  std::vector<std::pair<size_t, size_t>> pivots;
  pivots.reserve(size);
  for (size_t step = 0; step < size; ++step) {
    size_t r = 0, c = 0;
    FindGaussJordanPivot(W, size, done, r, c);
    // Marking c is enough: the swap below moves the pivot row to index c, so row and column c are
    // finished together.
    done[c] = true;
    pivots.emplace_back(r, c);

    if (r != c) {
      pivotProduct = -pivotProduct;
      for (size_t j = 0; j < size; ++j) std::swap(at(r, j), at(c, j));
      std::swap(b[r], b[c]);
    }
    const double d = at(c, c);
    pivotProduct = std::min(pivotProduct * d, 1e20);
    // Writing 1 before the division leaves 1/d here, so the inverse grows in place of the
    // eliminated column.
    at(c, c) = 1.0;
    for (size_t j = 0; j < size; ++j) at(c, j) /= d;
    b[c] /= d;

    for (size_t i = 0; i < size; ++i) {
      if (i == c) continue;
      const double f = at(i, c);
      at(i, c) = 0.0;
      for (size_t j = 0; j < size; ++j) at(i, j) -= f * at(c, j);
      b[i] -= f * b[c];
    }
  }
  // Row swaps on A show up as column swaps in its inverse; they must be undone last to first.
  for (size_t k = pivots.size(); k-- > 0;) {
    const auto [r, c] = pivots[k];
    if (r == c) continue;
    for (size_t i = 0; i < size; ++i) std::swap(at(i, r), at(i, c));
  }
  std::copy(b, b + size, x);
}
