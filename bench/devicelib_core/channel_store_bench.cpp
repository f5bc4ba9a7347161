// Channel samples stored and copied out through the mapped work files against the same records
// kept in a vector in memory, and the polynomial smoother against a copy of its series; each in
// alternating pairs in one run (README.md says what the baselines are and why).
//   devicelib_core_bench [pairs, at least 5]

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/alternating_pairs.h"

#include "core/channels/parsed_channel.h"
#include "core/numeric/channel_transform.h"
#include "core/series/data_stream_slice.h"

namespace {

// A folder of its own for the work files, removed at exit (the channels delete their files).
struct BenchFolderHolder {
  BenchFolderHolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/devicelib-bench-XXXXXX";
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~BenchFolderHolder() {
    if (!path.empty()) rmdir(path.c_str());
  }
  std::string path = "/tmp";
};

std::u16string BenchFolder() {
  static const BenchFolderHolder folder;
  return std::u16string(folder.path.begin(), folder.path.end());
}

void StoreAndCopyThroughMappedStore(uint64_t n, std::vector<double>& times, std::vector<double>& values) {
  CParsedChannel<float> channel("bench", 1, BenchFolder());
  for (uint64_t i = 0; i < n; ++i) channel.StoreValore(i * 1000, static_cast<float>(i & 1023));
  channel.CloseStore();
  if (channel.CopySamples(times.data(), values.data(), static_cast<int32_t>(n)) == 0) std::abort();
}

// The same records, rejected out of order as the store rejects them, in a vector whose memory
// is kept from run to run: no fresh pages, the least keeping them can cost.
void StoreAndCopyInMemory(uint64_t n, std::vector<TimeValuePair<float>>& records, std::vector<double>& times,
                          std::vector<double>& values) {
  records.clear();
  for (uint64_t i = 0; i < n; ++i) {
    if (!records.empty() && records.back().time >= i * 1000) continue;
    records.push_back(MakeTimeValuePair(i * 1000, static_cast<float>(i & 1023)));
  }
  for (uint64_t i = 0; i < records.size(); ++i) {
    times[i] = static_cast<double>(records[i].time) * 1e-6;
    values[i] = records[i].value;
  }
}

SampleSeries<double> Wave(size_t n) {
  SampleSeries<double> series;
  for (size_t i = 0; i < n; ++i) series.Append(i * 100000, std::sin(0.01 * double(i)) + double(i % 7) * 0.01);
  series.UpdateExtremes();
  return series;
}

// The weights that give a degree-`degree` least-squares fit of `length` evenly spaced points,
// evaluated at point `at`: w = e_at . V (V^T V)^-1 V^T, V the Vandermonde matrix of 0..length-1.
std::vector<double> EvenGridFitWeights(size_t length, size_t degree, size_t at) {
  const size_t m = degree + 1;
  std::vector<double> a(m * m, 0.0), powers(m);  // V^T V, then its inverse's row for e_at . V
  for (size_t k = 0; k < length; ++k)
    for (size_t r = 0; r < m; ++r)
      for (size_t c = 0; c < m; ++c) a[r * m + c] += std::pow(double(k), double(r + c));
  for (size_t r = 0; r < m; ++r) powers[r] = std::pow(double(at), double(r));
  // Solves (V^T V) z = powers (symmetric), so that w_k = z . (k^0 .. k^degree).
  std::vector<double> z = powers;
  for (size_t col = 0; col < m; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < m; ++r)
      if (std::fabs(a[r * m + col]) > std::fabs(a[pivot * m + col])) pivot = r;
    for (size_t c = 0; c < m; ++c) std::swap(a[col * m + c], a[pivot * m + c]);
    std::swap(z[col], z[pivot]);
    for (size_t r = 0; r < m; ++r) {
      if (r == col) continue;
      const double f = a[r * m + col] / a[col * m + col];
      for (size_t c = 0; c < m; ++c) a[r * m + c] -= f * a[col * m + c];
      z[r] -= f * z[col];
    }
  }
  for (size_t r = 0; r < m; ++r) z[r] /= a[r * m + r];
  std::vector<double> w(length, 0.0);
  for (size_t k = 0; k < length; ++k)
    for (size_t r = 0; r < m; ++r) w[k] += z[r] * std::pow(double(k), double(r));
  return w;
}

// The smoother's result on an even grid, the plainest way: the ends copied, every other row one
// dot product of the window with fixed weights, into a new series of the same length.
void SmoothWithFixedWeights(const DataStreamSlice<double>& input, const std::vector<double>& weights,
                            size_t half, SampleSeries<double>& output) {
  const size_t n = input.Count(), length = weights.size();
  output.Resize(n);
  for (size_t i = 0; i < half + 1; ++i) output[i] = input[i];
  for (size_t i = 1; i + length + 1 < n; ++i) {
    double fitted = 0;
    for (size_t k = 0; k < length; ++k) fitted += weights[k] * input[i + k].value;
    output[i + half] = MakeTimeValuePair(input[i + half].time, fitted);
  }
  for (size_t i = n - length; i < n; ++i) output[i] = input[i];
}

}  // namespace

int main(int argc, char** argv) {
  namespace bench = pacewise::bench;
  const int pairs = std::max(argc > 1 ? std::atoi(argv[1]) : 7, 5);
  for (const uint64_t n : {uint64_t{100000}, uint64_t{1000000}}) {
    std::vector<double> times(n), values(n);
    std::vector<TimeValuePair<float>> records;
    records.reserve(n);
    bench::alternate_pairs(std::to_string(n) + " samples stored and copied out",
                           {"mapped store", [&] { StoreAndCopyThroughMappedStore(n, times, values); }},
                           {"vector in memory", [&] { StoreAndCopyInMemory(n, records, times, values); }},
                           pairs, n < 1000000 ? 10 : 2);
  }
  const SampleSeries<double> input = Wave(10000);
  DataStreamSlice<double> slice;
  slice.SetRange(input, input.FirstTime(), input.LastTime());
  CPolyFitParameters params(7, 4);
  const CPolyFitTransform smoother(&params);
  double kept = 0;                                                  // so that neither output goes unused
  const std::vector<double> weights = EvenGridFitWeights(7, 4, 4);  // the fit's half: (7 + 1) / 2
  {
    SampleSeries<double> ours, plain;
    smoother.Apply(slice, ours);
    SmoothWithFixedWeights(slice, weights, 4, plain);
    double worst = 0;
    for (size_t i = 0; i < ours.Size(); ++i)
      worst = std::max(worst, std::fabs(ours[i].value - plain[i].value));
    std::printf("\nsmoother and fixed weights differ by at most %.3g\n", worst);
  }
  bench::alternate_pairs("10000 rows smoothed (7 points, degree 4, even grid)",
                         {"polynomial smoother",
                          [&] {
                            SampleSeries<double> out;
                            smoother.Apply(slice, out);
                            kept += out.Data() != nullptr;
                          }},
                         {"fixed-weight fit",
                          [&] {
                            SampleSeries<double> out;
                            SmoothWithFixedWeights(slice, weights, 4, out);
                            kept += out.Data() != nullptr;
                          }},
                         pairs, 200);
  return kept == 0;
}
