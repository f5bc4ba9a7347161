// The GPS and raw GPS channels of a parsed file, read from the shared library through dlopen as
// the desktop program reads them; the parser hands its fixes to the library's own GPS source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "gps/tests/support/tracks.h"
#include "testing/devicelib/device_library.h"
#include "testing/devicelib/test_script.h"

namespace {

struct Samples {
  std::vector<double> times, values;
  bool operator==(const Samples&) const = default;
};

// A fix of type 3 written field by field at the offsets of the record layout (not by the
// builder the other tests share), week 2300 and a time of week that runs with the logger time.
struct RawFix {
  uint8_t bytes[56] = {};
};
RawFix NavSolRecord(uint32_t loggerMs, const int32_t (&ecefAndVelocity)[6], uint8_t numSv, uint32_t pAcc,
                    uint32_t sAcc) {
  RawFix fix;
  auto put = [&](size_t at, auto value) { std::memcpy(fix.bytes + at, &value, sizeof value); };
  put(0, loggerMs);
  put(4, uint32_t{302400000} + loggerMs);
  put(12, int16_t{2300});
  fix.bytes[14] = 3;
  for (size_t axis = 0; axis < 3; ++axis) {
    put(16 + 4 * axis, ecefAndVelocity[axis]);
    put(32 + 4 * axis, ecefAndVelocity[3 + axis]);
  }
  put(28, pAcc);
  put(44, sAcc);
  fix.bytes[51] = numSv;
  return fix;
}

class GpsCInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TMPDIR", temp_.Path().c_str(), 1);
    library_ = std::make_unique<DeviceLibrary>(DEVICELIB_TEST_PARSER_PATH);
  }
  void TearDown() override {
    library_.reset();
    unsetenv("TMPDIR");
  }

  // A logger channel from 0 to the last fix (or sampled every second to channelEndUs), and the
  // fixes, each handed over at its own time.
  int Open(const std::vector<GpsFixRecord>& fixes, uint64_t channelEndUs = 0) {
    TestScript script;
    script.Channel("RPM", "rpm", 100000).Sample(0, 1000);
    for (uint64_t t = 1000000; t < channelEndUs; t += 1000000) script.Sample(t, 1500);
    script.Sample(std::max(channelEndUs, uint64_t{fixes.back().LoggerTimeMs()} * 1000), 2000);
    for (const auto& fix : fixes) script.NavSolFix(uint64_t{fix.LoggerTimeMs()} * 1000, fix.bytes);
    const std::string path = data_.File("gps.xrk");
    script.WriteTo(path);
    const int file = library_->OpenFile(path);
    EXPECT_GT(file, 0) << library_->LastOpenError();
    return file;
  }
  Samples Read(const char* countName, const char* samplesName, int file, int channel) {
    const int count = library_->SamplesCount(countName, file, channel);
    Samples s{std::vector<double>(std::max(count, 0)), std::vector<double>(std::max(count, 0))};
    EXPECT_EQ(library_->Samples(samplesName, file, channel, s.times.data(), s.values.data(), count), count);
    return s;
  }
  Samples Gps(int file, int channel) {
    return Read("get_GPS_channel_samples_count", "get_GPS_channel_samples", file, channel);
  }
  // Exported GPS channel index by name, -1 when absent.
  int Find(int file, const std::string& name) {
    for (int n = 0; const char* text = library_->Text("get_GPS_channel_name", file, n); ++n) {
      if (name == text) return n;
    }
    return -1;
  }

  ScopedTempFolder temp_;
  ScopedTempFolder data_;
  std::unique_ptr<DeviceLibrary> library_;
};

