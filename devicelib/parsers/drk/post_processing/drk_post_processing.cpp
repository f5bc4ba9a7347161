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

namespace {

// One computation's output, written whole in place of the last one's; with nothing to write the
// old output goes, as every computation starts anew.
template <typename Compute>
bool WriteComputationOutput(const CDRK& file, const std::u16string& name, Compute compute) {
  BlockFileWriter output(LibraryOutputFile(file, name));
  const bool all = compute(output);
  if (!output.Started()) IFileSystem::RemoveFile(output.Path());
  output.Close();
  return all;
}

}  // namespace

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
    return WriteComputationOutput(*this, kFiaOutputFile, [&](BlockFileWriter& output) {
      bool all = true;
      for (const RunWindow& run : runs) all = ComputeFiaBoostLimit(*this, run, indices, output) && all;
      return all;
    });
  }
  if (mathKind == 12) {
    // A limiter measure stored in a file is computed with the others even when no trigger file
    // asks for it: it then stays 0 and nothing is written, so that an import never switches
    // the limiter on by creating its settings file.
    if (!IFileSystem::IsFile(LibraryFile(*this, kLimiterSettingsFile))) return false;
    // Each computation writes the output anew, as the boost limit does, so that loading a
    // file again does not make the output grow.
    return WriteComputationOutput(*this, kLimiterOutputFile, [&](BlockFileWriter& output) {
      bool all = true;
      for (const RunWindow& run : runs) all = ComputeFmiLimiter(*this, run, index, output) && all;
      return all;
    });
  }
  return true;
}
