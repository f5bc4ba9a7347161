#pragma once
// A square band matrix with LU decomposition and solves that touch only the stored diagonals.
#include <cstddef>
#include <vector>

class BandMatrix {
 public:
  BandMatrix() = default;
  // n x n, with `upper` diagonals above the main one and `lower` below it, all zero.
  BandMatrix(size_t n, size_t upper, size_t lower);
  void Resize(size_t n, size_t upper, size_t lower);

  size_t Dim() const { return upper_.empty() ? 0 : upper_[0].size(); }
  size_t UpperBands() const { return upper_.empty() ? 0 : upper_.size() - 1; }
  size_t LowerBands() const { return lower_.empty() ? 0 : lower_.size() - 1; }

  // Element (i, j); it must lie inside the band.
  double& operator()(size_t i, size_t j);
  double operator()(size_t i, size_t j) const;
  // The reciprocal of row i's diagonal element saved by LuDecompose.
  double SavedReciprocal(size_t i) const { return lower_[0][i]; }
  double& SavedReciprocal(size_t i) { return lower_[0][i]; }

  // In place, without pivoting.
  void LuDecompose();
  std::vector<double> SolveLower(const std::vector<double>& b) const;
  std::vector<double> SolveUpper(const std::vector<double>& y) const;
  // With decomposed false the matrix is decomposed first; with true it is taken as its factors.
  std::vector<double> LuSolve(const std::vector<double>& b, bool decomposed = false);

 private:
  // upper_[d][i] = (i, i + d); lower_[d][i] = (i, i - d) for d >= 1; lower_[0] the reciprocals.
  std::vector<std::vector<double>> upper_;
  std::vector<std::vector<double>> lower_;
};
