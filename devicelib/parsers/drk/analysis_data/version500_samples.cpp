// The version-500 sample road of the loader: the packed tail of the ".drk" file is copied to
// "ANALYSIS.DAA" in the open's work folder and converted to "ANALYSIS.DRA" there; the raw
// samples are what the converter writes into the converted file's sample part. Both work
// files are removed on every road.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "os/native_paths.h"
#include "parsers/drk/analysis_data/analysis_converter.h"
#include "parsers/drk/analysis_data/analysis_work_file.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/drk_input.h"

namespace {

constexpr size_t kCopyChunk = size_t{1} << 20;

// The tail, from the input's position, into a new work file, in chunks.
bool CopyTail(DrkInput& input, uint64_t size, AnalysisWorkFile& daa) {
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(size, kCopyChunk)));
  for (uint64_t done = 0; done < size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size - done, chunk.size()));
    if (!input.Read(chunk.data(), n) || !daa.WriteAt(done, chunk.data(), n)) return false;
    done += n;
  }
  return true;
}

}  // namespace

int CDRK::ReadVersion500Samples(DrkInput& input, int& code) {
  const uint64_t tailOffset = drk::Load<uint32_t>(session_.data(), drk::session::kTailOffset);
  std::string folder;
  if (tailOffset > input.Length() || workFolder_.empty() || !os::NativePath(workFolder_, &folder)) {
    code = 1;
    return 0;
  }
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  WorkFileRemoval daaRemoval(folder + "ANALYSIS.DAA");
  WorkFileRemoval draRemoval(folder + "ANALYSIS.DRA");
  try {
    {
      AnalysisWorkFile daa;
      if (!daa.Create(daaRemoval.Path())) {
        code = 1;
        return 0;
      }
      daaRemoval.Arm();
      input.Seek(tailOffset);
      if (!CopyTail(input, tailSize_, daa)) {
        code = 1;
        return 0;
      }
    }
    auto converter = std::make_unique<CDRKvers500>(folder);
    // The converter hands the samples of the converted file over as it writes them: they need
    // not be read back from it.
    if (!raw_.empty()) {
      converter->SetSampleBlock(raw_.data(), raw_.size());
      std::vector<uint32_t> layout;
      for (int32_t i = 0; i < StoredCount(); ++i) layout.push_back(SampleCount(i));
      converter->SetSampleLayout(std::move(layout));
    }
    int conversionCode = 0;
    const bool converted =
        converter->ConvertAnalysisCompanion(HeaderValue<uint8_t>(drk::header::kFamily), conversionCode);
    if (converter->CreatedDra()) draRemoval.Arm();
    converter.reset();
    if (!converted) {
      code = conversionCode;
      return 0;
    }
  } catch (const std::bad_alloc&) {
    code = 1;
    return 0;
  }
  return 1;
}
