// Version-500 ".drk" files through the loader: the samples of their analysis stream, the
// failures with their codes and texts, and a work folder left empty on every road.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/parser/tests/support/temp_folder.h"
#include "parsers/drk/analysis_data/tests/support/analysis_image_builder.h"
#include "parsers/drk/analysis_data/tests/support/dra_file.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"

using namespace analysis_test;
using drk_test::DrkFileBuilder;
namespace fs = std::filesystem;

namespace {

class Version500Load : public ::testing::Test {
 protected:
  // Loads the file with the body; answers the code.
  int Load(const Bytes& bytes) {
    const std::string path = files_.File("v500.drk");
    DrkFileBuilder::WriteBytes(path, bytes);
    int code = -1;
    drk_.ReadDrackFile(fs::path(path).u16string(), 1, 1, 0, code, nullptr, -1);
    return code;
  }
  bool WorkFolderEmpty() const { return fs::is_empty(work_.Path()); }
  std::string Text(int code) const {
    const std::u16string t = drk_.MessageText(code).text;
    return std::string(t.begin(), t.end());
  }

  ScopedTempFolder files_;
  ScopedTempFolder work_;
  CDRK drk_{u"/lib", work_.WidePath(), nullptr, nullptr, nullptr, -1};
};

// A ".drk" whose two measures are the stream's two channels, sample counts as received.
DrkFileBuilder FileOf(AnalysisImageBuilder& b, int slotA, int slotB) {
  DrkFileBuilder file(500);
  drk_test::Measure a;
  a.name = "RPM";
  a.raw.assign(b.Received(slotA).size(), 0);
  drk_test::Measure s;
  s.name = "Speed";
  s.raw.assign(b.Received(slotB).size(), 0);
  file.Add(a).Add(s).Add(drk_test::Lap{1000, 1, 1, 0, 0}).Tail(b.Build());
  return file;
}

std::vector<uint16_t> Raw(const CDRK& drk, int32_t i) {
  const int16_t* raw = drk.RawSamples(i);
  const uint32_t n = drk.SampleCount(i);
  return raw ? std::vector<uint16_t>(raw, raw + n) : std::vector<uint16_t>{};
}

}  // namespace

TEST_F(Version500Load, GivesTheSamplesOfTheStream) {
  AnalysisImageBuilder b;
  b.Code(0, 1).Code(2, 2).Sequence({0, 2, 0});
  b.Samples(30, [](size_t k) { return static_cast<uint16_t>(0x400 + k); }).Header(1, 1, 9500);
  b.Samples(6, [](size_t k) { return static_cast<uint16_t>(0x500 + k); });
  ASSERT_EQ(Load(FileOf(b, 0, 2).Build()), 0);
  EXPECT_TRUE(drk_.BodyLoaded());
  EXPECT_EQ(Raw(drk_, 0), b.Received(0));
  EXPECT_EQ(Raw(drk_, 1), b.Received(2));
  EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(Version500Load, FailuresGiveTheirCodesAndLeaveNothing) {
  AnalysisImageBuilder noChannel;
  noChannel.Sequence({0}).Samples(4, [](size_t k) { return static_cast<uint16_t>(k); });
  AnalysisImageBuilder sound;
  sound.Code(0, 1).Code(1, 1).Sequence({0, 1}).Samples(4, [](size_t k) { return static_cast<uint16_t>(k); });
  Bytes beyond = FileOf(sound, 0, 1).Build();
  // The tail offset in the session block (just after the 150-byte header) past the file's end.
  test_bytes::PutAt<uint32_t>(beyond, 150, static_cast<uint32_t>(beyond.size() + 1));
  struct Case {
    const char* what;
    Bytes file;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {"no channel", FileOf(noChannel, 0, 1).Build(), 1001, "The file has no channels stored."},
      {"a tail offset beyond the file", beyond, 1, "Error opening file."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.file), c.code) << c.what;
    EXPECT_EQ(Text(c.code), c.text) << c.what;
    EXPECT_FALSE(drk_.BodyLoaded()) << c.what;
    EXPECT_TRUE(WorkFolderEmpty()) << c.what;
  }
}

TEST_F(Version500Load, AWorkFileOfSomeoneElseIsNeitherUsedNorRemoved) {
  AnalysisImageBuilder b;
  b.Code(0, 1).Code(1, 1).Sequence({0, 1}).Samples(4, [](size_t k) { return static_cast<uint16_t>(k); });
  const std::string daa = work_.File("ANALYSIS.DAA");
  drk_test::DrkFileBuilder::WriteBytes(daa, Bytes{9, 9});
  EXPECT_EQ(Load(FileOf(b, 0, 1).Build()), 1);
  EXPECT_EQ(ReadAll(daa), (Bytes{9, 9}));
  fs::remove(daa);
  // A link in its place is not followed either.
  const std::string target = files_.File("target");
  ASSERT_EQ(::symlink(target.c_str(), daa.c_str()), 0);
  EXPECT_EQ(Load(FileOf(b, 0, 1).Build()), 1);
  EXPECT_FALSE(fs::exists(target));
  fs::remove(daa);
  EXPECT_EQ(Load(FileOf(b, 0, 1).Build()), 0);
  EXPECT_TRUE(WorkFolderEmpty());
}

// The raw block is sized by the ".drk" measures: each takes what the converted file holds of its
// channel as far as it goes, and zeros behind.
TEST_F(Version500Load, TheRawBlockTakesWhatItHolds) {
  AnalysisImageBuilder b;
  b.Code(0, 1).Code(2, 2).Sequence({0, 2, 0});
  b.Samples(3000, [](size_t k) { return static_cast<uint16_t>(0x400 + (k & 0xFFF)); });
  struct Case {
    const char* what;
    int first;   // samples of the first measure beyond what the stream has for it
    int second;  // and of the second
  };
  // Whatever the counts, each measure holds its own channel's samples, never its neighbour's.
  for (const Case& c : {Case{"a smaller block", 0, -7}, Case{"a larger block", 0, 9},
                        Case{"a first measure shorter than its channel", -11, 0},
                        Case{"a first measure longer than its channel", 13, -2}}) {
    DrkFileBuilder file(500);
    drk_test::Measure a;
    a.name = "RPM";
    a.raw.assign(static_cast<size_t>(static_cast<int>(b.Received(0).size()) + c.first), 0);
    drk_test::Measure s;
    s.name = "Speed";
    s.raw.assign(static_cast<size_t>(static_cast<int>(b.Received(2).size()) + c.second), 0);
    file.Add(a).Add(s).Add(drk_test::Lap{1000, 1, 1, 0, 0}).Tail(b.Build());
    ASSERT_EQ(Load(file.Build()), 0) << c.what;
    std::vector<uint16_t> first = b.Received(0);
    first.resize(a.raw.size(), 0);
    EXPECT_EQ(Raw(drk_, 0), first) << c.what;
    std::vector<uint16_t> second = b.Received(2);
    second.resize(s.raw.size(), 0);
    EXPECT_EQ(Raw(drk_, 1), second) << c.what;
    EXPECT_TRUE(WorkFolderEmpty()) << c.what;
  }
}
