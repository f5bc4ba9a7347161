// Bytes as each of the post-processing's settings files and as a maximum-boost table: the
// three loaders (racer "R1", logger 123), the key readers on the lines, and the table with
// lookups across its range.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "parsers/drk/post_processing/boost_table.h"
#include "parsers/drk/post_processing/settings_files.h"
#include "parsers/drk/post_processing/settings_text.h"
#include "testing/temp_folder.h"

namespace {

std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = pacewise::testing::FuzzRunFolder("drk-settings-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = folder + "settings.txt";
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::u16string wide = std::filesystem::path(path).u16string();
  drk_post::FiaSettings fia;
  drk_post::LoadFiaSettings(wide, "R1", fia);
  drk_post::FmiLimiterSettings limiter;
  drk_post::LoadFmiLimiterSettings(wide, 123, limiter);
  drk_post::ExporterSettings exporter;
  drk_post::LoadExporterSettings(wide, "R1", exporter);

  std::vector<std::string> lines;
  drk_post::ReadSettingsLines(wide, lines);
  drk_post::FiaSettings allKeys;
  drk_post::ReadFiaKeys(lines, allKeys);
  drk_post::FmiLimiterSettings allLimiterKeys;
  drk_post::ReadFmiLimiterKeys(lines, allLimiterKeys);
  const drk_post::BoostTablePoints points = drk_post::ParseBoostTable(lines);
  const CPBoostLimit table(&points.rpm, &points.boostMbar);
  if (table.PointCount() >= 2) {
    for (float rpm : {-1.0f, 0.0f, 1000.0f, 5000.5f, 1e9f}) (void)table.MaxBoostAt(rpm);
  }
  return 0;
}
