#pragma once
// A math-channel definition: what adds or replaces one math measure of a ".drk" file.
#include <cstdint>
#include <vector>

struct DrkMathDefinition {
  char name[20];
  char unit[10];
  int32_t enabled;
  int32_t replace;
  int32_t speedReference;
  int16_t filterFlags;
  int16_t kind;
  int16_t rateCode;
  uint32_t wordA;
  uint32_t wordB;
  char formula[256];
  char secondText[256];
  int32_t word652;
  int32_t letterCode[2];
  uint8_t sensorByte113;

  // "New Channel" in "unit", kind 1, rate code 2, byte 113 at 2; everything else 0.
  void Init();
};

class CDRK;

// The math-channel manager: its definitions are applied in order when a file is loaded. The
// formula machinery that evaluates a definition comes with the formula engine.
class CDRKGestMathChan {
 public:
  virtual ~CDRKGestMathChan() = default;
  std::vector<DrkMathDefinition>& Definitions() { return definitions_; }
  // Fills math measure index of file from its formula; false when it cannot.
  virtual bool EvaluateChannel(CDRK& file, int32_t index);

 private:
  std::vector<DrkMathDefinition> definitions_;
};
