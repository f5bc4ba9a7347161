// The sliding-window fit against CPolyFit::Fit, bit for bit, for windows that share their
// abscissae and windows that do not, near-singular ones and ordinates with NaN or infinity.
#include "core/numeric/window_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/numeric/poly_fit.h"

namespace {

// Runs the whole fit on scratch arrays of its own and returns the fitted value at one point. The
// failure flag is received but not consulted, so a degenerate window is compared by whatever value
// the full fit leaves there.
double Reference(const std::vector<double>& x, const std::vector<double>& y, size_t degree, size_t at) {
  const size_t n = x.size();
  std::vector<double> coef(degree + 1), fitted(n), residual(n), scaled(n);
  bool failed = false;
  CPolyFit().Fit(x.data(), y.data(), static_cast<int>(n), static_cast<int>(degree), coef.data(),
                 fitted.data(), residual.data(), scaled.data(), &failed);
  return fitted[at];
}

// Compares bytes because == would call a NaN unequal to itself and 0.0 equal to -0.0. Sign and
// payload bits count too.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Case {
  const char* name;
  size_t length;
  size_t degree;
  // Abscissa k of window w.
  double (*x)(size_t w, size_t k);
};

// The degree 4 cases have five columns and reach the fixed-size replay; the others reach
// ReplayAnySize. Six repeated abscissae hold just three distinct values, 0, 1 and 2, too few for
// five coefficients, so the normal matrix is singular.
const Case kCases[] = {
    {"even 10 Hz grid", 11, 4, [](size_t, size_t k) { return k * 0.1; }},
    {"even 25 Hz grid", 26, 4, [](size_t, size_t k) { return k * 0.04; }},
    {"degree 0", 5, 0, [](size_t, size_t k) { return k * 1.0; }},
    {"degree 2", 7, 2, [](size_t, size_t k) { return k * 0.5; }},
    {"uneven, each window its own", 9, 3,
     [](size_t w, size_t k) { return k * 0.1 + (k * k % (w + 3)) * 0.013; }},
    {"two kinds of window in turn", 8, 4, [](size_t w, size_t k) { return k * (w % 2 ? 0.1 : 0.2); }},
    {"repeated abscissae", 6, 4, [](size_t, size_t k) { return (k / 2) * 1.0; }},
    {"wide and near-singular", 11, 4, [](size_t, size_t k) { return 1e6 + k * 1e-3; }},
};

TEST(CWindowFit, AnswersWhatAWholeFitAnswersBitForBit) {
  for (const Case& c : kCases) {
    for (size_t at : {size_t{0}, (c.length + 1) / 2, c.length - 1}) {
      // One object serves all 40 windows, so a stored elimination is reused where the abscissae
      // repeat and must be replaced where they change, as in the case that alternates between two
      // grids.
      CWindowFit fit(c.length, c.degree, at);
      for (size_t w = 0; w < 40; ++w) {
        std::vector<double> x(c.length), y(c.length);
        for (size_t k = 0; k < c.length; ++k) {
          x[k] = c.x(w, k);
          y[k] = std::sin(0.37 * static_cast<double>(w + k)) * 100 + static_cast<double>(k % 3);
        }
        // These windows sit in the middle of the run so that the finite ones after them show
        // whether anything of a NaN or infinity was carried over in the object.
        if (w == 17) y[c.length / 2] = std::numeric_limits<double>::quiet_NaN();
        if (w == 23) y[0] = std::numeric_limits<double>::infinity();
        if (w == 31) y.assign(c.length, 0.0);
        const double expected = Reference(x, y, c.degree, at);
        const double got = fit.FittedAt(x.data(), y.data());
        EXPECT_TRUE(SameBits(got, expected))
            << c.name << ", point " << at << ", window " << w << ": " << got << " vs " << expected;
      }
    }
  }
}

// Several windows over one abscissae at once (three side by side, then the rest one by one), each
// against a whole fit of its own.
TEST(CWindowFit, WindowsTakenTogetherAnswerAsEachAlone) {
  for (const Case& c : kCases) {
    const size_t at = (c.length + 1) / 2;
    CWindowFit fit(c.length, c.degree, at);
    for (size_t w = 0; w < 12; ++w) {
      std::vector<double> x(c.length);
      for (size_t k = 0; k < c.length; ++k) x[k] = c.x(w, k);
      // Counts run from 1 to 5. With five columns, 5 means one group of three and two single
      // windows, while 1 and 2 form no group.
      const size_t count = 1 + w % 5;
      std::vector<std::vector<double>> ys(count, std::vector<double>(c.length));
      std::vector<const double*> pointers;
      for (size_t j = 0; j < count; ++j) {
        for (size_t k = 0; k < c.length; ++k)
          ys[j][k] = std::cos(0.29 * static_cast<double>(w + 3 * j + k)) * 50;
        // The NaN goes into the second window alone. Inside a group of three, its neighbours must
        // still match their own references.
        if (j == 1) ys[j][0] = std::numeric_limits<double>::quiet_NaN();
        pointers.push_back(ys[j].data());
      }
      std::vector<double> got(count);
      fit.FittedAt(x.data(), pointers.data(), count, got.data());
      for (size_t j = 0; j < count; ++j) {
        const double expected = Reference(x, ys[j], c.degree, at);
        EXPECT_TRUE(SameBits(got[j], expected))
            << c.name << ", window " << w << " of " << count << ", ordinates " << j << ": " << got[j]
            << " vs " << expected;
      }
    }
  }
}

}  // namespace
