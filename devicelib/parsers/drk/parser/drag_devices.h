#pragma once
// The device codes of drag-race loggers, whose ".drk" files carry drag runs.
#include <cstdint>

inline bool IsDragDeviceCode(uint32_t code) {
  switch (code) {
    case 18:
    case 48:
    case 59:
    case 60:
    case 70:
    case 317:
    case 318:
    case 431:
    case 433:
    case 436:
    case 20001:
      return true;
    default:
      return false;
  }
}
