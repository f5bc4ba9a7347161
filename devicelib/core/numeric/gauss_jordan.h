#pragma once
// Dense Gauss-Jordan elimination with full pivoting.
#include <cstddef>
#include <vector>

// Solves A x = b for an n x n row-major A, which is left unchanged. b is scratch. W receives
// the inverse of A and pivotProduct the signed product of the pivots, clamped at 1e20 after
// every step. A zero pivot is not guarded: x and W then hold infinities or NaN and the pivot
// product tells the caller.
void SolveGaussJordan(const double* A, double* b, int n, double* x, double* W, double& pivotProduct);

// The pivot of one elimination step over the n x n row-major W: the largest magnitude in the
// rows and columns not yet done, a later one winning only when strictly larger.
void FindGaussJordanPivot(const double* W, size_t n, const std::vector<bool>& done, size_t& row,
                          size_t& column);
