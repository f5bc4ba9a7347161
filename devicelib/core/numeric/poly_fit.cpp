/*
 * Fits a polynomial by turning the points into a linear regression. Fit builds the powers of x,
 * SolveNormalEquations puts a column of ones in front, forms the normal matrix and right-hand
 * side, solves them, and then derives residuals from the same design matrix.
 */
#include "core/numeric/poly_fit.h"

#include <cstddef>

#include "core/numeric/fit_residuals.h"
#include "core/numeric/gauss_jordan.h"

void CPolyFit::Fit(const double* x, const double* y, int n, int degree, double* coef, double* fitted,
                   double* residual, double* scaled, bool* failed) {
  // At least degree + 2 points are needed: three points with degree 2 are refused because 2 + 1 >=
  // 3.
  if (degree < 0 || degree + 1 >= n) {
    if (failed != nullptr) *failed = true;
    return;
  }
  const size_t rows = static_cast<size_t>(n);
  const size_t m = static_cast<size_t>(degree);
  regressors_.assign(rows * m, 0.0);
  for (size_t k = 0; k < rows; ++k) {
    double power = 1.0;
    for (size_t j = 0; j < m; ++j) {
      // Powers start at x^1, as the constant column is added later.
      power *= x[k];
      regressors_[k * m + j] = power;
    }
  }
  bool illConditioned = false;
  SolveNormalEquations(regressors_.data(), y, degree, n, coef, fitted, residual, scaled, illConditioned);
  if (failed != nullptr) *failed = illConditioned;
  // Swapping with an empty vector releases the memory, which clear() would not do.
  std::vector<double>().swap(regressors_);
  std::vector<double>().swap(design_);
}

void CPolyFit::SolveNormalEquations(const double* P, const double* y, int m, int count, double* c,
                                    double* fitted, double* residual, double* scaled, bool& illConditioned) {
  const size_t columns = static_cast<size_t>(m) + 1;
  const size_t rows = count > 0 ? static_cast<size_t>(count) : 0;
  design_.assign(rows * columns, 0.0);
  for (size_t k = 0; k < rows; ++k) {
    design_[k * columns] = 1.0;
    for (size_t j = 1; j < columns; ++j) design_[k * columns + j] = P[k * (columns - 1) + j - 1];
  }
  std::vector<double> normal(columns * columns, 0.0), rhs(columns, 0.0), work(columns * columns);
  for (size_t k = 0; k < rows; ++k) {
    const double* row = &design_[k * columns];
    for (size_t i = 0; i < columns; ++i) {
      for (size_t j = 0; j < columns; ++j) normal[i * columns + j] += row[i] * row[j];
      rhs[i] += row[i] * y[k];
    }
  }
  double pivotProduct = 1.0;
  SolveGaussJordan(normal.data(), rhs.data(), static_cast<int>(columns), c, work.data(), pivotProduct);
  ComputeFitResiduals(design_.data(), y, c, count, static_cast<int>(columns), fitted, residual, scaled);
  // Up to the clamp this product is the determinant of the normal matrix, so it also varies with
  // the scale of the regressors.
  illConditioned = pivotProduct < 1e-7;
}
