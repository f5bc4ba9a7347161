// Bytes as a ".drk" file read by the loader, header and blocks only and then with the body,
// with a built sensor database and a math-channel manager holding one definition. Mutated with
// the sums refreshed (drk_mutator.h).
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/fuzz/drk_mutator.h"
#include "parsers/drk/sensors/sensor_database.h"
#include "parsers/drk/sensors/sensori.h"
#include "testing/temp_folder.h"

namespace {

std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = pacewise::testing::FuzzRunFolder("drk-read-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CDBSensori database;
  static const bool built = database.Build();
  (void)built;
  static CSensori sensors(&database);
  const std::string path = folder + "f.drk";
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::u16string wide = std::filesystem::path(path).u16string();
  CDRKGestMathChan math;
  DrkMathDefinition definition;
  definition.Init();
  definition.enabled = 1;
  math.Definitions().push_back(definition);
  for (int body = 0; body <= 1; ++body) {
    CDRK drk(std::filesystem::path(folder).u16string(), std::filesystem::path(folder).u16string(), nullptr,
             body ? &sensors : nullptr, body ? &math : nullptr, -1);
    int code = 0;
    drk.ReadDrackFile(wide, body, body, 0, code, nullptr, -1);
    drk.MessageText(code);
    std::remove((folder + "f.bak").c_str());
    // A stored limiter measure makes the limiter's files in the library folder; left there they
    // would switch the limiter on for every later input.
    std::remove((folder + "FMI-limiter.txt").c_str());
    std::remove((folder + "FMI-output.txt").c_str());
  }
  return 0;
}
