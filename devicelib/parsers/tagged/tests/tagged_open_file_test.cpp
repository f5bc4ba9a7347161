// Tagged files built from the format, opened through the real library as the desktop program
// opens them: failure texts, laps, and damaged files that must end cleanly.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "core/parser/tests/support/temp_folder.h"
#include "gps/tests/support/fix_builder.h"
#include "parsers/tagged/tests/support/tagged_file_builder.h"
#include "testing/devicelib/device_library.h"
#include "testing/devicelib/zlib_stream.h"
#include "testing/process_threads.h"

using namespace tagged_test;

namespace {

// Loads the library afresh for each test and reaches it through its exported functions, as a host
// program would. The input files, the library's temporary files and its host folder get separate
// folders, so nothing is left over from one test to the next. Tests open what Write returns and
// close the index they got.
class TaggedOpenFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the library is loaded, so that code which runs at load already finds the test's
    // folder.
    setenv("TMPDIR", work_.Path().c_str(), 1);
    library_ = std::make_unique<DeviceLibrary>(DEVICELIB_PATH);
    // The library's folder tree (and its options file) in a folder of the test, when the
    // library offers the hook.
    // The look-up's handle is given back, or the library could never be unloaded.
    if (void* handle = dlopen(DEVICELIB_PATH, RTLD_NOW | RTLD_NOLOAD)) {
      // The hook is optional: dlsym answers null when the library does not export it, and the test
      // goes on without it. RTLD_NOLOAD finds the copy loaded just above and does not load one
      // itself, but it still adds a reference to it.
      if (void* hook = dlsym(handle, "devicelib_internal_set_host_executable_path"))
        reinterpret_cast<void (*)(const char*)>(hook)(host_.File("host").c_str());
      dlclose(handle);
    }
  }
  void TearDown() override {
    // Released while TMPDIR and the folders still exist, because the folders go away with the
    // fixture's members, after TearDown.
    library_.reset();
    unsetenv("TMPDIR");
  }

  // Writing the same name again in one test gives the same path, so a file that is still open
  // should be closed first.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = data_.File(name);
    TaggedFileBuilder::WriteBytes(path, bytes);
    return path;
  }
  // Opens, and closes again when it opened: the laps count, or -100 - the open's answer.
  int LapsOf(const std::string& path) {
    // An open answers a positive index on success and 0 on failure. A failure comes back at or
    // near -100, far from a count of laps: 0 gives -100, and -3 would give -97.
    const int file = library_->OpenFile(path);
    if (file <= 0) return -100 - file;
    const int laps = library_->LapsCount(file);
    // Holds just for files without ordinary channels, such as those of ThreeLaps. A file with
    // channels would fail here although its laps are right.
    EXPECT_EQ(library_->Count("get_channels_count", file), 0);
    EXPECT_EQ(library_->CloseFile(file), file);
    return laps;
  }

  ScopedTempFolder work_;
  ScopedTempFolder data_;
  ScopedTempFolder host_;
  // Declared after the folders, so it is destroyed before them even when TearDown did not get to
  // release it.
  std::unique_ptr<DeviceLibrary> library_;
};

// Three laps of session 1 and texts, with no packets: what the damaged cases start from.
TaggedFileBuilder ThreeLaps() {
  TaggedFileBuilder file;
  // The laps join without gaps: the first runs from 9000 to 70000 ms, the second takes 60000 ms
  // and ends at 130000, the third takes 59000 ms and ends at 189000. The third uses the older
  // record version, so both versions are read in one file.
  file.Src(430, 77)
      .DateTime("03/07/2021", "14:05:09")
      .Text("RCR", "Ann")
      .Text("VEH", "Kart")
      .LapV3({1, 0, 1, 61000, 0, 0, 0, 70000})
      .LapV3({1, 0, 2, 60000, 0, 0, 0, 130000})
      .LapV2({1, 0, 3, 59000, 0, 0, 0, 189000})
      .Raw(Bytes(21, 0));
  return file;
}

}  // namespace

