/*
 * Reads a script of tab-separated lines and turns it into channels, samples, laps, a vehicle name
 * and GPS sources. The first field of a line picks the action, and lines that match none are
 * skipped. Order matters: a sample goes to the channel line before it, and fixes gather under the
 * latest gps line until the next one or the end of the script. A "fail" or "throw" line ends the
 * parse at that point, keeping the channels and laps already added.
 */
#include "api/tests/support/test_parser.h"

#include <fstream>
#include <stdexcept>

#include "core/channels/parsed_channel.h"
#include "core/parser/tests/support/fake_gps_source.h"
#include "foundation/text/encoding.h"
#include "gps/gps_source_factory.h"
#include "os/native_paths.h"

namespace {

// Empty fields are kept: "a", two tabs, "b" gives three fields. An empty line gives one empty
// field, so the caller can read the first field of any line.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

}  // namespace

TestParser::TestParser(const ParserRequest& request)
    : CParser(request.workFolder, request.pathToParse),
      originalPath_(request.originalPath),
      debugTags_(request.debugTags) {}

void TestParser::ParsaFile(ParseResult& result) {
  // Through the platform's path bytes, as every reader of the library opens its file.
  std::string native;
  os::NativePath(GetFilePath(), &native);
  std::ifstream in(native, std::ios::binary);
  std::string line;
  if (!in || in.peek() == std::ifstream::traits_type::eof()) {
    result = {false, u"Zero length file"};
    return;
  }
  IRkChannel* channel = nullptr;
  std::vector<GpsFixRecord> fixes;
  std::string gpsName;
  double gpsQuality = 0;
  // Stores the gathered fixes under the current GPS name, replacing a source of the same name.
  // Fixes that came before any gps line have no name and are dropped.
  auto flushGps = [&] {
    if (!gpsName.empty()) GpsSources()[gpsName] = std::make_unique<FakeGpsSource>(gpsQuality, fixes);
    fixes.clear();
    gpsName.clear();
  };
  int number = 0;
  while (std::getline(in, line)) {
    const auto f = SplitTabs(line);
    if (f[0] == "channel") {
      std::unique_ptr<IRkChannel> made;
      const std::u16string& folder = GetWorkFolder();
      // Any type other than "double" makes a float channel.
      if (f[4] == "double") {
        made = std::make_unique<CParsedChannel<double>>(f[1], number++, folder);
      } else {
        made = std::make_unique<CParsedChannel<float>>(f[1], number++, folder);
      }
      if (!made->CheckStore()) {
        result = {false, u"Can't create the channel store"};
        return;
      }
      made->SetUnits(f[2]);
      made->SetSamplePeriod(std::stoull(f[3]));
      // Taken before the pointer is moved away. The parser owns the channel from then on, and this
      // plain pointer is for the sample lines that follow.
      channel = made.get();
      AddChannel(std::move(made));
    } else if (f[0] == "sample" && channel) {
      channel->StoreValore(std::stoull(f[1]), std::stod(f[2]));
    } else if (f[0] == "lap") {
      // The third field serves twice: as part of the lap's key here and as its lapNumber below.
      SRkLap* lap = GetOrCreateLap(std::stoi(f[1]), std::stoi(f[2]));
      lap->startTime = std::stoull(f[3]);
      lap->endTime = std::stoull(f[4]);
      lap->lapTime = std::stoull(f[5]);
      lap->tagTime = std::stoull(f[6]);
      lap->lapNumber = static_cast<uint16_t>(std::stoi(f[2]));
    } else if (f[0] == "vehicle") {
      SetVehicleName(f[1]);
    } else if (f[0] == "gps") {
      flushGps();
      gpsName = f[1];
      gpsQuality = std::stod(f[2]);
    } else if (f[0] == "fix") {
      FixFields fields;
      fields.loggerMs = static_cast<uint32_t>(std::stoul(f[1]));
      fields.iTowMs = static_cast<uint32_t>(std::stoul(f[2]));
      fields.week = static_cast<int16_t>(std::stoi(f[3]));
      fields.x = std::stoi(f[4]);
      fields.y = std::stoi(f[5]);
      fields.z = std::stoi(f[6]);
      fields.vx = std::stoi(f[7]);
      fields.vy = std::stoi(f[8]);
      fields.vz = std::stoi(f[9]);
      fields.numSv = static_cast<uint8_t>(std::stoi(f[10]));
      fixes.push_back(MakeFix(fields));
    } else if (f[0] == "navsol" && f.size() == 3 && f[2].size() == 112) {
      GpsFixRecord fix{};
      for (size_t i = 0; i < sizeof fix.bytes; ++i) {
        fix.bytes[i] = static_cast<uint8_t>(std::stoul(f[2].substr(2 * i, 2), nullptr, 16));
      }
      if (IRkGpsTrace* source = GetOrCreateGpsSource(*this, "GPS", 1, nullptr))
        source->AddFix(std::stoull(f[1]), fix);
    } else if (f[0] == "fail") {
      result = {false, Utf8ToWStr(f[1])};
      return;
    } else if (f[0] == "throw") {
      throw std::runtime_error("test parser was told to throw");
    }
  }
  // The last GPS group has no gps line after it to store it.
  flushGps();
  for (const auto& made : GetChannels()) made->CloseStore();
  result = {true, {}};
}

std::unique_ptr<IRkParser> MakeTestParser(const ParserRequest& request) {
  return std::make_unique<TestParser>(request);
}