TEST_F(GpsCInterface, CircleComesOutAsItsTurnRateLateralAccelerationAndRadius) {
  // r = 50 m at 20 m/s for 30 s at 10 Hz, turning right.
  const int file = Open(Circle(300, 100, 50, 20));
  ASSERT_EQ(library_->Count("get_GPS_channels_count", file), 13);
  const char* expected[13][2] = {{"GPS Speed", "m/s"},      {"GPS Nsat", "#"},     {"GPS LatAcc", "g"},
                                 {"GPS LonAcc", "g"},       {"GPS Slope", "deg"},  {"GPS Heading", "deg"},
                                 {"GPS Gyro", "deg/s"},     {"GPS Altitude", "m"}, {"GPS PosAccuracy", "cm"},
                                 {"GPS SpdAccuracy", "cm"}, {"GPS Radius", "m"},   {"GPS Latitude", "deg"},
                                 {"GPS Longitude", "deg"}};
  for (int n = 0; n < 13; ++n) {
    EXPECT_STREQ(library_->Text("get_GPS_channel_name", file, n), expected[n][0]);
    EXPECT_STREQ(library_->Text("get_GPS_channel_units", file, n), expected[n][1]);
  }
  const Samples speed = Gps(file, 0), lateral = Gps(file, 2), gyro = Gps(file, 6), radius = Gps(file, 10);
  const Samples latitude = Gps(file, 11), accuracy = Gps(file, 8);
  ASSERT_GE(speed.times.size(), 300u);
  for (size_t j = 0; j < speed.times.size(); ++j) EXPECT_NEAR(speed.times[j], 0.1 * j, 1e-9);
  // Away from the first and last two seconds, where the smoothing keeps raw values.
  for (size_t j = 30; j < 280; ++j) {
    EXPECT_NEAR(speed.values[j], 20, 0.01) << j;
    EXPECT_NEAR(lateral.values[j], 0.816, 0.01) << j;
    EXPECT_NEAR(gyro.values[j], 22.9, 0.15) << j;
    EXPECT_NEAR(radius.values[j], 50, 0.5) << j;
    EXPECT_NEAR(latitude.values[j], kTrackOrigin.latitude, 0.0005) << j;
    EXPECT_NEAR(accuracy.values[j], 1.5, 1e-6) << j;  // metres, whatever the unit text says
  }
  // Before the first fix (1 s) every channel holds the first fix's values.
  EXPECT_EQ(gyro.values[0], gyro.values[10]);
}

TEST_F(GpsCInterface, RepeatedCountCallsAnswerTheSameSamples) {
  const int file = Open(Circle(100, 100, 50, 20));
  const int count = library_->Count("get_GPS_channels_count", file);
  ASSERT_EQ(count, 13);
  std::vector<Samples> first;
  for (int n = 0; n < count; ++n) first.push_back(Gps(file, n));
  EXPECT_EQ(library_->Count("get_GPS_channels_count", file), count);
  EXPECT_EQ(library_->Count("get_GPS_channels_count", file), count);
  for (int n = 0; n < count; ++n) EXPECT_EQ(Gps(file, n), first[n]) << n;
}

TEST_F(GpsCInterface, SixtyOneSecondFileGivesSamplesOnlyUpToItsEnd) {
  // Samples from 0 to 60.5 s make a parser window of 61 s: 610 grid times, 0.0 to 60.9 s, the
  // last fix's values held after 60.5 s.
  std::vector<GpsFixRecord> fixes = StraightRun(605, 100, 20, 45, 0, 100);
  const int file = Open(fixes);
  ASSERT_EQ(library_->Count("get_GPS_channels_count", file), 13);
  const Samples speed = Gps(file, Find(file, "GPS Speed"));
  ASSERT_EQ(speed.times.size(), 610u);
  EXPECT_DOUBLE_EQ(speed.times.front(), 0);
  EXPECT_NEAR(speed.times.back(), 60.9, 1e-9);
  const Samples longitude = Gps(file, Find(file, "GPS Longitude"));
  ASSERT_EQ(longitude.values.size(), 610u);
  EXPECT_EQ(longitude.values[609], longitude.values[605]);
  EXPECT_NE(longitude.values[604], longitude.values[605]);
  const Samples heading = Gps(file, Find(file, "GPS Heading"));
  EXPECT_NEAR(heading.values[300], 45, 0.05);
}

TEST_F(GpsCInterface, FixesOverHalfTheFileStillGiveTheWholeWindow) {
  // Fixes from 0.1 s to 30.0 s, the logger on to 60.5 s: the last fix's values are held to the
  // end of the 61 s window.
  const int file = Open(StraightRun(300, 100, 20, 45, 0, 100), 60500000);
  ASSERT_EQ(library_->Count("get_GPS_channels_count", file), 13);
  const Samples longitude = Gps(file, Find(file, "GPS Longitude"));
  ASSERT_EQ(longitude.times.size(), 610u);
  EXPECT_NEAR(longitude.times.back(), 60.9, 1e-9);
  EXPECT_EQ(longitude.values[609], longitude.values[300]);
}

