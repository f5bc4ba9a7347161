// Removing one math measure of a loaded file, as the built-in channels need when a FIA channel
// was stored at another rate.
#include <algorithm>

#include "parsers/drk/loader/drk_file.h"

int CDRK::RemoveMeasure(int32_t index) {
  const int32_t measures = MeasureCount();
  // A stored measure owns raw samples the readers laid out; only math measures are removed.
  if (index < std::max(StoredCount(), 0) || index >= measures ||
      measures_.size() < static_cast<size_t>(measures) * drk::kMeasureSize ||
      sensors_.size() < static_cast<size_t>(measures) * drk::kSensorSize ||
      infos_.size() < static_cast<size_t>(measures) || floatPointers_.size() < static_cast<size_t>(measures))
    return -1;
  const uint64_t removedSamples = std::min<uint64_t>(SampleCount(index), floats_.size());
  const auto at = static_cast<ptrdiff_t>(index);
  measures_.erase(measures_.begin() + at * static_cast<ptrdiff_t>(drk::kMeasureSize),
                  measures_.begin() + (at + 1) * static_cast<ptrdiff_t>(drk::kMeasureSize));
  sensors_.erase(sensors_.begin() + at * static_cast<ptrdiff_t>(drk::kSensorSize),
                 sensors_.begin() + (at + 1) * static_cast<ptrdiff_t>(drk::kSensorSize));
  infos_.erase(infos_.begin() + at);
  floatPointers_.erase(floatPointers_.begin() + at);
  SetHeaderValue<int16_t>(drk::header::kMeasureCount, static_cast<int16_t>(measures - 1));
  SetHeaderValue<int16_t>(
      drk::header::kMathCount,
      static_cast<int16_t>(std::max<int16_t>(HeaderValue<int16_t>(drk::header::kMathCount), 1) - 1));
  // The samples behind stay where they are: every measure that follows is a math measure and is
  // computed again below, at its new place.
  floats_.resize(floats_.size() - static_cast<size_t>(removedSamples));
  SetHeaderValue<uint32_t>(drk::header::kFloatSize, static_cast<uint32_t>(floats_.size() * 4));
  SetMeasurePointers(false, true);
  BuildMeasureList();

  const int32_t reference = ReferenceSpeed();
  if (reference >= index) {
    int32_t chosen = reference - 1;
    if (reference == index || chosen >= MeasureCount() ||
        drk::Load<int16_t>(Measure(chosen), drk::measure::kKind) != 3)
      chosen = FirstOfKind3();
    SetHeaderValue<int16_t>(drk::header::kReferenceSpeed, static_cast<int16_t>(chosen));
    ComputeDistance();
  }
  for (int32_t k = std::max(StoredCount(), 0); k < MeasureCount(); ++k) ProcessMeasure(k, false);
  SetHeaderValue<uint32_t>(drk::header::kStoredLength, ExpectedFileLength());
  modified_ = 1;
  BuildMeasureList();
  return 0;
}
