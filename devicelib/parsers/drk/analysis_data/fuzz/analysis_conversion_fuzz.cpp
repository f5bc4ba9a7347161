// Bytes as a version-500 analysis image, converted into "ANALYSIS.DRA" in a folder of the run.
// The input is compact so that short inputs reach the stream:
//   byte 0       the logger family code
//   byte 1       the device code, one of kDeviceCodes (which selects the block layout)
//   byte 2       bit 0: an image of version 1.2.0 (stream from 0x6000), else 1.3.0 (0x10000);
//                bit 1: a page of erased memory behind the stream
//   bytes 3-322  page bytes 0-255 (codes, further bytes, flags, the head of the sequence) and
//                7696-7759 (the extra code table)
//   the rest     the pair stream
// The rest of the configuration page is erased memory (0xFF).
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "parsers/drk/analysis_data/analysis_converter.h"
#include "testing/temp_folder.h"

namespace {

constexpr uint32_t kDeviceCodes[] = {0, 21, 22, 24, 27, 38, 9999, 77};
constexpr size_t kPage = 65536;
constexpr size_t kConfigBytes = 320;

std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = pacewise::testing::FuzzRunFolder("drk-analysis-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int family = data[0];
  const uint32_t deviceCode = kDeviceCodes[data[1] % (sizeof kDeviceCodes / sizeof kDeviceCodes[0])];
  const bool old = (data[2] & 1) != 0;
  const bool erasedTail = (data[2] & 2) != 0;
  const uint8_t* config = data + 3;
  const size_t configSize = std::min(size - 3, kConfigBytes);
  const uint8_t* stream = config + configSize;
  const size_t streamSize = size - 3 - configSize;

  std::vector<uint8_t> image(kPage, 0xFF);
  std::memcpy(image.data(), config, std::min<size_t>(configSize, 256));
  if (configSize > 256) std::memcpy(image.data() + 7696, config + 256, configSize - 256);
  const uint32_t version = old ? 0x00020100u : 0x00030100u;
  std::memcpy(image.data() + 0xC0, &version, 4);
  std::memcpy(image.data() + 0x8004, &deviceCode, 4);
  const size_t start = old ? 0x6000 : kPage;
  image.resize(std::max(image.size(), start + streamSize), 0xFF);
  std::memcpy(image.data() + start, stream, streamSize);
  if (erasedTail) image.resize(image.size() + kPage, 0xFF);

  const std::string daa = folder + "ANALYSIS.DAA";
  const std::string dra = folder + "ANALYSIS.DRA";
  {
    std::ofstream file(daa, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  {
    CDRKvers500 converter(folder);
    int code = 0;
    const bool ok = converter.ConvertAnalysisCompanion(family, code);
    if (ok != (code == 0)) abort();
    if (ok && !converter.CreatedDra()) abort();
  }
  std::error_code ignored;
  std::filesystem::remove(daa, ignored);
  std::filesystem::remove(dra, ignored);
  return 0;
}
