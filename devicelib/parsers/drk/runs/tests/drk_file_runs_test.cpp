// Runs, distance and best laps of loaded ".drk" files: lap ranges of runs, the distance series of
// the reference speed with its lap table and run curves, and the best laps the loader records.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/parser/tests/support/temp_folder.h"
#include "foundation/tests/host_folder.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/tests/support/drk_file_builder.h"
#include "parsers/drk/runs/drk_run.h"
#include "parsers/drk/sensors/sensor_database.h"
#include "parsers/drk/sensors/sensori.h"

using namespace drk_test;
namespace fs = std::filesystem;

namespace {

// A speed of the sensor type that reads tenths of km/h.
Measure Speed(size_t n, int16_t raw) {
  Measure m;
  m.name = "Speed";
  m.unit = "km/h";
  m.sensorCode = 1;
  m.filterFlags = 0x400;
  m.raw.assign(n, raw);
  return m;
}

class DrkFileRuns : public ::testing::Test {
 protected:
  DrkFileRuns() { database_.Build(); }
  // Loads the file with its body as the ".drk" reader does; the loader's code.
  int Load(CDRK& drk, const DrkFileBuilder& file) {
    const std::string path = folder_.File("r.drk");
    DrkFileBuilder::WriteBytes(path, file.Build());
    int code = -1;
    CTipoVeicolo vehicle;
    drk.ReadDrackFile(fs::path(path).u16string(), 1, 1, 0, code, &vehicle, -1);
    return code;
  }

  CDBSensori database_;
  CSensori sensors_{&database_};
  ScopedTempFolder folder_;
};

}  // namespace

TEST_F(DrkFileRuns, RunLapsAreTheFirstBlockOfLapsWithTheRunNumber) {
  DrkFileBuilder file(600);
  file.Add(Speed(600, 360));
  const uint16_t runsOfLaps[] = {1, 1, 2, 2, 2, 3};
  int16_t number = 1;
  for (uint16_t run : runsOfLaps) file.Add(Lap{10000, number++, run});
  file.Run(1).Run(2).Run(3);
  CDRK drk(u"", folder_.WidePath(), nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file), 0);
  struct Case {
    uint32_t run;
    bool found;
    uint16_t first, last;
  };
  const Case cases[] = {{2, true, 2, 4}, {3, true, 5, 5}, {4, false, 0, 0}, {1, true, 0, 1}};
  for (const Case& c : cases) {
    uint16_t first = 99, last = 99;
    EXPECT_EQ(drk.GetRunLaps(c.run, false, first, last), c.found) << c.run;
    EXPECT_EQ(first, c.first) << c.run;
    EXPECT_EQ(last, c.last) << c.run;
  }
  ASSERT_EQ(drk.RunList().size(), 3u);
  const DrkRun& second = *drk.RunList()[1];
  EXPECT_EQ(second.firstLap, 2);
  EXPECT_EQ(second.lastLap, 4);
  EXPECT_EQ(second.lapCount, 3);
  EXPECT_EQ(second.startMs, 20000u);
  EXPECT_EQ(second.durationMs, 30000u);
}

TEST_F(DrkFileRuns, RunWindowsSpanTheirLapsAndLapZeroWhenNoLapCarriesTheRun) {
  struct Expected {
    uint16_t number, firstLap, lastLap;
    uint32_t startMs, durationMs;
  };
  struct Case {
    const char* what;
    std::vector<uint16_t> runsOfLaps;
    std::vector<Expected> windows;
  };
  const Case cases[] = {
      // Run 1 coming back after run 2 is renumbered by the load: a run of its own.
      {"numbered",
       {1, 1, 2, 2, 2, 1},
       {{1, 0, 1, 0, 20000}, {2, 2, 4, 20000, 30000}, {3, 5, 5, 50000, 10000}}},
      // Laps without run numbers leave the run record as it is.
      {"unnumbered", {0, 0}, {{1, 0, 0, 0, 10000}}},
  };
  for (const Case& c : cases) {
    DrkFileBuilder file(600);
    file.Add(Speed(800, 360));
    int16_t number = 1;
    for (uint16_t run : c.runsOfLaps) file.Add(Lap{10000, number++, run});
    file.Run(1);
    if (c.runsOfLaps[0] != 0) file.Run(2).Run(3);
    CDRK drk(u"", folder_.WidePath(), nullptr, &sensors_, nullptr, -1);
    ASSERT_EQ(Load(drk, file), 0) << c.what;
    const std::vector<DrkRunWindow> windows = drk.RunWindows();
    ASSERT_EQ(windows.size(), c.windows.size()) << c.what;
    ASSERT_EQ(drk.RunList().size(), c.windows.size()) << c.what;
    for (size_t r = 0; r < windows.size(); ++r) {
      const Expected& e = c.windows[r];
      EXPECT_EQ(windows[r].number, e.number) << c.what << r;
      EXPECT_EQ(windows[r].firstLap, e.firstLap) << c.what << r;
      EXPECT_EQ(windows[r].lastLap, e.lastLap) << c.what << r;
      EXPECT_EQ(windows[r].startMs, e.startMs) << c.what << r;
      EXPECT_EQ(windows[r].durationMs, e.durationMs) << c.what << r;
      // The run objects lie where the windows do.
      EXPECT_EQ(drk.RunList()[r]->startMs, e.startMs) << c.what << r;
      EXPECT_EQ(drk.RunList()[r]->durationMs, e.durationMs) << c.what << r;
    }
  }
}

