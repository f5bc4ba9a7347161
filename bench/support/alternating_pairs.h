#pragma once
// Two sides of a comparison timed in pairs in one run: the code and its baseline, each pair
// running both, the side that goes first alternating from pair to pair, so that a busy spell
// of the machine weighs on both. Prints every pair's seconds and ratio (code / baseline: below
// 1, the code is faster), then the minimum and median of the pairs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace pacewise::bench {

struct Side {
  std::string name;
  std::function<void()> run;           // timed
  std::function<void()> prepare = {};  // before each timed turn, not timed
};

struct PairFigures {
  std::vector<double> code_seconds, baseline_seconds, ratios;
};

inline double median_of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double min_of(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// `repeats` runs per turn (for work of microseconds), the figures per run.
inline PairFigures alternate_pairs(const std::string& title, const Side& code, const Side& baseline,
                                   int pairs, int repeats = 1) {
  const auto turn = [repeats](const Side& side) {
    if (side.prepare) side.prepare();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) side.run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
  };
  turn(code);  // a warm-up of each
  turn(baseline);
  std::printf("\n%s: %s against %s, %d pairs, seconds per run\n", title.c_str(), code.name.c_str(),
              baseline.name.c_str(), pairs);
  std::printf("%8s%12s%12s%10s  first\n", "pair", "code", "baseline", "ratio");
  PairFigures figures;
  for (int pair = 0; pair < pairs; ++pair) {
    const bool code_first = pair % 2 == 0;
    double code_s = 0, baseline_s = 0;
    if (code_first) {
      code_s = turn(code);
      baseline_s = turn(baseline);
    } else {
      baseline_s = turn(baseline);
      code_s = turn(code);
    }
    figures.code_seconds.push_back(code_s);
    figures.baseline_seconds.push_back(baseline_s);
    figures.ratios.push_back(code_s / baseline_s);
    std::printf("%8d%12.6f%12.6f%10.3f  %s\n", pair + 1, code_s, baseline_s, code_s / baseline_s,
                code_first ? "code" : "baseline");
  }
  std::printf("%8s%12.6f%12.6f%10.3f\n%8s%12.6f%12.6f%10.3f\n", "min", min_of(figures.code_seconds),
              min_of(figures.baseline_seconds), min_of(figures.ratios), "median",
              median_of(figures.code_seconds), median_of(figures.baseline_seconds),
              median_of(figures.ratios));
  std::fflush(stdout);
  return figures;
}

}  // namespace pacewise::bench
