// Bytes as a logger file opened through the C interface: inflation (for ".xrz"), the reader
// behind it and every export that reads the result must cope with whatever they hold. Built
// once per file kind; LOGGER_EXTENSION names it, DRK_MUTATOR gives it the ".drk" mutator.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kelvane_device_library.h"
#include "testing/temp_folder.h"

#ifdef DRK_MUTATOR
#include "parsers/drk/loader/fuzz/drk_mutator.h"
#endif

#ifndef LOGGER_EXTENSION
#define LOGGER_EXTENSION ".xrz"
#endif

namespace {

std::string folder;
// The limiter's files that a ".drk" storing a limiter measure makes in the program's folder (the
// library folder), where they would switch the limiter on for every later input; only those
// that were not there before the run are removed.
std::vector<std::filesystem::path> madeByInputs;

void ReadSet(int file, kelvane_file_fn count, kelvane_channel_text_fn name, kelvane_channel_text_fn units,
             kelvane_samples_count_fn samplesCount, kelvane_samples_fn samples) {
  const int channels = count(file);
  for (int channel = 0; channel < channels; ++channel) {
    name(file, channel);
    units(file, channel);
    const int n = samplesCount(file, channel);
    if (n <= 0 || n > (1 << 22)) continue;
    std::vector<double> times(n), values(n);
    samples(file, channel, times.data(), values.data(), n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = pacewise::testing::FuzzRunFolder("devicelib-fuzz");
  // Work folders go below it too.
  setenv("TMPDIR", folder.c_str(), 1);
  std::error_code ignored;
  const std::filesystem::path program =
      std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
  for (const char* name : {"FMI-limiter.txt", "FMI-output.txt"}) {
    if (!program.empty() && !std::filesystem::exists(program / name, ignored))
      madeByInputs.push_back(program / name);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = folder + "input" LOGGER_EXTENSION;
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  const int file = open_file(path.c_str());
  if (file > 0) {
    get_laps_count(file);
    ReadSet(file, get_channels_count, get_channel_name, get_channel_units, get_channel_samples_count,
            get_channel_samples);
    ReadSet(file, get_GPS_channels_count, get_GPS_channel_name, get_GPS_channel_units,
            get_GPS_channel_samples_count, get_GPS_channel_samples);
    ReadSet(file, get_GPS_raw_channels_count, get_GPS_raw_channel_name, get_GPS_raw_channel_units,
            get_GPS_raw_channel_samples_count, get_GPS_raw_channel_samples);
    close_file_i(file);
  } else {
    get_last_open_error();
  }
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  for (const auto& made : madeByInputs) std::filesystem::remove(made, ignored);
  return 0;
}
