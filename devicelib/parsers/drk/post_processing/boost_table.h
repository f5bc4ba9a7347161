#pragma once
// The maximum-boost table of the boost-limit evaluation: engine speed points and the allowed
// boost in mbar at each, read from a text file of "rpm=bar" lines.
#include <cstddef>
#include <string>
#include <vector>

namespace drk_post {

// More points than any real table has; further lines are ignored, so that a hostile file
// cannot make the per-sample lookup slow.
inline constexpr size_t kLargestBoostTable = 1024;

struct BoostTablePoints {
  std::vector<float> rpm;
  std::vector<float> boostMbar;
};

// One point per line: the text before the first '=' and the text after it read as numbers;
// lines without '=', with a side of 0 or below, or whose boost in mbar is not finite, are
// skipped. The boost is stored times 1000 (bar to mbar).
BoostTablePoints ParseBoostTable(const std::vector<std::string>& lines);

}  // namespace drk_post

// The table as the evaluation sees it; it owns neither list.
class CPBoostLimit {
 public:
  CPBoostLimit(const std::vector<float>* rpm, const std::vector<float>* boostMbar)
      : rpm_(rpm), boostMbar_(boostMbar) {}
  virtual ~CPBoostLimit() = default;
  size_t PointCount() const { return rpm_->size() < boostMbar_->size() ? rpm_->size() : boostMbar_->size(); }
  // Below the first point its boost, at or above the last point the last boost, else linear
  // between the first pair with point j <= rpm < point j+1; 0 when no pair holds rpm (the
  // points are not ascending). Needs at least two points.
  float MaxBoostAt(float rpm) const;

 private:
  const std::vector<float>* rpm_;
  const std::vector<float>* boostMbar_;
};
