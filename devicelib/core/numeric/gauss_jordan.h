#pragma once
// Dense Gauss-Jordan elimination with full pivoting.

// Solves A x = b for an n x n row-major A, which is left unchanged. b is scratch. W receives
// the inverse of A and pivotProduct the signed product of the pivots, clamped at 1e20 after
// every step. A zero pivot is not guarded: x and W then hold infinities or NaN and the pivot
// product tells the caller.
void SolveGaussJordan(const double* A, double* b, int n, double* x, double* W, double& pivotProduct);
