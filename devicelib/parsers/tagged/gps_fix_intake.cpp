#include "parsers/tagged/gps_fix_intake.h"

// Until the GPS sources take fixes, no fix is stored.
bool AddFixToSource(IRkGpsTrace&, uint64_t, const GpsFixRecord&) {
  return false;
}