TEST_F(TaggedOpenFile, FailureTextsOfTheReader) {
  // Has a text and an empty configuration tag but no Src, so the walk finds tags and the open
  // fails at a later step than it does for noise.
  TaggedFileBuilder noSource;
  noSource.Text("RCR", "Ann").Add("CNF", 1, {}).Raw(Bytes(21, 0));
  TaggedFileBuilder onlyShortTag;
  onlyShortTag.Text("VEH", "");  // 20 bytes: too short to hold a tag the walk sees
  const std::string noisy = NoisyBytes(5000);
  const Bytes noise(noisy.begin(), noisy.end());
  const Bytes log = ThreeLaps().bytes();
  // The last argument is zlib's window bits: 31 asks for a gzip wrapper, -15 for deflate data with
  // no wrapper at all. An .xrz file must hold a zlib stream, so both are expected to unpack to
  // nothing and end in the text of an empty file.
  const std::string gzip = DeflateWrapped(std::string(log.begin(), log.end()), 31);
  const std::string raw = DeflateWrapped(std::string(log.begin(), log.end()), -15);
  struct Case {
    const char* what;
    std::string path;
    std::string error;
  };
  // The files are written while this table is built. The two missing ones just get a path, with
  // nothing behind it.
  const Case cases[] = {
      {"empty file", Write("empty.xrk", {}), "Zero length file"},
      {"missing file", data_.File("missing.xrk"), "Zero length file"},
      {"a folder by that name", data_.Path() + "folder.xrk", "The file is not a regular file"},
      {"no tag in 20 bytes", Write("short.xrk", onlyShortTag.bytes()), "No tags found"},
      {"bytes without tags", Write("noise.hrk", noise), "No tags found"},
      {"tags but no ident", Write("nosource.xrk", noSource.bytes()), "No configuration tags found"},
      {"a gzip file", Write("gzip.xrz", Bytes(gzip.begin(), gzip.end())), "Zero length file"},
      {"raw deflate", Write("raw.xrz", Bytes(raw.begin(), raw.end())), "Zero length file"},
      {"a missing compressed file", data_.File("missing.xrz"), "Zero length file"},
  };
  // The folder must exist before the loop opens its path, or that case would give the text of a
  // missing file instead.
  std::filesystem::create_directory(data_.Path() + "folder.xrk");
  for (const Case& c : cases) {
    EXPECT_EQ(library_->OpenFile(c.path), 0) << c.what;
    EXPECT_EQ(library_->LastOpenError(), c.error) << c.what;
  }
}

TEST_F(TaggedOpenFile, FileOfFourGibibytesIsRefusedWithoutReadingIt) {
  const std::string path = data_.File("huge.xrk");
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // ftruncate sets the size without writing data, so the file takes almost no disk space. The size
  // is 2^32 = 4294967296 bytes, one more than 32 bits can hold.
  const bool sized = ::ftruncate(fd, off_t{1} << 32) == 0;
  ::close(fd);
  // Some file systems refuse such a size. That says nothing about the library, so the test is
  // skipped and not failed.
  if (!sized) GTEST_SKIP() << "no sparse file of 4 GiB here";
  EXPECT_EQ(library_->OpenFile(path), 0);
  // The text matters as much as the refusal: 2^32 cut to 32 bits is 0, so a size truncated on the
  // way would show up here as "Zero length file".
  EXPECT_EQ(library_->LastOpenError(), "Can't alloc memory");
}

