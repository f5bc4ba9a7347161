#pragma once
// The last step of a least-squares fit: fitted values, residuals and scaled residuals.

// A is n rows of m columns, row after row. fitted[i] = sum_j A[i][j] coef[j];
// residual[i] = fitted[i] - y[i]; scaled[i] = residual[i] / 1000 * 100. Nothing is written
// when n <= 0.
void ComputeFitResiduals(const double* A, const double* y, const double* coef, int n, int m, double* fitted,
                         double* residual, double* scaled);
