#pragma once
// Transforms from a window of a series into a new series. The sliding polynomial smoother is
// the one kind there is.
#include <cstdint>

#include "core/series/data_stream_slice.h"
#include "core/series/sample_series.h"

class CChannelTransformParams {
 public:
  virtual ~CChannelTransformParams() = default;
};

class CPolyFitParameters : public CChannelTransformParams {
 public:
  CPolyFitParameters(uint32_t windowLength, uint32_t degree) : windowLength(windowLength), degree(degree) {}
  uint32_t windowLength;  // samples per fit window
  uint32_t degree;
};

class CChannelTransform {
 public:
  // The parameters are not owned and must outlive the transform.
  explicit CChannelTransform(const CChannelTransformParams* params) : params_(params) {}
  virtual ~CChannelTransform() = default;
  virtual void Apply(const DataStreamSlice<uint8_t>& input, SampleSeries<uint8_t>& output) const = 0;
  virtual void Apply(const DataStreamSlice<uint64_t>& input, SampleSeries<uint64_t>& output) const = 0;
  virtual void Apply(const DataStreamSlice<double>& input, SampleSeries<double>& output) const = 0;
  virtual void Apply(const DataStreamSlice<float>& input, SampleSeries<float>& output) const = 0;

 protected:
  const CChannelTransformParams* params_;
};

// Each pair of the smoothed range takes the value, at its own time, of a least-squares
// polynomial fitted over a window that starts half a window before it; the first
// half + 1 and the last windowLength pairs keep their raw values. Windows that do not fit
// (window not shorter than the slice, degree + 1 not below the window) copy the slice.
// Parameters of another kind throw std::bad_cast.
class CPolyFitTransform final : public CChannelTransform {
 public:
  using CChannelTransform::CChannelTransform;
  void Apply(const DataStreamSlice<uint8_t>& input, SampleSeries<uint8_t>& output) const override;
  void Apply(const DataStreamSlice<uint64_t>& input, SampleSeries<uint64_t>& output) const override;
  void Apply(const DataStreamSlice<double>& input, SampleSeries<double>& output) const override;
  void Apply(const DataStreamSlice<float>& input, SampleSeries<float>& output) const override;
};
