// The version-500 sample road of the loader: the packed tail of the ".drk" file is copied to
// "ANALYSIS.DAA" in the open's work folder, converted to "ANALYSIS.DRA" there, and the raw
// samples are read back from it. Both work files are removed on every road.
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

// The samples of the converted file: from where its writer put them, as many bytes as its
// header names and the buffer holds; the rest of the buffer becomes 0.
bool ReadConvertedSamples(const std::string& path, int16_t* raw, size_t rawCount) {
  const auto clearFrom = [raw, rawCount](size_t byte) {
    if (byte < rawCount * 2) std::memset(reinterpret_cast<uint8_t*>(raw) + byte, 0, rawCount * 2 - byte);
  };
  AnalysisWorkFile dra;
  uint8_t header[analysis::dra::kHeaderSize] = {};
  if (!dra.OpenForReading(path) || dra.ReadAt(0, header, sizeof header) != sizeof header) {
    clearFrom(0);
    return false;
  }
  const int64_t channels = std::max<int16_t>(drk::Load<int16_t>(header, analysis::dra::header::kChannels), 0);
  const int64_t laps = std::max<int16_t>(drk::Load<int16_t>(header, analysis::dra::header::kLaps), 0);
  const uint64_t bytes = std::min<uint64_t>(drk::Load<uint32_t>(header, analysis::dra::header::kSampleBytes),
                                            uint64_t{rawCount} * 2);
  size_t got = 0;
  if (bytes > 0)
    got = dra.ReadAt(analysis::dra::SampleStart(static_cast<uint64_t>(channels), static_cast<uint64_t>(laps)),
                     raw, static_cast<size_t>(bytes));
  clearFrom(got);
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
    int conversionCode = 0;
    const bool converted =
        converter->ConvertAnalysisCompanion(HeaderValue<uint8_t>(drk::header::kFamily), conversionCode);
    if (converter->CreatedDra()) draRemoval.Arm();
    converter.reset();
    if (!converted) {
      code = conversionCode;
      return 0;
    }
    if (!ReadConvertedSamples(draRemoval.Path(), raw_.data(), raw_.size())) {
      code = 1;
      return 0;
    }
  } catch (const std::bad_alloc&) {
    code = 1;
    return 0;
  }
  return 1;
}
