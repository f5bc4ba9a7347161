#pragma once
// One run of a ".drk" file of version 600 or above: its lap range, start and duration, its
// distance curve and its elapsed-time prediction profile. The file object owns its runs; a run
// points into the file object's run and best-lap records.
#include <cstdint>
#include <vector>

#include "parsers/drk/profile/et_predictor.h"

class CDRK;
class CTipoVeicolo;
struct DrkRunWindow;

class DrkRun {
 public:
  // The profile's folder is made, and its default profile written when missing, here.
  DrkRun(CDRK& file, const CTipoVeicolo* vehicle, int32_t kind, uint8_t* runRecord,
         const uint8_t* bestLapRecord, const DrkRunWindow& window);

  // Both curves of n zeros at step ms; false (and no curve, step 1000) when n <= 1 or step is 0.
  bool ResizeDistanceCurve(uint64_t n, float step);

  int32_t kind = -1;
  uint8_t* runRecord = nullptr;
  const uint8_t* bestLapRecord = nullptr;
  uint16_t firstLap = 0;
  uint16_t lastLap = 0;
  uint16_t lapCount = 0;
  uint32_t startMs = 0;
  uint32_t durationMs = 0;
  bool hasBestLap = false;
  float curveStep = 1000.0f;
  std::vector<float> curve;
  std::vector<float> curveCopy;
  CEtPredictor profile;

 private:
  CDRK* file_;
};

// The vehicle-type-4 fill-in of a run record: each empty field of the twelve pairs becomes ten
// times its source field.
void FillVehicleType4Fields(uint8_t* runRecord);