TEST_F(TaggedOpenFile, LapsOfATaggedAndOfACompressedFile) {
  const Bytes bytes = ThreeLaps().bytes();
  // The same bytes go in under each extension, so a different count can come only from how the
  // extension is handled.
  EXPECT_EQ(LapsOf(Write("run.xrk", bytes)), 3);
  EXPECT_EQ(LapsOf(Write("run.hrk", bytes)), 3);
  const std::string compressed = ZlibCompress(std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(LapsOf(Write("run.xrz", Bytes(compressed.begin(), compressed.end()))), 3);
  // A successful open leaves no error text behind, and closing the file does not set one.
  EXPECT_EQ(library_->LastOpenError(), "");
}

TEST_F(TaggedOpenFile, DamagedFilesEndInAnErrorOrAPartialResult) {
  const TaggedFileBuilder file = ThreeLaps();
  const Bytes good = file.bytes();
  // Offsets where the tags begin. Each tag ends where the next offset starts, so the loop below
  // stops one short and uses the last offset as an end only.
  const std::vector<size_t> boundaries = file.Boundaries();
  // Damage may end in any of these texts. The empty one is needed too: the cut at offset 0 below
  // leaves a file of no bytes.
  const std::set<std::string> texts = {"No tags found", "No configuration tags found", "Zero length file"};
  struct Damage {
    std::string what;
    Bytes bytes;
  };
  std::vector<Damage> damages;
  for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
    const size_t tag = boundaries[i];
    // Lengths that break careless arithmetic: the largest 32-bit value, one that wraps to 0 when
    // the 20 bytes of an empty tag are added (4294967276 + 20 = 2^32), the largest signed value,
    // and the size of the file, which runs past its end from any tag.
    for (uint32_t length : {0xFFFFFFFFu, 0xFFFFFFECu, 0x7FFFFFFFu, static_cast<uint32_t>(good.size())}) {
      Bytes bytes = good;
      // The length is the four bytes at offsets 6 to 9 of a tag. The rest stays as it was, so each
      // case carries one fault.
      PutAt<uint32_t>(bytes, tag + 6, length);
      damages.push_back({"length " + std::to_string(length) + " at " + std::to_string(tag), bytes});
    }
    Bytes badSum = good;
    // The byte sum sits just before the tag's closing byte. Flipping one bit is certain to change
    // it, whatever its value was.
    badSum[boundaries[i + 1] - 3] ^= 0x01;
    damages.push_back({"byte sum at " + std::to_string(tag), badSum});
  }
  for (size_t cut : boundaries) {
    // Cuts exactly between two tags, after one byte of the next, and shortly behind its length
    // field, where a length was read but its data is gone.
    for (size_t at : {cut, cut + 1, cut + 11, cut + 13}) {
      // Near the end of the file these offsets can lie past the last byte, and the copy below
      // would then run outside the vector.
      if (at > good.size()) continue;
      damages.push_back({"cut at " + std::to_string(at), Bytes(good.begin(), good.begin() + at)});
    }
  }
  // Counts the damaged files that still open. Without it a library that refused every damaged file
  // would pass.
  int partial = 0;
  for (const Damage& damage : damages) {
    // All cases share one path. Opening a path that is already open answers its existing index, so
    // each opened file is closed at the end of the loop before the next bytes are written.
    const int file = library_->OpenFile(Write("damaged.xrk", damage.bytes));
    if (file == 0) {
      EXPECT_TRUE(texts.count(library_->LastOpenError())) << damage.what << ": " << library_->LastOpenError();
      continue;
    }
    ASSERT_GT(file, 0) << damage.what;
    ++partial;
    const int laps = library_->LapsCount(file);
    EXPECT_GE(laps, 0) << damage.what;
    // The undamaged file has three laps, so damage may lose laps but must not make new ones.
    EXPECT_LE(laps, 3) << damage.what;
    EXPECT_EQ(library_->CloseFile(file), file);
  }
  EXPECT_GT(partial, 0);
}

