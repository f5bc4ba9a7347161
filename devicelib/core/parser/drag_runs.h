#pragma once
// Drag-race runs: the 4096-byte run record of analysis files and the values read from it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline constexpr size_t kDrkRunRecordSize = 4096;

// One drag run as an analysis file stores it (little-endian, packed).
struct SDrkRunRecord {
  uint8_t bytes[kDrkRunRecordSize];

  template <typename T>
  T Read(size_t offset) const {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
  }
  // The NUL-terminated text at offset, never read past limit (where the next field starts).
  std::string Text(size_t offset, size_t limit) const;
};
static_assert(sizeof(SDrkRunRecord) == kDrkRunRecordSize);

std::u16string DragEventText(uint8_t code);
std::u16string DragWeatherText(uint8_t code);
std::u16string DragLaneText(uint8_t code);

// One named value of a run, as it is stored into the current session.
struct DragRunValue {
  enum class Kind { Text, Float, Integer };
  const char* name;
  Kind kind;
  std::string text;  // UTF-8 for Kind::Text
  float floatValue = 0;
  int32_t intValue = 0;
};

// The run's named values in the order they are stored.
std::vector<DragRunValue> ReadDragRunValues(const SDrkRunRecord& record);

// A row of a device's channel table: a channel of exactly this name gets the function code
// and, when newName is set, that name.
struct DragChannelFix {
  const char* name;
  uint32_t functionCode;
  const char* newName;
};

// The table for a device code; null when the device's channels stay as they are.
const std::vector<DragChannelFix>* DragChannelTable(uint32_t deviceCode);
// The first row matching the name exactly, or null.
const DragChannelFix* FindDragChannelFix(const std::vector<DragChannelFix>& table, const std::string& name);

// True for the race modes that make a session a drag race.
bool IsDragRaceMode(const std::string& raceMode);
// The code a drag-race session's device reports as: 430 -> 431, 432 -> 433, 435 -> 436.
uint32_t DragRaceDeviceCode(uint32_t deviceCode);
