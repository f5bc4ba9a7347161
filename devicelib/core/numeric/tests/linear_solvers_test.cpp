/*
 * Checks the linear algebra from the bottom up: the Gauss-Jordan solver, the normal equations and
 * residuals built on it, the polynomial fit on top, and the separate band matrix solver. Expected
 * values are worked out by hand or come from choosing the solution first and multiplying it by the
 * matrix to get the right-hand side. Several outputs start with the opposite of the expected
 * value, so a result that is not written makes the test fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/numeric/band_matrix.h"
#include "core/numeric/fit_residuals.h"
#include "core/numeric/gauss_jordan.h"
#include "core/numeric/poly_fit.h"

namespace {

TEST(SolveGaussJordan, DiagonalSystemGivesSolutionInverseAndPivotProduct) {
  const double A[] = {2, 0, 0, 4};
  double b[] = {2, 4}, x[2], W[4], p = 0;
  // The pivot 4 is taken first because it is larger, then 2; neither needs a swap, so the product
  // is +8.
  SolveGaussJordan(A, b, 2, x, W, p);
  EXPECT_DOUBLE_EQ(x[0], 1);
  EXPECT_DOUBLE_EQ(x[1], 1);
  EXPECT_DOUBLE_EQ(W[0], 0.5);
  EXPECT_DOUBLE_EQ(W[1], 0);
  EXPECT_DOUBLE_EQ(W[2], 0);
  EXPECT_DOUBLE_EQ(W[3], 0.25);
  EXPECT_DOUBLE_EQ(p, 8);
  EXPECT_DOUBLE_EQ(A[0], 2);  // A is not changed
}

TEST(SolveGaussJordan, RowSwapNegatesThePivotProduct) {
  const double A[] = {0, 1, 1, 0};
  double b[] = {3, 5}, x[2], W[4], p = 0;
  // The scan meets the 1 at row 0, column 1 first, and the equal 1 below does not replace it.
  // Swapping the rows gives the identity and b = {5, 3}, which is already the solution.
  SolveGaussJordan(A, b, 2, x, W, p);
  EXPECT_DOUBLE_EQ(p, -1);
  EXPECT_DOUBLE_EQ(x[0], 5);
  EXPECT_DOUBLE_EQ(x[1], 3);
  // The inverse of a permutation is its transpose: the same matrix here.
  EXPECT_DOUBLE_EQ(W[0], 0);
  EXPECT_DOUBLE_EQ(W[1], 1);
  EXPECT_DOUBLE_EQ(W[2], 1);
  EXPECT_DOUBLE_EQ(W[3], 0);
}

TEST(SolveGaussJordan, FullPivotingSolvesAndInvertsAGeneralSystem) {
  // x = (1, -2, 3); the inverse below was worked out by hand (det = -1, so it is whole numbers).
  const double A[] = {2, 1, -1, -3, -1, 2, -2, 1, 2};
  // Each entry is a row of A times (1, -2, 3), giving b = {-3, 5, 2}.
  double b[] = {2 * 1 + 1 * -2 - 1 * 3, -3 * 1 - 1 * -2 + 2 * 3, -2 * 1 + 1 * -2 + 2 * 3};
  double x[3], W[9], p = 0;
  SolveGaussJordan(A, b, 3, x, W, p);
  EXPECT_NEAR(x[0], 1, 1e-12);
  EXPECT_NEAR(x[1], -2, 1e-12);
  EXPECT_NEAR(x[2], 3, 1e-12);
  const double inverse[] = {4, 3, -1, -2, -2, 1, 5, 4, -1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(W[i], inverse[i], 1e-12) << i;
  EXPECT_NEAR(std::fabs(p), 1.0, 1e-12);  // |det| = 1 for this matrix
}

TEST(SolveGaussJordan, PivotProductIsClampedAtEachStep) {
  // Pivots 1e15, 1e15, 1e-15: unclamped the product would be 1e15, clamped it is 1e20 * 1e-15.
  const double A[] = {1e15, 0, 0, 0, 1e15, 0, 0, 0, 1e-15};
  double b[] = {1e15, 1e15, 1e-15}, x[3], W[9], p = 0;
  SolveGaussJordan(A, b, 3, x, W, p);
  EXPECT_DOUBLE_EQ(p, 1e5);
  // The clamp touches only the reported product; the solution is still 1e-15 / 1e-15 = 1.
  EXPECT_DOUBLE_EQ(x[2], 1);
}

TEST(SolveGaussJordan, SingularSystemYieldsNonFiniteValuesNotATrap) {
  // The second row is twice the first. After the pivot 4, the remaining element is 1 - 2 * 0.5 =
  // 0, so the next division is 0 / 0 and the product becomes exactly 0.
  const double A[] = {1, 2, 2, 4};
  double b[] = {1, 2}, x[2], W[4], p = 0;
  SolveGaussJordan(A, b, 2, x, W, p);
  EXPECT_EQ(p, 0.0);
  EXPECT_FALSE(std::isfinite(x[0]) && std::isfinite(x[1]));
}

TEST(SolveNormalEquations, LineThroughThreePoints) {
  CPolyFit fit;
  // P carries only the x column; the column of ones for the intercept is added by the solver.
  const double P[] = {0, 1, 2}, y[] = {1, 3, 5};
  double c[2], fitted[3], residual[3], scaled[3];
  bool ill = true;
  fit.SolveNormalEquations(P, y, 1, 3, c, fitted, residual, scaled, ill);
  EXPECT_NEAR(c[0], 1, 1e-12);
  EXPECT_NEAR(c[1], 2, 1e-12);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(fitted[i], y[i], 1e-12);
    EXPECT_NEAR(residual[i], 0, 1e-12);
  }
  EXPECT_FALSE(ill);
}

TEST(SolveNormalEquations, LeastSquaresLineAndIllConditionedFlag) {
  CPolyFit fit;
  // Best line through (0,0), (1,1), (2,1), (3,3): slope 0.9, intercept -0.1 (by hand).
  const double P[] = {0, 1, 2, 3}, y[] = {0, 1, 1, 3};
  double c[2], fitted[4], residual[4], scaled[4];
  bool ill = true;
  fit.SolveNormalEquations(P, y, 1, 4, c, fitted, residual, scaled, ill);
  EXPECT_NEAR(c[0], -0.1, 1e-12);
  EXPECT_NEAR(c[1], 0.9, 1e-12);
  // The fitted value at x = 2 is -0.1 + 0.9 * 2 = 1.7 against y = 1, so the residual is 0.7 and
  // the scaled one 0.7 / 1000 * 100 = 0.07.
  EXPECT_NEAR(residual[2], 0.7, 1e-12);
  EXPECT_NEAR(scaled[2], 0.07, 1e-12);
  // The normal matrix is {4, 6, 6, 14} with determinant 56 - 36 = 20, far above the 1e-7 limit.
  EXPECT_FALSE(ill);

  // All x equal: the normal equations are singular.
  const double same[] = {2, 2, 2};
  // The normal matrix is {3, 6, 6, 12}: after the pivot 12 the rest is 3 - 6 * 0.5 = 0, so the
  // product falls below the limit.
  fit.SolveNormalEquations(same, y, 1, 3, c, fitted, residual, scaled, ill);
  EXPECT_TRUE(ill);
}

TEST(ComputeFitResiduals, FittedResidualAndScaled) {
  const double A[] = {1, 2, 1, -1};
  const double y[] = {5, 0}, coef[] = {1, 3};
  double fitted[2], residual[2], scaled[2];
  // Row 0 gives 1 * 1 + 2 * 3 = 7 and row 1 gives 1 * 1 - 1 * 3 = -2; the residuals are fitted
  // minus measured, so 7 - 5 = 2.
  ComputeFitResiduals(A, y, coef, 2, 2, fitted, residual, scaled);
  EXPECT_DOUBLE_EQ(fitted[0], 7);
  EXPECT_DOUBLE_EQ(fitted[1], -2);
  EXPECT_DOUBLE_EQ(residual[0], 2);
  EXPECT_DOUBLE_EQ(residual[1], -2);
  EXPECT_DOUBLE_EQ(scaled[0], 0.2);
  double untouched[1] = {42};
  // With n = 0 the loop does not run, so one array can stand in for the three outputs.
  ComputeFitResiduals(A, y, coef, 0, 2, untouched, untouched, untouched);
  EXPECT_EQ(untouched[0], 42);
}

TEST(CPolyFit, ReproducesAPolynomialExactly) {
  // y = 2 - x + 0.5 x^2 + 0.25 x^3 on 8 points.
  std::vector<double> x, y;
  for (int i = 0; i < 8; ++i) {
    // The points run from -1 to 2.5 and include 0, where the higher powers vanish and the constant
    // term alone remains.
    const double v = -1.0 + 0.5 * i;
    x.push_back(v);
    y.push_back(2 - v + 0.5 * v * v + 0.25 * v * v * v);
  }
  double coef[4], fitted[8], residual[8], scaled[8];
  bool failed = true;
  CPolyFit().Fit(x.data(), y.data(), 8, 3, coef, fitted, residual, scaled, &failed);
  EXPECT_FALSE(failed);
  EXPECT_NEAR(coef[0], 2, 1e-9);
  EXPECT_NEAR(coef[1], -1, 1e-9);
  EXPECT_NEAR(coef[2], 0.5, 1e-9);
  EXPECT_NEAR(coef[3], 0.25, 1e-9);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(fitted[i], y[i], 1e-9);
}

TEST(CPolyFit, TooFewPointsFailsAndLeavesOutputs) {
  const double x[] = {0, 1, 2}, y[] = {1, 2, 3};
  double coef[3] = {7, 7, 7}, fitted[3] = {7, 7, 7}, residual[3], scaled[3];
  bool failed = false;
  // Three points would determine a parabola exactly, but Fit wants one point more than there are
  // coefficients. It returns before writing, so residual and scaled stay uninitialised and are not
  // read here.
  CPolyFit().Fit(x, y, 3, 2, coef, fitted, residual, scaled, &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(coef[0], 7);
  EXPECT_EQ(fitted[2], 7);
}

// A symmetric tridiagonal system with a known solution.
BandMatrix Tridiagonal(size_t n) {
  BandMatrix A(n, 1, 1);
  for (size_t i = 0; i < n; ++i) {
    // The diagonal 4 exceeds the neighbours' 1 + 2, so the matrix is nonsingular and elimination
    // works without row exchanges. Different values above and below the diagonal make a mix-up of
    // the two bands visible.
    A(i, i) = 4;
    if (i + 1 < n) A(i, i + 1) = 1;
    if (i > 0) A(i, i - 1) = 2;
  }
  return A;
}

std::vector<double> Multiply(const BandMatrix& A, const std::vector<double>& x) {
  const size_t n = A.Dim();
  std::vector<double> b(n, 0.0);
  // Only elements inside the bands are read. The column index is unsigned, so the lower bound is
  // tested before subtracting, and the upper one is cut at the last column.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = (i > A.LowerBands() ? i - A.LowerBands() : 0); j <= std::min(n - 1, i + A.UpperBands());
         ++j)
      b[i] += A(i, j) * x[j];
  return b;
}

TEST(BandMatrix, LayoutAndDimensions) {
  BandMatrix A(5, 2, 1);
  EXPECT_EQ(A.Dim(), 5u);
  EXPECT_EQ(A.UpperBands(), 2u);
  EXPECT_EQ(A.LowerBands(), 1u);
  // Both elements lie on the outermost diagonals: column 3 is two above row 1, and column 2 is one
  // below row 3.
  A(1, 3) = 7;
  A(3, 2) = 9;
  EXPECT_EQ(A(1, 3), 7);
  EXPECT_EQ(A(3, 2), 9);
  EXPECT_EQ(BandMatrix().Dim(), 0u);
}

TEST(BandMatrix, LuSolveRecoversTheSolution) {
  const std::vector<double> expected = {1, -2, 3, 0.5, 4, -1};
  BandMatrix A = Tridiagonal(expected.size());
  // The product must be taken before the first solve, because the factors are kept in the matrix.
  const std::vector<double> b = Multiply(A, expected);
  const std::vector<double> x = A.LuSolve(b);
  ASSERT_EQ(x.size(), expected.size());
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], expected[i], 1e-12) << i;
  // The factors stay: a second right-hand side solves without decomposing again.
  const std::vector<double> x2 = A.LuSolve(b, true);
  for (size_t i = 0; i < x2.size(); ++i) EXPECT_NEAR(x2[i], expected[i], 1e-12) << i;
}

TEST(BandMatrix, WiderBandsSolveToo) {
  BandMatrix A(5, 2, 2);
  // The off-diagonal elements of a row add up to at most 6 (row 2: 2 + 1.75 + 1.25 + 1), below the
  // diagonal 10, so the system is well conditioned.
  for (size_t i = 0; i < 5; ++i)
    for (size_t j = (i >= 2 ? i - 2 : 0); j <= std::min<size_t>(4, i + 2); ++j)
      A(i, j) = i == j ? 10.0 : 1.0 + 0.5 * double(i) - 0.25 * double(j);
  const std::vector<double> expected = {3, 1, -4, 1, 5};
  const std::vector<double> b = Multiply(A, expected);
  const std::vector<double> x = A.LuSolve(b);
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(x[i], expected[i], 1e-12) << i;
}

TEST(BandMatrix, DecomposedFlagTakesTheValuesAsFactors) {
  // Never decomposed: the saved reciprocals are 0, so the forward pass yields zeros.
  BandMatrix A = Tridiagonal(3);
  const std::vector<double> x = A.LuSolve({1, 2, 3}, true);
  for (double v : x) EXPECT_EQ(v, 0.0);
  // With reciprocals 1 and a unit lower part the solve is a plain back substitution.
  BandMatrix U(2, 1, 1);
  U(0, 0) = 2;
  U(0, 1) = 1;
  U(1, 1) = 4;
  U.SavedReciprocal(0) = 1;
  U.SavedReciprocal(1) = 1;
  // Back substitution gives y[1] = 8 / 4 = 2 and then y[0] = (4 - 1 * 2) / 2 = 1.
  const std::vector<double> y = U.LuSolve({4, 8}, true);
  EXPECT_DOUBLE_EQ(y[1], 2);
  EXPECT_DOUBLE_EQ(y[0], 1);
}

}  // namespace