TEST_F(TaggedOpenFile, GpsFixesOfAFileComeOutAsRawAndResampledGpsChannels) {
  // Ten seconds of fixes at 10 Hz driving north at 20 m/s, and one lap of kind 3 before the end.
  TaggedFileBuilder file;
  file.Src(430, 77);
  // Both ends count: 101 fixes 100 ms apart run from 1000 to 11000 ms, which is ten seconds.
  constexpr int kFixes = 101;
  for (int i = 0; i < kFixes; ++i) {
    const uint32_t t = 1000 + 100 * static_cast<uint32_t>(i);
    // Metres driven divided by the metres in one degree of latitude. The last fix is 200 m north
    // of the first, about 0.0018 degrees.
    const double latitude = 45.0 + 20.0 * (t - 1000) / 1000.0 / 111132.0;
    // The velocity is given east, north, up and agrees with the change of position, so the speed
    // is the same whichever of the two it is taken from.
    file.Gps(FixBuilder()
                 .Logger(t)
                 .Tow(300000 + t)
                 .Week(2300)
                 .At(latitude, 9.0, 200)
                 .MovingEnu(latitude, 9.0, 0, 20, 0));
  }
  // The lap takes 6000 ms and ends at 7000, so it starts with the first fix. The fixes go on for 4
  // s after it, more than the 1 s a lap of kind 3 needs for a closing lap to follow.
  file.LapV3({1, 0, 1, 6000, 0, 0, 3, 7000}).Raw(Bytes(21, 0));
  const int opened = library_->OpenFile(Write("gps.xrk", file.bytes()));
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  // The lap of the file and the closing lap after it.
  EXPECT_EQ(library_->LapsCount(opened), 2);
  const int raw = library_->Count("get_GPS_raw_channels_count", opened);
  ASSERT_GT(raw, 0);
  // Raw channels keep one sample per fix. The resampled ones below have their own count, so that
  // is checked only for being large enough.
  EXPECT_EQ(library_->SamplesCount("get_GPS_raw_channel_samples_count", opened, 0), kFixes);
  const int resampled = library_->Count("get_GPS_channels_count", opened);
  ASSERT_GT(resampled, 0);
  bool speedSeen = false;
  for (int channel = 0; channel < resampled; ++channel) {
    const std::string name = library_->Text("get_GPS_channel_name", opened, channel);
    if (name != "GPS Speed") continue;
    speedSeen = true;
    const int n = library_->SamplesCount("get_GPS_channel_samples_count", opened, channel);
    ASSERT_GT(n, 10);
    std::vector<double> times(n), values(n);
    ASSERT_EQ(library_->Samples("get_GPS_channel_samples", opened, channel, times.data(), values.data(), n),
              n);
    const std::string units = library_->Text("get_GPS_channel_units", opened, channel);
    // Taken from the middle of the run, away from both ends. 20 m/s is 72 km/h, and the unit the
    // library reports decides which number is expected.
    EXPECT_NEAR(values[n / 2], units == "km/h" ? 72.0 : 20.0, 0.2) << units;
  }
  // Without this the test would pass when no channel has the name looked for, since the loop would
  // check nothing.
  EXPECT_TRUE(speedSeen);
  EXPECT_EQ(library_->CloseFile(opened), opened);
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// 10 s of a 1 Hz sine sampled at 100 Hz in runs of ten, a ramp at 20 Hz in single samples, GPS
// fixes and a lap in packets of their own channels.
Bytes SineAndRamp() {
  Channel sine;
  sine.id = 1;
  sine.name = "Sine";
  // A run of samples carries just its start time; the others follow at this period. 10000 us puts
  // the ten samples of a run at 0, 10, ... 90 ms, so the runs join without a gap.
  sine.periodUs = 10000;
  Channel ramp;
  ramp.id = 2;
  ramp.name = "Ramp";
  ramp.periodUs = 50000;
  Channel gps;
  gps.id = 11;
  gps.name = "GPS fix";
  gps.fpCode = 26 | (3u << 7);
  gps.sampleSize = 56;
  Channel lap;
  lap.id = 10;
  lap.name = "Lap";
  lap.fpCode = 26 | (1u << 7) | (3u << 15);
  // The length of a version-3 lap record: 1+1+2+4+4+1+1+2+4 bytes.
  lap.sampleSize = 20;
  TaggedFileBuilder file;
  file.Src(430, 77).DateTime("06/14/2026", "10:00:00");
  // Goes before the packets: they carry a channel number but no layout, so the reader must know
  // the descriptors by then.
  file.Configuration(ConfigurationBuilder().Add(sine).Add(ramp).Add(gps).Add(lap));
  for (uint32_t block = 0; block < 100; ++block) {
    const uint32_t startMs = 1000 + 100 * block;
    std::vector<float> values;
    for (uint32_t i = 0; i < 10; ++i)
      values.push_back(static_cast<float>(std::sin(2 * kPi * (block * 10 + i) / 100.0)));
    file.Raw(MultiSamplePacket(startMs, 1, 10, Samples(values)));
    for (uint32_t i = 0; i < 2; ++i) {
      // Running index of the ramp's sample. Block 3 with i = 1 gives k = 7, written at 1350 ms
      // with the value 3.5; the reader should give it back at 0.35 s.
      const uint32_t k = block * 2 + i;
      file.Raw(SamplePacket(startMs + 50 * i, 2, Samples(std::vector<float>{0.5f * static_cast<float>(k)})));
    }
    const double latitude = 45.0 + 20.0 * (startMs - 1000) / 1000.0 / 111132.0;
    const GpsFixRecord fix = FixBuilder()
                                 .Logger(startMs)
                                 .Tow(300000 + startMs)
                                 .Week(2300)
                                 .At(latitude, 9.0, 200)
                                 .MovingEnu(latitude, 9.0, 0, 20, 0);
    file.Raw(SamplePacket(startMs, 11, Bytes(fix.bytes, fix.bytes + sizeof fix.bytes)));
  }
  // Written behind all samples although its time is 7000 ms, so the lap must be placed by the time
  // in its record and not by its position in the file.
  file.Raw(SamplePacket(7000, 10, LapRecordV3({1, 0, 1, 6000, 0, 0, 3, 7000})));
  file.Text("NTE", "end of run");
  return file.bytes();
}

}  // namespace

