#pragma once
// Least-squares polynomial fit through the normal equations.
#include <vector>

class CPolyFit {
 public:
  virtual ~CPolyFit() = default;

  // Fits a polynomial of `degree` to the n points (x, y): coef receives degree + 1
  // coefficients from the constant term up, fitted/residual/scaled n values each.
  // *failed is set when degree + 1 is not below n (nothing else is written) or when the
  // normal equations are near-singular.
  void Fit(const double* x, const double* y, int n, int degree, double* coef, double* fitted,
           double* residual, double* scaled, bool* failed);

  // P holds count rows of m regressors; each design row is [1, P[k][0], ..., P[k][m-1]].
  // Solves the normal equations for the m + 1 coefficients c and fills the fit outputs;
  // illConditioned when the pivot product ends below 1e-7.
  void SolveNormalEquations(const double* P, const double* y, int m, int count, double* c, double* fitted,
                            double* residual, double* scaled, bool& illConditioned);

 private:
  // Work buffers that live for one fit only.
  std::vector<double> regressors_;
  std::vector<double> design_;
};