TEST_F(GpsCInterface, HoursOfLoggingAfterTheLastFixStillGiveTheWholeWindow) {
  // Ten seconds of fixes, the logger on for five hours without them: the last fix's values are
  // held to the end of the 18 001 s window, not four hours past the last fix.
  const int file = Open(StraightRun(100, 100, 20, 45, 0, 100), uint64_t{18000500000});
  ASSERT_EQ(library_->Count("get_GPS_channels_count", file), 13);
  const Samples speed = Gps(file, Find(file, "GPS Speed"));
  ASSERT_EQ(speed.times.size(), 180010u);
  EXPECT_NEAR(speed.times.back(), 18000.9, 1e-6);
  EXPECT_EQ(speed.values.back(), speed.values[99]);
}

TEST_F(GpsCInterface, RawChannelsAreTheValidFixes) {
  std::vector<GpsFixRecord> fixes = StraightRun(20, 100, 20, 0);
  fixes[5] = FixBuilder(fixes[5]).Type(0);
  const int file = Open(fixes);
  ASSERT_EQ(library_->Count("get_GPS_raw_channels_count", file), 9);
  const Samples x = Read("get_GPS_raw_channel_samples_count", "get_GPS_raw_channel_samples", file, 0);
  ASSERT_EQ(x.values.size(), 19u);
  EXPECT_DOUBLE_EQ(x.values[0], fixes[0].EcefXCm() * 0.01);
  EXPECT_DOUBLE_EQ(x.times[4], 1.4);
  EXPECT_DOUBLE_EQ(x.times[5], 1.6);  // the invalid fix at 1.5 s is left out
  const Samples tow = Read("get_GPS_raw_channel_samples_count", "get_GPS_raw_channel_samples", file, 7);
  EXPECT_EQ(tow.values[0], kTrackTow);
  EXPECT_STREQ(library_->Text("get_GPS_raw_channel_name", file, 6), "N Satellites");
}

TEST_F(GpsCInterface, OnlyInvalidFixesGiveNoGpsChannels) {
  std::vector<GpsFixRecord> fixes = StraightRun(10, 100, 20, 0);
  for (auto& fix : fixes) fix = FixBuilder(fix).Type(0);
  const int file = Open(fixes);
  EXPECT_EQ(library_->Count("get_GPS_channels_count", file), 0);
  EXPECT_EQ(library_->Text("get_GPS_channel_name", file, 0), nullptr);
  EXPECT_EQ(library_->Count("get_GPS_raw_channels_count", file), 9);
  EXPECT_EQ(library_->SamplesCount("get_GPS_raw_channel_samples_count", file, 0), -2);
}

