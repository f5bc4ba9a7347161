#pragma once
// Which process-wide first-use objects exist at the moment. Each one holds a mark for its
// lifetime, so a test can see that loading makes none and unloading frees them all.
#include <cstdint>

enum class FirstUseObject : uint32_t {
  LogLevelTable = 1u << 0,
  ExePathName = 1u << 1,
  AppFolders = 1u << 2,
  EmptyWideString = 1u << 3,
  UnitFactorMaps = 1u << 4,
  MeasuredObjectCatalogue = 1u << 5,
  UnitProfile = 1u << 6,
  UnitsManager = 1u << 7,
};

class FirstUseObjectMark {
 public:
  explicit FirstUseObjectMark(FirstUseObject which);
  ~FirstUseObjectMark();
  FirstUseObjectMark(const FirstUseObjectMark&) = delete;
  FirstUseObjectMark& operator=(const FirstUseObjectMark&) = delete;

 private:
  FirstUseObject which_;
};

// Bit set of the FirstUseObject values alive now.
uint32_t AliveFirstUseObjects();
