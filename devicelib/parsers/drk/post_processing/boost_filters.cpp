/*
 * Smooths a boost series in two steps: a two-sample first stage into y, then a 50-sample weighted
 * or plain mean into z. Both filters look backwards and so lag the signal, which ShiftEarlier
 * makes up for by moving z in place. The three arrays must hold n values each, and y must be
 * separate from x and z, since later steps read earlier inputs again.
 */
#include "parsers/drk/post_processing/boost_filters.h"

namespace drk_post {

namespace {

// y[i] = x[i-1] + 0.1 (x[i] - x[i-1]), each from the input alone.
void FirstStage(const float* x, float* y, size_t n) {
  y[0] = x[0];
  // The previous sample weighs 0.9 and the current one 0.1, so the input 0, 100, 100 gives 0, 10,
  // 100.
  for (size_t i = 1; i < n; ++i) y[i] = x[i - 1] + 0.1f * (x[i] - x[i - 1]);
}

// z[i] = z[i + shift] for the first n - shift samples; the rest repeat the last moved one.
void ShiftEarlier(float* z, size_t n, size_t shift) {
  // Going upwards lets the move work in place, since each source is read before it is overwritten.
  for (size_t i = 0; i + shift < n; ++i) z[i] = z[i + shift];
  const float last = z[n - shift];
  for (size_t i = n - shift; i < n; ++i) z[i] = last;
}

}  // namespace

const std::array<float, kBoostFirTaps>& BoostFirCoefficients() {
  // Keep the list at kBoostFirTaps entries: std::array would silently fill missing ones with zero.
  static const std::array<float, kBoostFirTaps> kCoefficients = {
      0.0003723537f,   0.00071548624f, 0.0008724034f, 0.0013691748f,    0.002080577f,   0.0029675541f,
      0.00403538f,     0.0053072697f,  0.0068086437f, 0.008558468f,     0.010565056f,   0.012824534f,
      0.015320778f,    0.01802608f,    0.020902162f,  0.023901321f,     0.026967704f,   0.03003871f,
      0.033046577f,    0.0359202f,     0.038587205f,  0.040976226f,     0.043019373f,   0.044654746f,
      0.04582894f,     0.046499334f,   0.046636153f,  0.04622403f,      0.045263115f,   0.04376953f,
      0.04177524f,     0.039327223f,   0.036486022f,  0.033323757f,     0.029921606f,   0.026366934f,
      0.02275017f,     0.019161565f,   0.01568799f,   0.012409875f,     0.009398481f,   0.0067135333f,
      0.004401378f,    0.0024936865f,  0.0010067673f, -0.000058513833f, -0.0007162081f, -0.0009941976f,
      -0.00093260675f, -0.0005817915f};
  return kCoefficients;
}

void FilterBoostFir(const float* x, float* y, float* z, size_t n) {
  if (n < 1) return;
  FirstStage(x, y, n);
  const size_t head = n < kBoostFirTaps ? n : kBoostFirTaps;
  // The first 50 samples have no full window before them and keep their first-stage value.
  for (size_t i = 0; i < head; ++i) z[i] = y[i];
  if (n < kBoostFirTaps) return;
  const std::array<float, kBoostFirTaps>& w = BoostFirCoefficients();
  for (size_t i = kBoostFirTaps; i < n; ++i) {
    float sum = 0;
    // The window ends one sample before i: z[50] is built from y[0] to y[49], with w[0] on y[0].
    for (size_t m = 0; m < kBoostFirTaps; ++m) sum += w[m] * y[i - kBoostFirTaps + m];
    z[i] = sum;
  }
  ShiftEarlier(z, n, kBoostFirShift);
}

void FilterBoostAverage(const float* x, float* y, float* z, size_t n) {
  if (n < 1) return;
  FirstStage(x, y, n);
  z[0] = y[0];
  for (size_t i = 1; i < n && i < kBoostAverageLength; ++i) {
    float sum = 0;
    for (size_t k = 0; k <= i; ++k) sum += y[k];
    z[i] = sum / static_cast<float>(i + 1);
  }
  // Unlike the FIR window, this one includes sample i: z[50] averages y[1] to y[50]. Summing
  // afresh each time keeps rounding errors from building up along the series.
  for (size_t i = kBoostAverageLength; i < n; ++i) {
    float sum = 0;
    for (size_t k = i + 1 - kBoostAverageLength; k <= i; ++k) sum += y[k];
    z[i] = sum / static_cast<float>(kBoostAverageLength);
  }
  // A series of 24 samples or fewer stays unshifted; below 24, n - shift would wrap around in
  // ShiftEarlier.
  if (n > kBoostAverageShift) ShiftEarlier(z, n, kBoostAverageShift);
}

}  // namespace drk_post
