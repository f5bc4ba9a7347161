// Test-only export of the DRK test variant of the library: the session texts of an open file,
// which the C interface does not answer.
#include <cstring>
#include <string>

#include "api/open_file_registry.h"
#include "core/parser/parser.h"
#include "kelvane_device_library.h"

// which: "racer", "vehicle", "championship", "track" or "session_type". Copies the UTF-8 text
// with its terminator when it fits and answers its length, or -1 without such a file.
extern "C" KELVANE_EXPORT int devicelib_internal_session_text(int file, const char* which, char* buffer,
                                                              int capacity) {
  SFileXRK* record = FindOpenFile(file);
  if (!record || !record->parser || !which) return -1;
  const CParser& parser = *record->parser;
  const std::string name = which;
  std::string text;
  if (name == "racer") {
    text = parser.GetRacerName();
  } else if (name == "vehicle") {
    text = parser.GetVehicleName();
  } else if (name == "championship") {
    text = parser.GetChampionshipName();
  } else if (name == "track") {
    text = parser.GetTrackName();
  } else if (name == "session_type") {
    text = parser.GetSessionTypeName();
  } else {
    return -1;
  }
  if (buffer && capacity > static_cast<int>(text.size())) std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}
