/*
 * Turns the coefficients of a solved fit into fitted values and residuals, one design row at a
 * time, writing directly into the caller's arrays.
 */
#include "core/numeric/fit_residuals.h"

#include <cstddef>

void ComputeFitResiduals(const double* A, const double* y, const double* coef, int n, int m, double* fitted,
                         double* residual, double* scaled) {
  for (int i = 0; i < n; ++i) {
    const double* row = A + static_cast<size_t>(i) * static_cast<size_t>(m > 0 ? m : 0);
    double sum = 0.0;
    for (int j = 0; j < m; ++j) sum += row[j] * coef[j];
    fitted[i] = sum;
    residual[i] = sum - y[i];
    scaled[i] = residual[i] / 1000.0 * 100.0;
  }
}
