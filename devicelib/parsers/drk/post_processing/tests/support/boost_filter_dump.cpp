// Writes the boost filters' input and outputs for the scipy cross-check: for each filter,
// little-endian float32 arrays x, y, z of a fixed boost-like signal, one file per filter.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "parsers/drk/post_processing/boost_filters.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const size_t n = 4000;
  std::vector<float> x(n);
  // Boost in mbar: a slow swing with a fast ripple and a few steps, deterministic.
  uint32_t seed = 12345;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    x[i] = 1500.0f + 700.0f * std::sin(static_cast<float>(i) * 0.01f) + 40.0f * noise +
           ((i / 500) % 2 ? 300.0f : 0.0f);
  }
  const struct {
    const char* name;
    void (*filter)(const float*, float*, float*, size_t);
  } filters[] = {{"fir", drk_post::FilterBoostFir}, {"average", drk_post::FilterBoostAverage}};
  for (const auto& f : filters) {
    std::vector<float> y(n), z(n);
    f.filter(x.data(), y.data(), z.data(), n);
    const std::string path = std::string(argv[1]) + "/" + f.name + ".f32";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 1;
    std::fwrite(x.data(), sizeof(float), n, out);
    std::fwrite(y.data(), sizeof(float), n, out);
    std::fwrite(z.data(), sizeof(float), n, out);
    std::fclose(out);
  }
  return 0;
}