TEST_F(DrkFileRuns, OnlyTheFirstBlockOfARunCounts) {
  DrkFileBuilder file(600);
  file.Add(Speed(300, 360)).Add(Lap{10000, 1, 1}).Add(Lap{10000, 2, 2}).Add(Lap{10000, 3, 1}).Run(1).Run(2);
  CDRK drk(u"", folder_.WidePath(), nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file), 0);
  uint16_t first = 9, last = 9;
  EXPECT_TRUE(drk.GetRunLaps(1, false, first, last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
}

TEST_F(DrkFileRuns, ReferenceSpeedIntegratesToTheDistanceSeriesAndRunCurves) {
  // 36 km/h for 20 s at 10 Hz: 1 m per sample; laps of 8 s and 12 s in one run.
  DrkFileBuilder file(600);
  file.Add(Speed(200, 360)).Add(Lap{8000, 1, 1}).Add(Lap{12000, 2, 1}).Run(1).ReferenceSpeed(0);
  CDRK drk(u"", folder_.WidePath(), nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file), 0);
  ASSERT_EQ(drk.ReferenceSpeed(), 0);
  const std::vector<float>& series = drk.DistanceSeries();
  ASSERT_EQ(series.size(), 202u);  // n - 1 integrated, the leading 0 and 2 extrapolated
  for (size_t i = 0; i < series.size(); ++i) EXPECT_NEAR(series[i], i, 1e-3) << i;
  EXPECT_NEAR(drk.DistanceAt(8050), 80.5f, 1e-3);
  EXPECT_EQ(drk.DistanceView().fileEndMs, 20000u);
  EXPECT_NEAR(drk.DistanceView().fileEndDistance, 200.0f, 1e-3);
  EXPECT_EQ(drk.DistanceView().endMs, 20000u);
  ASSERT_EQ(drk.RunList().size(), 1u);
  const DrkRun& run = *drk.RunList()[0];
  EXPECT_EQ(run.curveStep, 100.0f);
  ASSERT_EQ(run.curve.size(), 200u);
  EXPECT_EQ(run.curve, run.curveCopy);
  EXPECT_NEAR(run.curve[199], 199.0f, 1e-3);
}

TEST_F(DrkFileRuns, TheLastLapOfAHundredHertzReferenceEndsAtTheSummedDistance) {
  // 72 km/h for 20 s at 100 Hz, laps of 10 s: 0.2 m per sample, samples 1 .. 1999 summed to
  // 399.8 m. The lap table reads the end of the last lap at entry 200, the total itself.
  DrkFileBuilder file(600);
  Measure speed = Speed(2000, 720);
  speed.rateCode = 5;
  file.Add(speed).Add(Lap{10000, 1, 1}).Add(Lap{10000, 2, 1}).Run(1).ReferenceSpeed(0);
  CDRK drk(u"", folder_.WidePath(), nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file), 0);
  ASSERT_EQ(drk.DistanceSeries().size(), 202u);
  EXPECT_NEAR(drk.DistanceAt(10000), 200.0f, 1e-3);
  EXPECT_NEAR(drk.DistanceAt(20000), 399.8f, 1e-3);
  EXPECT_NEAR(drk.DistanceView().fileEndDistance, 399.8f, 1e-3);
}

TEST_F(DrkFileRuns, DistanceStaysInsideTheSpeedSeriesWhenTheLapsOutlastIt) {
  // The laps run 30 s, the speed (360 km/h, 10 m a sample) only 5 s: the run's curve spans the
  // run and holds the last speed past the speed's end; a run that ends where it starts gets no
  // curve.
  DrkFileBuilder file(600);
  file.Add(Speed(50, 3600)).Add(Lap{30000, 1, 1}).Add(Lap{0, 2, 2}).Run(1).Run(2).ReferenceSpeed(0);
  CDRK drk(u"", folder_.WidePath(), nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file), 0);
  ASSERT_EQ(drk.RunList().size(), 2u);
  const DrkRun& first = *drk.RunList()[0];
  ASSERT_EQ(first.curve.size(), 300u);
  for (size_t k = 1; k < 300; ++k) EXPECT_NEAR(first.curve[k], 10.0f * k, 1e-2) << k;
  const DrkRun& empty = *drk.RunList()[1];
  EXPECT_TRUE(empty.curve.empty());
  EXPECT_EQ(empty.curveStep, 1000.0f);
}

