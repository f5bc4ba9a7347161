/*
 * Turns "rpm=bar" lines into two parallel lists, keeping file order without sorting, and
 * interpolates the allowed boost between neighbouring points.
 */
#include "parsers/drk/post_processing/boost_table.h"

#include <cmath>

#include "parsers/drk/post_processing/settings_text.h"

namespace drk_post {

BoostTablePoints ParseBoostTable(const std::vector<std::string>& lines) {
  BoostTablePoints table;
  for (const std::string& line : lines) {
    // The cap counts accepted points, not lines read.
    if (table.rpm.size() >= kLargestBoostTable) break;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    float rpm = 0;
    float bar = 0;
    ReadNumber(line.substr(0, equals), rpm);
    ReadNumber(line.substr(equals + 1), bar);
    const float mbar = bar * 1000.0f;
    // The negated tests also drop NaN, and a boost such as 1e36 is finite but overflows once
    // multiplied by 1000.
    if (!(rpm > 0) || !(bar > 0) || !std::isfinite(mbar)) continue;
    table.rpm.push_back(rpm);
    table.boostMbar.push_back(mbar);
  }
  return table;
}

}  // namespace drk_post

float CPBoostLimit::MaxBoostAt(float rpm) const {
  const std::vector<float>& points = *rpm_;
  const std::vector<float>& boost = *boostMbar_;
  const size_t n = PointCount();
  if (n == 0) return 0;
  if (rpm < points[0]) return boost[0];
  if (rpm >= points[n - 1]) return boost[n - 1];
  for (size_t j = 0; j + 1 < n; ++j) {
    // Holds only for ascending neighbours, so the divisor is above 0 even with duplicate points.
    // Between 3000 rpm at 2000 mbar and 4000 rpm at 2500, 3500 rpm gives 2250.
    if (points[j] <= rpm && rpm < points[j + 1])
      return boost[j] + (boost[j + 1] - boost[j]) * (rpm - points[j]) / (points[j + 1] - points[j]);
  }
  return 0;
}
