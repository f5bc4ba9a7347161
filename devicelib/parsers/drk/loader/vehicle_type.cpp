/*
 * Folds any raw type into 0 to 4 and keeps the option, clamped, in that type's slot; type 3 stores
 * none.
 */
#include "parsers/drk/loader/vehicle_type.h"

#include <algorithm>

CTipoVeicolo::CTipoVeicolo(int32_t type, int32_t option) {
  (void)flag_;
  const int32_t o = std::clamp(option, 0, 1);
  if (type < 0) {
    type_ = 0;
    options_[0] = o;
  } else if (type <= 2) {
    type_ = type;
    options_[static_cast<size_t>(type)] = o;
  } else if (type == 3) {
    type_ = 3;
  } else {
    type_ = 4;
    options_[4] = std::clamp(option, 0, 3);
  }
}
