// The post-processing through the real library, opened as the desktop program opens it: each
// scenario has a host folder of its own holding its trigger files, and a ".drk" file built
// from the format is opened with open_file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "parsers/drk/parser/tests/support/drk_open_fixture.h"
#include "parsers/drk/post_processing/tests/support/post_processing_files.h"

using namespace drk_test;
using namespace drk_post_test;
namespace fs = std::filesystem;

namespace {

// Each test writes its trigger files into the host folder, opens one built file and then reads
// what the library left on disk. Open stores the path that RunLine puts into the expected text, so
// RunLine is of use only after Open. The path is the same at every open of a test, which lets a
// second open add to the first one's output.
class OpenFilePostProcessing : public drk_open_test::DrkOpenFile {
 protected:
  // Binary mode keeps each line end as written, and the temporary stream closes at the end of the
  // statement, so the text is on disk before the library looks for it.
  void WriteHost(const std::string& name, const std::string& text) const {
    std::ofstream(host_.File(name), std::ios::binary) << text;
  }
  // A file that can't be opened reads as an empty string, so a missing output shows up as a failed
  // comparison.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string ReadHost(const std::string& name) const { return Read(host_.File(name)); }
  bool HostHas(const std::string& name) const { return fs::exists(host_.File(name)); }

  // Opens the file, answers its logger channels and closes it.
  std::vector<drk_open_test::ChannelSamples> Open(const Bytes& bytes) {
    path_ = data_.File("run.drk");
    DrkFileBuilder::WriteBytes(path_, bytes);
    const int file = library_->OpenFile(path_);
    EXPECT_GT(file, 0) << library_->LastOpenError();
    // A fatal assertion can't be used in a function that returns a value, so a failed open is
    // recorded above and answered here with no channels.
    if (file <= 0) return {};
    auto channels = Channels(file);
    library_->CloseFile(file);
    return channels;
  }
  std::string RunLine(int run) const { return "Run " + std::to_string(run) + " of file " + path_ + "\r\n"; }

  // 3 s at 100 Hz of engine speed, boost and throttle, one run.
  static Bytes BoostFile() {
    DrkFileBuilder file(600);
    file.Texts("Kart", "Track", "R1");
    file.Add(Stored("RPM", 5, std::vector<int16_t>(300, 5000)));
    file.Add(Stored("Boost", 5, std::vector<int16_t>(300, 1150)));
    file.Add(Stored("Throttle", 5, std::vector<int16_t>(300, 100)));
    file.Add(Lap{3000, 1, 1, 0, 300}).Run(1);
    return file.Build();
  }
  // Two runs of 400 ms of "Engine" at 50 Hz, logger 4711; with a limiter measure of its own.
  static Bytes EngineFile(bool storedLimiter = false) {
    DrkFileBuilder file(600);
    // 40 samples of 20 ms fill the two laps of 400 ms. All lie at 9500, so no rise from under the
    // limit of 9000 arms the count and 0 seconds are expected.
    file.Add(Stored("Engine", 4, std::vector<int16_t>(40, 9500)));
    if (storedLimiter) {
      file.Add(StoredLimiterMeasure(40));
    }
    file.Add(Lap{400, 1, 1, 0, 20}).Add(Lap{400, 1, 2, 0, 20}).Run(1).Run(2);
    Bytes bytes = file.Build();
    // The id is patched into the finished bytes, so this has to come after Build.
    SetLoggerId(bytes, 600, 4711);
    return bytes;
  }

  std::string path_;
};

}  // namespace

TEST_F(OpenFilePostProcessing, FiaTxtAndItsTableGiveFlagFiaToCtr100Fia) {
  WriteHost(
      "FIA.txt",
      "BarometricPressure=1.01\r\nPboost=Boost\r\nRPM=RPM\r\nThrottle=Throttle\r\nMaxPboost=boost.txt\r\n");
  WriteHost("boost.txt", "1000=1\r\n9000=1\r\n");
  const auto channels = Open(BoostFile());
  for (const char* name : {"FlagFIA", "LimitFIA", "ValFIA", "IntegFIA", "Ctr30FIA", "Ctr100FIA"}) {
    const drk_open_test::ChannelSamples* c = Find(channels, name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->values.size(), 300u) << name;
  }
  // A search from the end that may start only at position 0 tests for a prefix: the block has to
  // open with the run line.
  EXPECT_EQ(ReadHost("FIA_comp_output.txt").rfind(RunLine(1), 0), 0u) << ReadHost("FIA_comp_output.txt");
}

TEST_F(OpenFilePostProcessing, FmiLimiterTxtGivesTheLimiterAndEachOpenAddsItsBlocks) {
  WriteHost("FMI-limiter.txt", "{\r\nid=4711\r\n}\r\n");
  const auto channels = Open(EngineFile());
  // Channel names carry blanks for underscores.
  ASSERT_NE(Find(channels, "FMI Limiter"), nullptr);
  // The section gives nothing but the id, so 9000, 4 and 2000 are what the settings fall back to.
  const std::string block = RunLine(1) +
                            "\t0 seconds over limiter for logger id 4711: with limiter 9000, pts_number 4 "
                            "and threshold 2000\r\n\r\n" +
                            RunLine(2) +
                            "\t0 seconds over limiter for logger id 4711: with limiter 9000, pts_number 4 "
                            "and threshold 2000\r\n\r\n";
  // The channel is computed twice in an open, and every computation appends.
  EXPECT_EQ(ReadHost("FMI-output.txt"), block + block);
  Reload();
  Open(EngineFile());
  EXPECT_EQ(ReadHost("FMI-output.txt"), block + block + block + block);
  EXPECT_EQ(ReadHost("FMI-limiter.txt"), "{\r\nid=4711\r\n}\r\n");
}

TEST_F(OpenFilePostProcessing, AStoredLimiterMeasureMakesTheSettingsFileFromTheTemplate) {
  const auto channels = Open(EngineFile(true));
  // The template's limit is 13000, not the fallback of 9000, so the summary below shows which of
  // the two was used.
  EXPECT_EQ(ReadHost("FMI-limiter.txt"),
            "\r\n{\r\nid=4711\r\ncomment=Commento personalizzabile\r\nlimiter=13000\r\npts_number=4\r\n"
            "threshold=2000\r\n}\r\n\r\n");
  const std::string out = ReadHost("FMI-output.txt");
  // The first run only adds the template, so its block is the run line and an empty line; a later
  // run reads the new section.
  EXPECT_EQ(out.rfind(RunLine(1) + "\r\n", 0), 0u) << out;
  EXPECT_NE(out.find("with limiter 13000, pts_number 4 and threshold 2000"), std::string::npos) << out;
  ASSERT_NE(Find(channels, "FMI Limiter"), nullptr);
}

TEST_F(OpenFilePostProcessing, TheExporterSettingsGiveTheCsvBesideTheFile) {
  WriteHost("Exporter.txt", "frq=10\r\nch=RPM\r\n");
  Open(BoostFile());
  const std::string csv = Read(path_ + ".export.csv");
  EXPECT_EQ(csv.rfind("RPM, \r\n", 0), 0u) << csv;
  size_t lines = 0;
  for (size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  // Two header lines, then 3 s at 10 rows per second.
  EXPECT_EQ(lines, 2u + 30u);
}
