// The post-processing step of a ".drk" load and the two math kinds it computes.
#include "foundation/fs/file_system.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/post_processing/drk_access.h"
#include "parsers/drk/post_processing/output_text.h"
#include "parsers/drk/post_processing/post_processing.h"

using namespace drk_post;

// Each processing runs when its trigger file is a regular file of the library folder. The FIA
// and limiter channels are computed as they are ensured; the export runs last, on the final
// measures.
void CDRK::RunTriggerFiles() {
  if (IFileSystem::IsFile(LibraryFile(*this, kFiaSettingsFile))) {
    for (int kind = 6; kind <= 11; ++kind) AssicuraPresenzaCanaleMatematico(kind, true);
  }
  if (IFileSystem::IsFile(LibraryFile(*this, kLimiterSettingsFile)))
    AssicuraPresenzaCanaleMatematico(12, true);
  if (IFileSystem::IsFile(LibraryFile(*this, kExporterSettingsFile))) {
    for (const RunWindow& run : RunWindowsOf(*this)) ExportChannelsCsv(*this, run);
  }
}

bool CDRK::ComputePostProcessingMeasure(int32_t index, int16_t mathKind) {
  const std::vector<RunWindow> runs = RunWindowsOf(*this);
  if (mathKind == 6) {
    FiaIndices indices;
    indices.flag = index;
    indices.limit = LastMathMeasureOfKind(*this, 7);
    indices.value = LastMathMeasureOfKind(*this, 8);
    indices.integral = LastMathMeasureOfKind(*this, 9);
    indices.lowCrossings = LastMathMeasureOfKind(*this, 10);
    indices.highCrossings = LastMathMeasureOfKind(*this, 11);
    // One computation's output, written whole in place of the last one's; with nothing to
    // write the old output goes, as every computation starts anew.
    BlockFileWriter output(LibraryOutputFile(*this, kFiaOutputFile));
    bool all = true;
    for (const RunWindow& run : runs) all = ComputeFiaBoostLimit(*this, run, indices, output) && all;
    if (!output.Started()) IFileSystem::RemoveFile(output.Path());
    output.Close();
    return all;
  }
  if (mathKind == 12) {
    // Also a limiter measure the file stores itself, with no trigger file: its first run then
    // makes the settings file from the template.
    bool all = true;
    for (const RunWindow& run : runs) all = ComputeFmiLimiter(*this, run, index) && all;
    return all;
  }
  return true;
}