// Five fixes at 1.00, 1.10, 1.25, 1.30 and 1.40 s,
// in a file of 2 s; the expected grid was worked out apart from the library, from the formulas of
// the fix series, the smoothing (a grid shorter than its window keeps its values), the
// differencing and the resampling.
TEST_F(GpsCInterface, GridOfFiveUnevenFixesHasTheValuesWorkedOutByHand) {
  struct Fix {
    uint32_t loggerMs;
    int32_t ecefAndVelocity[6];
    uint8_t numSv;
    uint32_t pAcc, sAcc;
  };
  const Fix fixes[] = {
      {1000, {448412799, 55058169, 448756054, -1369, -168, 1450}, 7, 150, 50},
      {1100, {448412662, 55058152, 448756199, -1384, 6, 1444}, 8, 2500, 1200},
      {1250, {448412455, 55058153, 448756416, -1389, 248, 1419}, 9, 300, 60},
      {1300, {448412385, 55058165, 448756487, -1384, 352, 1401}, 10, 400, 70},
      {1400, {448412247, 55058200, 448756627, -1367, 521, 1364}, 11, 500, 80},
  };
  TestScript script;
  script.Channel("RPM", "rpm", 100000).Sample(0, 1000).Sample(1900000, 2000);
  for (const Fix& f : fixes)
    script.NavSolFix(uint64_t{f.loggerMs} * 1000,
                     NavSolRecord(f.loggerMs, f.ecefAndVelocity, f.numSv, f.pAcc, f.sAcc).bytes);
  const std::string path = data_.File("uneven.xrk");
  script.WriteTo(path);
  const int file = library_->OpenFile(path);
  ASSERT_GT(file, 0) << library_->LastOpenError();
  ASSERT_EQ(library_->Count("get_GPS_channels_count", file), 13);

  // Speed, Nsat, LatAcc, LonAcc, Slope, Heading, Gyro, Altitude, PosAccuracy, SpdAccuracy,
  // Radius, Latitude, Longitude at 1.0 to 1.4 s. Before 1.0 s the first fix's values; after
  // 1.4 s the last stored ones, up to the 20 samples of the 2 s window.
  const struct {
    double time;
    double values[13];
  } expected[] = {
      {1.0,
       {20.012208938598633, 7.0, 0.0, 0.0, 1.4321019649505615, 0.0026205778121948242, 0.0, 300.002685546875,
        1.5, 0.5, 10000.0, 45.00000004814187, 7.000000046768632}},
      {1.1,
       {20.001569747924805, 7.0, 1.7806779146194458, 0.06699009984731674, 1.4392884969711304,
        5.010136604309082, 50.07516098022461, 300.05181884765625, 20.0, 10.0, 22.885709762573242,
        45.00001805717341, 7.000000024297703}},
      {1.2,
       {20.007831573486328, 8.0, 1.7776938676834106, 0.07557930797338486, 1.4324874877929688,
        9.660406112670898, 50.033294677734375, 300.1068115234375, 10.333333015441895, 4.400000095367432,
        22.912029266357422, 45.000035971161, 7.000002241109501}},
      {1.3,
       {20.005401611328125, 9.0, 1.8986434936523438, 0.11976560950279236, 1.422133207321167,
        15.012609481811523, 53.50189971923828, 300.1553955078125, 4.0, 0.699999988079071, 21.424007415771484,
        45.000053773003565, 7.000005941942933}},
      {1.4,
       {20.001564025878906, 10.0, 1.7711259126663208, 0.07311812788248062, 1.4319124221801758,
        19.994873046875, 49.822635650634766, 300.20697021484375, 5.0, 0.800000011920929, 23.001697540283203,
        45.000071123856884, 7.000012480536356}},
  };
  const double tolerance[13] = {1e-5, 0, 1e-5, 1e-5, 1e-5, 1e-5, 1e-4, 1e-3, 1e-5, 1e-5, 1e-3, 1e-9, 1e-9};
  for (int n = 0; n < 13; ++n) {
    const Samples s = Gps(file, n);
    ASSERT_EQ(s.times.size(), 20u) << n;
    for (size_t j = 0; j < 20; ++j) {
      EXPECT_NEAR(s.times[j], 0.1 * static_cast<double>(j), 1e-9);
      const size_t row = j < 10 ? 0 : std::min<size_t>(j - 10, 4);
      EXPECT_NEAR(s.values[j], expected[row].values[n], tolerance[n]) << n << " at " << s.times[j];
    }
  }
}