TEST_F(TaggedOpenFile, ChannelsOfPacketsComeOutAsWrittenFromATaggedAndACompressedFile) {
  const Bytes bytes = SineAndRamp();
  const std::string compressed = ZlibCompress(std::string(bytes.begin(), bytes.end()));
  // Times come relative to the start of the recording (1 s on the logger clock).
  for (const std::string& path :
       {Write("run.xrk", bytes), Write("run.xrz", Bytes(compressed.begin(), compressed.end()))}) {
    const int opened = library_->OpenFile(path);
    ASSERT_GT(opened, 0) << path << ": " << library_->LastOpenError();
    const int channels = library_->Count("get_channels_count", opened);
    // Four channels are declared, but the GPS fix and the lap are not counted as ordinary ones:
    // fixes come out as GPS channels and the lap in the lap count.
    ASSERT_EQ(channels, 2) << path;
    for (int channel = 0; channel < channels; ++channel) {
      const std::string name = library_->Text("get_channel_name", opened, channel);
      const int n = library_->SamplesCount("get_channel_samples_count", opened, channel);
      // 100 blocks with ten sine samples or two ramp samples each.
      ASSERT_EQ(n, name == "Sine" ? 1000 : 200) << path << " " << name;
      std::vector<double> times(n), values(n);
      ASSERT_EQ(library_->Samples("get_channel_samples", opened, channel, times.data(), values.data(), n), n);
      // A step of 7 shares no factor with the ten samples of a run, so the checks reach every
      // position within a run and not just its start.
      for (int k = 0; k < n; k += 7) {
        if (name == "Sine") {
          EXPECT_NEAR(times[k], k * 0.01, 1e-6) << path << " sine " << k;
          // The samples were stored as 32-bit floats, so they match the sine only to within
          // rounding.
          EXPECT_NEAR(values[k], std::sin(2 * kPi * k / 100.0), 1e-5) << path << " sine " << k;
        } else {
          ASSERT_EQ(name, "Ramp");
          EXPECT_NEAR(times[k], k * 0.05, 1e-6) << path << " ramp " << k;
          EXPECT_NEAR(values[k], 0.5 * k, 1e-5) << path << " ramp " << k;
        }
      }
    }
    // The lap of the lap packet and the closing lap after it.
    EXPECT_EQ(library_->LapsCount(opened), 2) << path;
    ASSERT_GT(library_->Count("get_GPS_raw_channels_count", opened), 0) << path;
    EXPECT_EQ(library_->SamplesCount("get_GPS_raw_channel_samples_count", opened, 0), 100) << path;
    EXPECT_EQ(library_->CloseFile(opened), opened);
  }
}

