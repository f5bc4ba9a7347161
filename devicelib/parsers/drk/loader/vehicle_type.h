#pragma once
// The vehicle-type selection handed to every run object of a ".drk" file.
#include <array>
#include <cstddef>
#include <cstdint>

class CTipoVeicolo {
 public:
  CTipoVeicolo(int32_t type = 0, int32_t option = 0);
  virtual ~CTipoVeicolo() = default;

  int32_t Type() const { return type_; }
  int32_t Option(int32_t type) const { return options_.at(static_cast<size_t>(type)); }

 private:
  uint8_t flag_ = 1;
  int32_t type_ = 0;
  std::array<int32_t, 5> options_{};
};
