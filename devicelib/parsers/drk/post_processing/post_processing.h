#pragma once
// The three processings a loaded ".drk" file runs when their trigger files lie in the library
// folder, one run at a time: the boost limit ("FIA.txt"), the engine limiter
// ("FMI-limiter.txt") and the channel export ("Exporter.txt").
#include <cstdint>

#include "parsers/drk/post_processing/drk_access.h"
#include "parsers/drk/post_processing/output_text.h"

class CDRK;

namespace drk_post {

struct FiaIndices {
  int32_t flag = -1;
  int32_t limit = -1;
  int32_t value = -1;
  int32_t integral = -1;
  int32_t lowCrossings = -1;
  int32_t highCrossings = -1;
};

// Fills the run's samples of the FIA group and writes its block to output (the computation's
// "FIA_comp_output.txt"); false when an input channel, the pressure or the table is missing or
// unusable.
bool ComputeFiaBoostLimit(CDRK& file, const RunWindow& run, const FiaIndices& indices,
                          BlockFileWriter& output);

// Fills the run's samples of FMI_Limiter and appends its block to "FMI-output.txt"; false
// without an "Engine" measure.
bool ComputeFmiLimiter(CDRK& file, const RunWindow& run, int32_t limiterIndex);

// Writes "<drk path>.export.csv" for the run; true when it holds data, false when it holds a
// message instead.
bool ExportChannelsCsv(const CDRK& file, const RunWindow& run);

}  // namespace drk_post
