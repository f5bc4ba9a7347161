// The import's reading of what the device library answers, through FakeDeviceLibrary (a
// stand-in exporting the library's C functions): the input is turned into the fake's
// description of a logger file (channel names and units of any bytes, samples with NaN,
// infinities and times out of order, counts past the bounds, copies that fail or fall short,
// open codes and reasons, laps). An import must end in a record the page can read or an
// error text, and the library must be released every time.
#include <dlfcn.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include "common/utf8_text.h"
#include "fake_library_fixture.h"
#include "fof_parser/channel_keys.h"
#include "fof_parser/import_logger_file.h"
#include "fof_parser/session_json.h"

namespace {

using namespace pacewise;
using namespace pacewise::fof;

void check(bool ok) {
  if (!ok) std::abort();
}

struct Install {
  fof::testing::TempFolder folder{"library-answers-fuzz"};
  std::filesystem::path library;
  Install() : library(fof::testing::plant_library(fof::testing::FakeVariant::complete, folder / "dlls")) {}
};

Install* made = nullptr;

const Install& install() {
  if (!made) {
    // Outlives the fuzzer's exit (the library may still be in use there); the exit only removes
    // its folder.
    made = new Install;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made->folder.path(), ignored);
    });
  }
  return *made;
}

constexpr const char* kNames[] = {"GPS Speed",    "Latitude", "lon",          "Time",
                                  "Engine RPM",   "accx",     "GPS Heading",  "brake",
                                  "Throttle Pos", "LAT ACC",  "gps altitude", "Speed"};
constexpr const char* kUnits[] = {"km/h", "mph", "m/s", "kph", "g", "deg", "\\N", "", "KM/H"};
constexpr const char* kSets[] = {"gps", "ch", "raw"};
constexpr int kCounts[] = {-1, 0, 1, 2, 3, 7, 65537, INT_MAX};
constexpr int kSampleCounts[] = {-5, 0, 1, 3, 1000, 100000001, INT_MAX};

// Text for one tab-separated field: any bytes but the fake's separators.
std::string field(FuzzedDataProvider& in, std::size_t longest) {
  std::string text = in.ConsumeRandomLengthString(longest);
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r' || c == '\0') c = '?';
  return text;
}

double number(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return NAN;
    case 1:
      return in.ConsumeBool() ? INFINITY : -INFINITY;
    case 2:
      return in.ConsumeFloatingPoint<double>();
    default:
      return in.ConsumeFloatingPointInRange(-1000.0, 1000.0);
  }
}

std::string samples(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange(0, 7) == 0) {
    char text[96];
    std::snprintf(text, sizeof text, "gen:%d:%.17g:%.17g:1", in.ConsumeIntegralInRange(0, 3000),
                  in.ConsumeFloatingPointInRange(-0.1, 0.5), number(in));
    return text;
  }
  std::string text;
  double t = in.ConsumeFloatingPointInRange(-10.0, 10.0);
  for (int k = in.ConsumeIntegralInRange(0, 40); k > 0; --k) {
    t = in.ConsumeIntegralInRange(0, 9) == 0 ? number(in) : t + in.ConsumeFloatingPointInRange(-0.05, 0.3);
    char pair[64];
    std::snprintf(pair, sizeof pair, "%.17g:%.17g ", t, number(in));
    text += pair;
  }
  return text;
}

std::string mode(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return "\tfail";
    case 1:
      return "\tshort:" + std::to_string(in.ConsumeIntegralInRange(-2, 50));
    case 2:
      return "\tcount:" + std::to_string(in.PickValueInArray(kSampleCounts));
    default:
      return "";
  }
}

std::string description(FuzzedDataProvider& in) {
  std::string text;
  for (int lines = in.ConsumeIntegralInRange(0, 24); lines > 0 && in.remaining_bytes() > 0; --lines) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0:
        text += "open\t" + std::to_string(in.ConsumeIntegralInRange(-3, 2)) + "\t" +
                (in.ConsumeBool() ? std::string("\\N") : field(in, 80)) + "\n";
        break;
      case 1:
        text += "laps\t" + std::to_string(in.ConsumeIntegral<int>()) + "\n";
        break;
      case 2:
        text += std::string("count\t") + in.PickValueInArray(kSets) + "\t" +
                std::to_string(in.PickValueInArray(kCounts)) + "\n";
        break;
      default: {
        const std::string name = in.ConsumeBool() ? std::string(in.PickValueInArray(kNames)) : field(in, 40);
        const std::string units = in.ConsumeBool() ? std::string(in.PickValueInArray(kUnits)) : field(in, 12);
        text += std::string(in.PickValueInArray(kSets)) + "\t" + (name.empty() ? "\\N" : name) + "\t" +
                (units.empty() ? "\\N" : units) + "\t" + samples(in) + mode(in) + "\n";
      }
    }
  }
  return text;
}

void check_session(ImportedSession session) {
  check(!session.data.empty());
  for (const auto& [key, name] : session.channels) {
    check(canonical_channel_key(key).has_value());
    check(is_valid_utf8(name));
  }
  const std::size_t points = session.data.size();
  const nlohmann::json record = nlohmann::json::parse(session_to_json(std::move(session)));
  check(record.at("data").size() == points);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const char* extension = in.PickValueInArray({".xrk", ".xrz", ".drk"});
  const std::filesystem::path file = install().folder / (std::string("run") + extension);
  fof::testing::write_file(file, description(in));

  auto result = import_logger_file(file.string(), install().folder.path());
  if (result)
    check_session(std::move(result).value());
  else
    check(is_valid_utf8(result.error()));
  // The import released the library: nothing of it stays loaded.
  check(dlopen(install().library.c_str(), RTLD_NOW | RTLD_NOLOAD) == nullptr);
  return 0;
}