TEST_F(TaggedOpenFile, GpsFixesInPacketsDrawTheCircleThatWasDriven) {
  // A circle of 200 m around 45 N 9 E at 20 m/s, one fix per 100 ms for a whole turn.
  constexpr double kRadius = 200.0, kSpeed = 20.0;
  constexpr double kMetresPerDegreeLat = 111132.0, kMetresPerDegreeLon = 78847.0;
  Channel gps;
  gps.id = 11;
  gps.name = "GPS fix";
  gps.fpCode = 26 | (3u << 7);
  gps.sampleSize = 56;
  TaggedFileBuilder file;
  file.Src(430, 77).Configuration(ConfigurationBuilder().Add(gps));
  // A turn is 1257 m long and takes 62.8 s, which gives 628 fixes after cutting off the fraction.
  const int fixes = static_cast<int>(2 * kPi * kRadius / kSpeed * 10);
  for (int i = 0; i < fixes; ++i) {
    const uint32_t t = 1000 + 100 * static_cast<uint32_t>(i);
    // Distance driven over the radius: after 10 s it is 200 m, so the angle is 1 radian.
    const double angle = kSpeed * (i / 10.0) / kRadius;
    const double latitude = 45.0 + kRadius * std::cos(angle) / kMetresPerDegreeLat;
    const double longitude = 9.0 + kRadius * std::sin(angle) / kMetresPerDegreeLon;
    // The velocity is the derivative of the position above: it starts due east at the northernmost
    // point and turns clockwise. Change the two together, or speed and radius would no longer
    // describe the same circle.
    const GpsFixRecord fix =
        FixBuilder()
            .Logger(t)
            .Tow(300000 + t)
            .Week(2300)
            .At(latitude, longitude, 200)
            .MovingEnu(latitude, longitude, kSpeed * std::cos(angle), -kSpeed * std::sin(angle), 0);
    file.Raw(SamplePacket(t, 11, Bytes(fix.bytes, fix.bytes + sizeof fix.bytes)));
  }
  file.Text("NTE", "end of run");
  const int opened = library_->OpenFile(Write("circle.xrk", file.bytes()));
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  const int resampled = library_->Count("get_GPS_channels_count", opened);
  ASSERT_GT(resampled, 0);
  std::set<std::string> checked;
  for (int channel = 0; channel < resampled; ++channel) {
    const std::string name = library_->Text("get_GPS_channel_name", opened, channel);
    const int n = library_->SamplesCount("get_GPS_channel_samples_count", opened, channel);
    // Also keeps n / 10 at 10 or more; with a step of 0 the loop below would not end.
    if (n < 100) continue;
    std::vector<double> times(n), values(n);
    ASSERT_EQ(library_->Samples("get_GPS_channel_samples", opened, channel, times.data(), values.data(), n),
              n);
    const std::string units = library_->Text("get_GPS_channel_units", opened, channel);
    // Looks at about one sample in each tenth and leaves out the first and last tenth, where a
    // value has fewer neighbours on one side.
    for (int k = n / 10; k < n - n / 10; k += n / 10) {
      if (name == "GPS Speed") {
        EXPECT_NEAR(values[k], units == "km/h" ? 72.0 : 20.0, 0.3) << units << " " << k;
        checked.insert(name);
      } else if (name == "GPS Radius") {
        // The sign is dropped, so the check does not depend on which way round the circle counts
        // as positive.
        EXPECT_NEAR(std::fabs(values[k]), kRadius, 10.0) << units << " " << k;
        checked.insert(name);
      } else if (name == "GPS Latitude") {
        // The track stays within 200 m of the centre, about 0.0018 degrees of latitude, with one
        // percent to spare.
        EXPECT_NEAR(values[k], 45.0, kRadius / kMetresPerDegreeLat * 1.01) << k;
        checked.insert(name);
      } else if (name == "GPS Longitude") {
        EXPECT_NEAR(values[k], 9.0, kRadius / kMetresPerDegreeLon * 1.01) << k;
        checked.insert(name);
      }
    }
  }
  // Names are entered only after a check has run, so a channel that is absent, renamed or too
  // short fails here.
  EXPECT_EQ(checked, (std::set<std::string>{"GPS Speed", "GPS Latitude", "GPS Longitude", "GPS Radius"}));
  EXPECT_EQ(library_->CloseFile(opened), opened);
}