TEST_F(DrkFileRuns, TooShortADistanceGivesNoSeries) {
  DrkFileBuilder file(600);
  file.Add(Speed(50, 36)).Add(Lap{5000}).Run(1).ReferenceSpeed(0);  // 3.6 km/h for 5 s: 5 m
  CDRK drk(u"", folder_.WidePath(), nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file), 0);
  EXPECT_TRUE(drk.DistanceSeries().empty());
  EXPECT_FALSE(drk.ComputeDistance());
  EXPECT_EQ(drk.DistanceAt(1000), 0.0f);
}

TEST_F(DrkFileRuns, BestLapsOfTheFileAndOfItsRuns) {
  DrkFileBuilder file(600);
  file.Add(Speed(100, 360))
      .Add(Lap{61000, 1, 1, 60500, 0, 1})
      .Add(Lap{59000, 2, 1, 59900, 0, 1})
      .Add(Lap{58000, 3, 2, 60100, 0, 1})
      .Add(Lap{62000, 4, 2, 58800, 0, 1})
      .Run(1)
      .Run(2);
  CDRK drk(u"", folder_.WidePath(), nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file), 0);
  const uint8_t* header = drk.Header();
  EXPECT_EQ(drk::Load<int16_t>(header, drk::header::kBestLap), 3);
  EXPECT_EQ(drk::Load<int16_t>(header, drk::header::kBestLapRun), 2);
  EXPECT_EQ(drk::Load<uint32_t>(header, drk::header::kBestLapTime), 58000u);
  const uint8_t* session = drk.SessionBlock();
  EXPECT_EQ(drk::Load<int16_t>(session, 26), 4);
  EXPECT_EQ(drk::Load<int16_t>(session, 28), 2);
  EXPECT_EQ(drk::Load<uint32_t>(session, 30), 58800u);
  const uint8_t* firstRun = drk.RunSummary(0);
  EXPECT_EQ(drk::Load<uint16_t>(firstRun, 0), 1);
  EXPECT_EQ(drk::Load<uint32_t>(firstRun, 2), 59000u);
  EXPECT_EQ(drk::Load<uint16_t>(firstRun, 6), 1);
  EXPECT_EQ(drk::Load<uint32_t>(firstRun, 8), 59900u);
  EXPECT_FALSE(drk.BestLapFallback());
}

TEST_F(DrkFileRuns, RunCurveResizeRefusesTooShortAndZeroSteps) {
  DrkFileBuilder file(600);
  file.Add(Speed(100, 360)).Add(Lap{10000}).Run(1);
  CDRK drk(u"", folder_.WidePath(), nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file), 0);
  ASSERT_EQ(drk.RunList().size(), 1u);
  DrkRun& run = *drk.RunList()[0];
  struct Case {
    uint64_t n;
    float step;
    bool ok;
  };
  const Case cases[] = {{1, 100, false}, {50, 0, false}, {50, 100, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(run.ResizeDistanceCurve(c.n, c.step), c.ok) << c.n << " " << c.step;
    EXPECT_EQ(run.curve.size(), c.ok ? c.n : 0u);
    EXPECT_EQ(run.curveCopy.size(), c.ok ? c.n : 0u);
    EXPECT_EQ(run.curveStep, c.ok ? c.step : 1000.0f);
  }
}

TEST(DrkRunRecord, VehicleType4FillsOnlyEmptyFields) {
  std::vector<uint8_t> record(4096, 0);
  drk::Store<uint32_t>(record.data(), 507, 12);
  drk::Store<uint32_t>(record.data(), 511, 7);
  drk::Store<uint32_t>(record.data(), 1297, 5);
  FillVehicleType4Fields(record.data());
  EXPECT_EQ(drk::Load<uint32_t>(record.data(), 1293), 120u);
  EXPECT_EQ(drk::Load<uint32_t>(record.data(), 1297), 5u);
}

TEST_F(DrkFileRuns, ARateLessReferenceKeepsOnlyTheEntriesItsLapsRead) {
  // Rate code 10 has no rate: one sample per 32 s, 320 entries a sample. 36 km/h over 5000
  // samples asks 1.6 M entries; the two laps of 30 s read the first 600 of them.
  DrkFileBuilder file(600);
  Measure speed = Speed(5000, 360);
  speed.rateCode = 10;
  file.Add(speed).Add(Lap{30000, 1, 1}).Add(Lap{30000, 2, 1}).Run(1).ReferenceSpeed(0);
  CDRK drk(u"", folder_.WidePath(), nullptr, &sensors_, nullptr, -1);
  ASSERT_EQ(Load(drk, file), 0);
  ASSERT_EQ(drk.ReferenceSpeed(), 0);
  EXPECT_EQ(drk.DistanceSeries().size(), 604u);
  EXPECT_NEAR(drk.DistanceAt(30000), 300.0f, 1e-2);
  EXPECT_NEAR(drk.DistanceView().fileEndDistance, 600.0f, 1e-2);
}