// Thirty fixes at 10 Hz on a weaving run: the velocities are smoothed over windows of 11 before
// they are differenced; the expected values come from an exact least-squares fit of degree 4
// worked out apart from the library.
TEST_F(GpsCInterface, AccelerationsOfASmoothedWeaveMatchAnExactFit) {
  const int32_t fixes[30][6] = {
      {448412799, 55058169, 448756054, -1383, -170, 1435},
      {448412661, 55058152, 448756198, -1423, -46, 1460},
      {448412519, 55058147, 448756344, -1457, 82, 1478},
      {448412373, 55058155, 448756491, -1486, 212, 1489},
      {448412224, 55058176, 448756640, -1507, 342, 1493},
      {448412074, 55058211, 448756790, -1522, 470, 1491},
      {448411921, 55058258, 448756939, -1530, 595, 1481},
      {448411768, 55058317, 448757087, -1532, 713, 1466},
      {448411615, 55058388, 448757234, -1528, 823, 1446},
      {448411462, 55058471, 448757378, -1519, 924, 1421},
      {448411311, 55058563, 448757520, -1506, 1014, 1394},
      {448411160, 55058665, 448757660, -1490, 1092, 1365},
      {448411011, 55058774, 448757796, -1472, 1158, 1335},
      {448410864, 55058890, 448757930, -1453, 1209, 1306},
      {448410718, 55059011, 448758060, -1434, 1247, 1279},
      {448410575, 55059135, 448758188, -1416, 1272, 1253},
      {448410433, 55059263, 448758313, -1399, 1283, 1231},
      {448410294, 55059391, 448758437, -1383, 1280, 1212},
      {448410155, 55059519, 448758558, -1370, 1265, 1196},
      {448410018, 55059645, 448758677, -1359, 1238, 1184},
      {448409882, 55059769, 448758796, -1350, 1199, 1176},
      {448409747, 55059889, 448758913, -1342, 1150, 1171},
      {448409613, 55060004, 448759030, -1336, 1090, 1169},
      {448409479, 55060113, 448759147, -1332, 1022, 1169},
      {448409346, 55060215, 448759264, -1327, 946, 1171},
      {448409214, 55060310, 448759381, -1323, 862, 1174},
      {448409081, 55060396, 448759499, -1318, 773, 1178},
      {448408949, 55060473, 448759616, -1313, 678, 1182},
      {448408818, 55060541, 448759735, -1306, 579, 1186},
      {448408688, 55060599, 448759853, -1298, 477, 1189},
  };
  // gyro, lateral, inline at 1.0, 1.1, ... 3.9 s
  const double expected[30][3] = {
      {0.0, 0.0, 0.0},
      {35.97753199399071, 1.2797638264376072, 0.4386137265830012},
      {35.702999636465236, 1.2948222035156123, 0.4253483996871985},
      {35.09680690879021, 1.2964372166900544, 0.4197559277676989},
      {34.19025991353345, 1.2856685973909698, 0.38951889345799556},
      {32.967386744903344, 1.2599368196076468, 0.37392805492867615},
      {31.889080558375134, 1.2375615980206047, 0.3311735986534353},
      {29.837312840695137, 1.1734680998278713, 0.2966909254937937},
      {28.073822118392506, 1.1172136090138327, 0.25007207954756017},
      {25.944475008146732, 1.0426251201821308, 0.2020599993617878},
      {23.626720797935704, 0.95690244016507, 0.1489625081200963},
      {21.079046342019353, 0.8585287214463675, 0.09654432123730612},
      {18.425459267104536, 0.7530919680263194, 0.04167478636756421},
      {15.529392576186616, 0.6355593489043133, -0.011955062193858525},
      {12.523417353632903, 0.5121107250117826, -0.06595960346841415},
      {9.452917455786345, 0.38538486407142125, -0.11939946657654767},
      {6.286416156325286, 0.2549520580997976, -0.1693642373252124},
      {3.093564164539928, 0.1245425304439355, -0.21600048423594428},
      {-0.09244827066073025, -0.0036869403083746393, -0.25761175480790655},
      {-3.3490579797861755, -0.13205706757836339, -0.29469333148397886},
      {-6.693000832413988, -0.26045933694707574, -0.32330906550606525},
      {-9.59009303571848, -0.3677517654795773, -0.3508330030794156},
      {-12.991757971098307, -0.49014830985514823, -0.3708191853203958},
      {-15.780122754874741, -0.5849519875469267, -0.37295682363449745},
      {-18.49573399604409, -0.6732764715077261, -0.3871472205625105},
      {-21.471385857149134, -0.7666285289845777, -0.3844204256081161},
      {-23.694940558844756, -0.8294762240789827, -0.3735401569923732},
      {-26.29784010562291, -0.9025980782919355, -0.35699070029483915},
      {-28.352632309615057, -0.9543690285297322, -0.3389594672922863},
      {-30.172608460338722, -0.9964823670533215, -0.3101563460682611},
  };
  TestScript script;
  script.Channel("RPM", "rpm", 100000).Sample(0, 1000).Sample(3900000, 2000);
  for (uint32_t i = 0; i < 30; ++i) {
    const uint32_t loggerMs = 1000 + 100 * i;
    script.NavSolFix(uint64_t{loggerMs} * 1000, NavSolRecord(loggerMs, fixes[i], 10, 150, 50).bytes);
  }
  const std::string path = data_.File("weave.xrk");
  script.WriteTo(path);
  const int file = library_->OpenFile(path);
  ASSERT_GT(file, 0) << library_->LastOpenError();
  ASSERT_EQ(library_->Count("get_GPS_channels_count", file), 13);
  // On this grid the samples from 1.0 s on are the fixes' own values.
  const Samples gyro = Gps(file, Find(file, "GPS Gyro"));
  const Samples lateral = Gps(file, Find(file, "GPS LatAcc"));
  const Samples inlineG = Gps(file, Find(file, "GPS LonAcc"));
  ASSERT_EQ(gyro.values.size(), 40u);
  for (size_t k = 0; k < 30; ++k) {
    EXPECT_NEAR(gyro.values[10 + k], expected[k][0], 1e-4) << k;
    EXPECT_NEAR(lateral.values[10 + k], expected[k][1], 1e-6) << k;
    EXPECT_NEAR(inlineG.values[10 + k], expected[k][2], 1e-6) << k;
  }
}

}  // namespace
