// What the options file in the host program's folder, debug tag requests, compressed forms and a
// ".drk" of the same name do to a tagged file encoded by hand and opened through the real
// library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "parsers/tagged/tests/support/hand_encoded_file.h"
#include "testing/devicelib/zlib_stream.h"

namespace {

using namespace hand_encoded;

class TaggedOptions : public HandEncodedFile {
 protected:
  // Writes the options file and loads the library afresh, which reads it once.
  void Options(const std::string& text) {
    std::ofstream(HostFile("options-converter.txt"), std::ios::binary) << text;
    Load();
  }
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

Bytes Padded(Bytes bytes, size_t size) {
  bytes.resize(size, 0);
  return bytes;
}

// One engine-speed channel whose run 5 5 5 6 6 comes every 100 ms from 1 s on.
Bytes RunOfEqualValues() {
  Bytes file = Tag("SRC", Bytes(64, 0));
  PutBytes(file, Tag("CNF", Tag("CHS", Descriptor({1, 0xF, 1, 2, "RPM"}))));
  PutBytes(file, Multi(1000, 1, 5, {5, 0, 5, 0, 5, 0, 6, 0, 6, 0}));
  PutBytes(file, Tag("RCR", {'A', 'n', 'n'}));
  return file;
}

const std::vector<Sample> kUnfiltered = {{0, 5}, {0.1, 5}, {0.2, 5}, {0.3, 6}, {0.4, 6}};
// A value equal to both the last and the second-last moves the last one's time on.
const std::vector<Sample> kFiltered = {{0, 5}, {0.2, 5}, {0.3, 6}, {0.4, 6}};

}  // namespace

TEST_F(TaggedOptions, WithoutAnOptionsFileTheLibraryWritesOneThatSwitchesNothingOn) {
  const std::string options = HostFile("options-converter.txt");
  ASSERT_FALSE(FileExists(options));
  const std::vector<ChannelSeen> seen = Open(RunOfEqualValues());
  ASSERT_EQ(seen.size(), 1u);
  ExpectChannel(seen[0], {"RPM", "rpm", kUnfiltered}, "no options file");
  EXPECT_EQ(
      ReadText(options),
      "stat-misure=0\nstat-lap=0\nstat-gps=0\ngps-samples=0\ngps-samples-full=0\nstats-when-samples=0\n");
}

TEST_F(TaggedOptions, FilterSamplesIsOnOnlyForItsExactLine) {
  struct Case {
    const char* text;
    bool filtered;
  };
  const Case cases[] = {
      {"filter-samples=1\n", true},
      {"filter-samples=1\r\n", true},
      {"stat-misure=0\nfilter-samples=1", true},
      {"filter-samples=0\nfilter-samples=1\n", true},
      {"filter-samples=1 \n", false},
      {"Filter-samples=1\n", false},
      {" filter-samples=1\n", false},
      {"filter-samples=0\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    Options(c.text);
    const std::vector<ChannelSeen> seen = Open(RunOfEqualValues());
    ASSERT_EQ(seen.size(), 1u) << c.text;
    ExpectChannel(seen[0], {"RPM", "rpm", c.filtered ? kFiltered : kUnfiltered}, c.text);
    // An options file that exists is never rewritten.
    EXPECT_EQ(ReadText(HostFile("options-converter.txt")), c.text);
  }
}

TEST_F(TaggedOptions, DiagnosticOptionsLeaveEveryAnswerAsItIs) {
  // Channels of data types whose texts the diagnostic trace makes, with special values among
  // their samples.
  const std::vector<Channel> channels = {
      {1, 0xF, 1, 2, "I16"},         {2, 0x11, 6, 4, "F32"},  {3, 0x61F, 11, 2, "Gear"},
      {4, 0x992, 12, 4, "Lap Time"}, {5, 0x10, 21, 4, "Lat"}, {6, 0xF, 40, 8, "F64"},
      {7, 0x10, 8, 56, "Fix"},       {8, 0xF, 13, 1, "Bits"}, {9, 0x2412, 24, 4, "Diff"},
      {10, 0x195, 20, 2, "Half"},    {11, 0xF, 32, 12, "Ms"}, {12, 0x61F, 15, 8, "Texted"},
  };
  Bytes file = Start(channels);
  const Bytes samples[][2] = {
      {Le(0xCFFD, 2), Le(12, 2)},
      {F32(-12.5f), Le(0x7F800000, 4)},
      {Le(0xCFFE, 2), Le(0xFFFE, 2)},
      {Le(83456, 4), Le(0x7FFFFFFF, 4)},
      {Le(static_cast<uint32_t>(-452500000), 4), Le(0xFFFFCFFF, 4)},
      {F64(-12.5), F64(1e300)},
      {Bytes(56, 3), Bytes(56, 0)},
      {{0x81}, {0}},
      {Le(static_cast<uint32_t>(-1234), 4), Le(75300, 4)},
      {Le(0x3C00, 2), Le(0x7C00, 2)},
      {Padded(Le(3723000, 4), 12), Padded(Le(0xFFFFCFFE, 4), 12)},
      {{0xFE, 0xCF, 'R', 0, 0, 0, 0, 0}, {1, 0, 'N', 0, 0, 0, 0, 0}},
  };
  for (uint16_t id = 1; id <= channels.size(); ++id) {
    PutBytes(file, Packet('S', 1000, id, samples[id - 1][0]));
    PutBytes(file, Packet('S', 1100, id, samples[id - 1][1]));
  }
  End(file);

  Options("");
  const std::vector<ChannelSeen> plain = Open(file);
  Options("stat-misure=1\nstat-lap=1\nstat-gps=1\ngps-samples=1\ngps-samples-full=1\nstats-when-samples=1\n");
  const std::vector<ChannelSeen> traced = Open(file);
  ASSERT_EQ(plain.size(), channels.size());
  ExpectChannels(traced, plain);
}

TEST_F(TaggedOptions, DebugTagLinesCopyTheRequestedTagsPayloadsBesideTheFile) {
  Bytes file = Start({{1, 0xF, 1, 2, "RPM"}});
  PutBytes(file, Tag("XLOG", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
  PutBytes(file, Packet('S', 1000, 1, Le(1, 2)));
  PutBytes(file, Tag("XLOG", {}));
  PutBytes(file, Tag("ABCD", {'a', 'b', 'c'}));
  PutBytes(file, Tag("XLOG", {'a', 'b', 'c', 'd', 'e'}));
  End(file);
  const std::string xlog = "0123456789abcde";
  struct Case {
    const char* options;
    std::vector<std::pair<const char*, std::string>> files;  // suffix, content; empty: none
  };
  const Case cases[] = {
      {"vantor-dbg-info=+XLOG;.xlog\n", {{".xlog", xlog}}},
      {"extract_sc3_xlog=1\n", {{".xlog", xlog}}},
      {"vantor-dbg-info=+ABCD;.abcd\n", {{".abcd", "abc"}, {".xlog", ""}}},
      // Any one character before the '+'.
      {"vantor-dbg-info:+ABCD;.abcd\n", {{".abcd", "abc"}}},
      {"vantor-dbg-info==+ABCD;.abcd\n", {{".abcd", ""}}},
      {"vantor-dbg-info=+TOOLONG;.x\n", {{".x", ""}}},
      // Tags with handlers of their own are never collected.
      {"vantor-dbg-info=+RCR;.rcr\nvantor-dbg-info=+SRC;.src\n", {{".rcr", ""}, {".src", ""}}},
      // The switch's request wins over a line for the same tag, and the first line over a later.
      {"extract_sc3_xlog=1\nvantor-dbg-info=+XLOG;.other\n", {{".xlog", xlog}, {".other", ""}}},
      {"vantor-dbg-info=+XLOG;.other\nvantor-dbg-info=+XLOG;.again\n", {{".other", xlog}, {".again", ""}}},
      {"vantor-dbg-info=+XLOG;.x1\r\nvantor-dbg-info=+ABCD;.x2\r\n", {{".x1", xlog}, {".x2", "abc"}}},
      // A suffix that would name the opened file itself, or a file elsewhere, is no request.
      {"vantor-dbg-info=+XLOG;\nvantor-dbg-info=+ABCD;/x\n", {{"/x", ""}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    Options(c.options);
    const std::string path = Write(file, "run" + std::to_string(++n) + ".xrk");
    EXPECT_EQ(OpenPath(path).size(), 1u) << c.options;
    EXPECT_EQ(ReadText(path), std::string(file.begin(), file.end())) << c.options;
    for (const auto& [suffix, content] : c.files) {
      if (content.empty()) {
        EXPECT_FALSE(FileExists(path + suffix)) << c.options << suffix;
      } else {
        EXPECT_EQ(ReadText(path + suffix), content) << c.options << suffix;
      }
    }
  }
}

TEST_F(TaggedOptions, DebugTagFilesOfAFileWithoutIdentAndOfTagsItLacks) {
  Options("vantor-dbg-info=+XLOG;.xlog\nvantor-dbg-info=+NONE;.none\n");
  // No "SRC" tag: the file is refused, its debug tags are still written.
  Bytes file = Tag("CNF", Tag("CHS", Descriptor({1, 0xF, 1, 2, "RPM"})));
  PutBytes(file, Tag("XLOG", {'l', 'o', 'g'}));
  End(file);
  const std::string path = Write(file, "noident.xrk");
  // An earlier file of a tag the file does not hold stays as it is.
  WriteBytes(path + ".none", {'o', 'l', 'd'});
  EXPECT_EQ(library_->OpenFile(path), 0);
  EXPECT_EQ(library_->LastOpenError(), "No configuration tags found");
  EXPECT_EQ(ReadText(path + ".xlog"), "log");
  EXPECT_EQ(ReadText(path + ".none"), "old");
}

TEST_F(TaggedOptions, CompressedFormsGiveTheChannelsOfTheFileTheyInflateTo) {
  Options("vantor-dbg-info=+XLOG;.xlog\n");
  Bytes file = Start({{1, 0xF, 1, 2, "RPM"}});
  PutBytes(file, Tag("XLOG", {'z', 'z'}));
  PutBytes(file, Packet('S', 1000, 1, Le(1, 2)));
  PutBytes(file, Packet('S', 1100, 1, Le(2, 2)));
  const size_t cut = file.size();
  PutBytes(file, Packet('S', 1200, 1, Le(3, 2)));
  const std::string plain(file.begin(), file.end());
  const std::vector<Sample> all = {{0, 1}, {0.1, 2}, {0.2, 3}};

  const struct {
    const char* name;
    const char* inflated;
  } names[] = {{"RUN.XRZ", "RUN.xrk"}, {"run.hrz", "run.xrk"}, {"run.Xrz", "run.xrk"}};
  for (const auto& [name, inflated] : names) {
    const std::string compressed = ZlibCompress(plain);
    const std::string debugCopy = data_.File(std::string(inflated) + ".xlog");
    std::remove(debugCopy.c_str());
    const std::vector<ChannelSeen> seen = OpenPath(Write(Bytes(compressed.begin(), compressed.end()), name));
    ASSERT_EQ(seen.size(), 1u) << name;
    ExpectChannel(seen[0], {"RPM", "rpm", all}, name);
    // Inflated into the work folder, not beside the compressed file; the debug tags go beside it,
    // named after the tagged file it holds.
    EXPECT_EQ(ReadText(debugCopy), "zz") << name;
  }
  EXPECT_FALSE(FileExists(data_.File("RUN.xrk")));
  EXPECT_FALSE(FileExists(data_.File("run.xrk")));
  // Stored blocks: the 2-byte header and the block's 5-byte header come before the file's bytes,
  // so a stream cut there inflates to the file's first bytes, which are parsed.
  const std::string stored = ZlibCompress(plain, 0);
  const std::string truncated = stored.substr(0, 2 + 5 + cut);
  const std::vector<ChannelSeen> seen = OpenPath(Write(Bytes(truncated.begin(), truncated.end()), "cut.xrz"));
  ASSERT_EQ(seen.size(), 1u);
  ExpectChannel(seen[0], {"RPM", "rpm", {{0, 1}, {0.1, 2}}}, "cut stream");
}

namespace {

void At(Bytes& b, size_t offset, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
void TextAt(Bytes& b, size_t offset, const std::string& text) {
  std::memcpy(b.data() + offset, text.data(), text.size());
}

// A version-400 ".drk": the 150-byte header ("RD", version, the file's length at 84), the text
// block (vehicle at 0, track at 40, racer at 80), one measure record, one lap record and the
// measure's raw samples.
Bytes Version400Drk(const std::string& vehicle, const std::string& track, const std::string& racer) {
  Bytes file(150, 0);
  At(file, 0, 0x4452, 2);
  At(file, 2, 400, 2);
  TextAt(file, 44, "05-13-23 10:20:30");
  At(file, 92, 4 * 2, 4);    // float block: two samples
  At(file, 96, 1, 2);        // measures
  At(file, 98, 1, 2);        // laps
  At(file, 100, 1, 2);       // recorded measures
  At(file, 118, 0xFFFF, 2);  // no reference speed
  At(file, 121, 2 * 2, 4);   // raw block
  Bytes text(360, 0);
  TextAt(text, 0, vehicle);
  TextAt(text, 40, track);
  TextAt(text, 80, racer);
  PutBytes(file, text);
  Bytes measure(668, 0);
  TextAt(measure, 0, "Speed");
  TextAt(measure, 20, "km/h");
  At(measure, 62, 0x400, 2);
  At(measure, 64, 77, 2);  // sensor code 77: the raw value as it is
  At(measure, 70, 13, 2);  // 10 Hz
  At(measure, 72, 2, 4);
  const Bytes scale = F32(1.0f);
  std::copy(scale.begin(), scale.end(), measure.begin() + 132);
  PutBytes(file, measure);
  Bytes lap(134, 0);
  At(lap, 4, 200, 4);
  At(lap, 112, 1, 2);
  At(lap, 118, 200, 4);
  PutBytes(file, lap);
  PutBytes(file, {1, 0, 2, 0});
  At(file, 84, file.size(), 4);
  return file;
}

}  // namespace

TEST_F(TaggedOptions, ADrkOfTheSameNameGivesItsTextsButNotItsTrack) {
  void* handle = dlopen(DEVICELIB_PATH, RTLD_NOW | RTLD_NOLOAD);
  const auto sessionText = reinterpret_cast<int (*)(int, const char*, char*, int)>(
      dlsym(handle, "devicelib_internal_session_text"));
  if (handle) dlclose(handle);
  ASSERT_NE(sessionText, nullptr);
  Bytes file = Start({{1, 0xF, 1, 2, "RPM"}});
  PutBytes(file, Tag("VEH", {'B', 'u', 's'}));
  PutBytes(file, Tag("TRK ", {'H', 'o', 'm', 'e'}));
  PutBytes(file, Packet('S', 1000, 1, Le(7, 2)));
  PutBytes(file, Tag("RCR", {'O', 'w', 'n'}));
  struct Case {
    const char* what;
    Bytes companion;
    const char* racer;
    const char* vehicle;
  };
  const Case cases[] = {
      {"texts", Version400Drk("Kart 125", "Lonato", "Ann Example"), "Ann Example", "Kart 125"},
      // An empty text of the ".drk" leaves the file's own.
      {"no racer", Version400Drk("Kart 125", "Lonato", ""), "Own", "Kart 125"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = Write(file, "session" + std::to_string(++n) + ".xrk");
    WriteBytes(data_.File("session" + std::to_string(n) + ".drk"), c.companion);
    const int opened = library_->OpenFile(path);
    ASSERT_GT(opened, 0) << library_->LastOpenError();
    auto text = [&](const char* which) {
      char buffer[64] = {};
      EXPECT_GE(sessionText(opened, which, buffer, sizeof buffer), 0) << which;
      return std::string(buffer);
    };
    EXPECT_EQ(text("racer"), c.racer) << c.what;
    EXPECT_EQ(text("vehicle"), c.vehicle) << c.what;
    EXPECT_EQ(text("track"), "Home") << c.what;
    library_->CloseFile(opened);
  }
}

TEST_F(TaggedOptions, ADrkOfTheSameNameLeavesTheChannelsAndGetsItsBackupCopy) {
  Bytes file = Start({{1, 0xF, 1, 2, "RPM"}});
  PutBytes(file, Packet('S', 1000, 1, Le(7, 2)));
  End(file);
  const std::string path = Write(file, "session.xrk");
  const Bytes companion = {'R', 'D', 'n', 'o', 't', ' ', 'a', ' ', 'd', 'r', 'k'};
  WriteBytes(data_.File("session.drk"), companion);
  const std::vector<ChannelSeen> seen = OpenPath(path);
  ASSERT_EQ(seen.size(), 1u);
  ExpectChannel(seen[0], {"RPM", "rpm", {{0, 7}}}, "with a companion");
  EXPECT_EQ(ReadText(data_.File("session.bak")), std::string(companion.begin(), companion.end()));
}