namespace {

// Long enough for every parallel step of an open: read by ranges, stores behind the walk,
// stores closed and channels released on the cores, GPS by ranges. Four channels at 100 Hz and
// fixes at 10 Hz for 30 minutes.
Bytes LongRun() {
  constexpr uint32_t kBlocks = 18000;  // 100 ms each
  TaggedFileBuilder file;
  file.Src(430, 77).DateTime("06/14/2026", "10:00:00");
  ConfigurationBuilder cnf;
  for (uint16_t c = 1; c <= 4; ++c) {
    Channel channel;
    channel.id = c;
    channel.name = "Ch" + std::to_string(c);
    channel.periodUs = 10000;
    cnf.Add(channel);
  }
  Channel gps;
  gps.id = 11;
  gps.name = "GPS fix";
  gps.fpCode = 26 | (3u << 7);
  gps.sampleSize = 56;
  cnf.Add(gps);
  file.Configuration(cnf);
  for (uint32_t block = 0; block < kBlocks; ++block) {
    const uint32_t startMs = 1000 + 100 * block;
    for (uint16_t c = 1; c <= 4; ++c) {
      std::vector<float> values;
      for (uint32_t i = 0; i < 10; ++i)
        values.push_back(static_cast<float>(c * 1000 + (block * 10 + i) % 977));
      // Each channel has its own range of values (1000 to 1976 for the first), so mixed-up
      // channels show. The pattern repeats after 977 samples, which does not line up with the runs
      // of ten, so a misplaced run shows too.
      file.Raw(MultiSamplePacket(startMs, c, 10, Samples(values)));
    }
    const double angle = 2 * kPi * block / 600.0;
    const double latitude = 45.0 + 200.0 * std::sin(angle) / 111132.0;
    const double longitude = 9.0 + 200.0 * std::cos(angle) / 78847.0;
    const GpsFixRecord fix = FixBuilder()
                                 .Logger(startMs)
                                 .Tow(300000 + startMs)
                                 .Week(2300)
                                 .At(latitude, longitude, 200)
                                 .MovingEnu(latitude, longitude, 0, 20, 0);
    file.Raw(SamplePacket(startMs, 11, Bytes(fix.bytes, fix.bytes + sizeof fix.bytes)));
  }
  file.Text("NTE", "end of run");
  return file.bytes();
}

}  // namespace

