// Test-only exports of the units variant of the library: the shipped library has no call that
// reaches the units manager from outside, so a test that loads and unloads the library reads
// and sets a user unit through these.
#include <cstring>
#include <string>

#include "foundation/text/encoding.h"
#include "kelvane_device_library.h"
#include "units/units_manager.h"

// Copies the user's unit of the code as UTF-8 with its terminator when it fits; answers its length.
extern "C" KELVANE_EXPORT int devicelib_test_get_user_unit(unsigned code, char* buffer, int capacity) {
  std::u16string unit;
  CUserUnitsOfMeasureMgr::Instance().GetUserUnit(unit, code, u"");
  const std::string text = WStrToUtf8(unit);
  if (buffer && capacity > static_cast<int>(text.size())) std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

extern "C" KELVANE_EXPORT void devicelib_test_set_user_unit(unsigned code, const char* unit) {
  CUserUnitsOfMeasureMgr::Instance().SetUserUnit(code, Utf8ToWStr(unit ? unit : ""));
}