TEST_F(TaggedOpenFile, NoThreadOfTheLibraryOutlivesTheFilesItOpened) {
  // Taken with the library loaded but no file open: this is the level each part below must return
  // to.
  const size_t before = ThreadsOfThisProcess();
  const Bytes bytes = LongRun();
  // Guards the test's input: a run made much shorter could be read without the parallel steps, and
  // the thread checks would then prove little.
  ASSERT_GT(bytes.size(), size_t{4} << 20);
  const std::string path = Write("long.xrk", bytes);

  const int opened = library_->OpenFile(path);
  ASSERT_GT(opened, 0) << library_->LastOpenError();
  const size_t whileOpen = ThreadsOfThisProcess();
  // On a single core the library may work without extra threads, so nothing is asked there.
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GT(whileOpen, before) << "no worker was kept open";
  }
  // Read as the program reads a file: every channel, then the GPS ones, computed on the cores.
  const int channels = library_->Count("get_channels_count", opened);
  ASSERT_EQ(channels, 4);
  for (int channel = 0; channel < channels; ++channel) {
    const int n = library_->SamplesCount("get_channel_samples_count", opened, channel);
    ASSERT_EQ(n, 180000);
    std::vector<double> times(n), values(n);
    ASSERT_EQ(library_->Samples("get_channel_samples", opened, channel, times.data(), values.data(), n), n);
    // 12345 % 977 is 621, so the first channel must give 1621. Whole numbers this small are exact
    // in a float, so no tolerance is needed.
    EXPECT_DOUBLE_EQ(values[12345], (channel + 1) * 1000 + 12345 % 977);
  }
  const int gps = library_->Count("get_GPS_channels_count", opened);
  ASSERT_GT(gps, 0);
  const int n = library_->SamplesCount("get_GPS_channel_samples_count", opened, 0);
  ASSERT_GT(n, 10000);
  std::vector<double> times(n), values(n);
  ASSERT_EQ(library_->Samples("get_GPS_channel_samples", opened, 0, times.data(), values.data(), n), n);
  // The workers the open started are the ones every later call uses.
  EXPECT_EQ(ThreadsOfThisProcess(), whileOpen);
  // Opening the file again answers its index and keeps it open.
  EXPECT_EQ(library_->OpenFile(path), opened);
  // One close is enough after the two opens: the second open did not add a use that needs its own
  // close, and the threads must be gone after this.
  EXPECT_EQ(library_->CloseFile(opened), opened);
  EXPECT_EQ(ThreadsOnceSettled(before), before) << "threads left after the last file was closed";

  // A failed open of a long file joins what it started as well.
  Bytes noise = bytes;
  // Same length as the good file but without a tag, so the open has a long file to work on before
  // it fails.
  std::fill(noise.begin(), noise.end(), uint8_t{0x5a});
  EXPECT_EQ(library_->OpenFile(Write("noise.xrk", noise)), 0);
  EXPECT_EQ(ThreadsOnceSettled(before), before) << "threads left after a failed open";

  // Two files open: the workers stay until both are closed.
  const int first = library_->OpenFile(path);
  // The copy needs its own path, as the first one would answer the index already open.
  const int second = library_->OpenFile(Write("copy.xrk", bytes));
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(library_->CloseFile(first), first);
  EXPECT_EQ(ThreadsOfThisProcess(), whileOpen);
  EXPECT_EQ(library_->CloseFile(second), second);
  EXPECT_EQ(ThreadsOnceSettled(before), before);

  // A host that unloads the library with a file still open finds no thread of it either.
  ASSERT_GT(library_->OpenFile(path), 0);
  // No CloseFile before this on purpose: unloading must end the threads by itself, since their
  // code goes away with the library.
  library_->Release();
  // Relies on SetUp giving back its look-up handle; a reference still held would keep the library
  // loaded.
  EXPECT_FALSE(DeviceLibrary::IsLoaded(DEVICELIB_PATH)) << "the library stayed loaded";
  EXPECT_EQ(ThreadsOnceSettled(before), before) << "threads left after the library was unloaded";
}
