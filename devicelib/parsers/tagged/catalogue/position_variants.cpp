/*
 * Maps a function family code to the positions it can take and, where a wheel or an axle can be
 * chosen, to the named detail values. The lists are constants, and the returned span and its
 * pointers refer to them, so they stay valid and nobody frees them. A family without variants
 * gives an empty span, which BuildQuantityTree takes as the sign to list the row itself.
 */
#include "parsers/tagged/catalogue/position_variants.h"

namespace {

// Shifts the sides to their places in a code: Detail(1, 2) is 0x3000000, the detail part of
// 0x3070010, Speed Wheel RL.
constexpr int32_t Detail(int32_t frontRear, int32_t leftRight) {
  return (frontRear << 25) | (leftRight << 23);
}

constexpr SPositionVariantEntry kSuspensionCorners[] = {
    {Detail(2, 0), "Front"}, {Detail(2, 2), "Front Left"}, {Detail(2, 1), "Front Right"},
    {Detail(0, 1), "Right"}, {Detail(1, 2), "Rear Left"},  {Detail(1, 1), "Rear Right"},
    {Detail(1, 0), "Rear"},  {Detail(0, 2), "Left"},
};

constexpr SPositionVariantEntry kWheels[] = {
    {Detail(2, 0), "Front"},     {Detail(2, 2), "Front Left"}, {Detail(2, 1), "Front Right"},
    {Detail(1, 2), "Rear Left"}, {Detail(1, 1), "Rear Right"}, {Detail(1, 0), "Rear"},
};

// The 8 and the 6s below are the lengths of the lists beside them and must change with them.
constexpr SPositionVariant kSuspension[] = {{13, "Susp", 0, nullptr, -1, -1, 8, kSuspensionCorners}};
constexpr SPositionVariant kBrakePressure[] = {{3, "Brake Press", 0, nullptr, -1, -1, 0, nullptr},
                                               {14, "Wheel Brk Pr", 0, nullptr, -1, -1, 6, kWheels}};
constexpr SPositionVariant kSpeed[] = {{13, "Vehicle Spd", 0, nullptr, -1, -1, 0, nullptr},
                                       {14, "Wheel Spd", 0, nullptr, -1, -1, 6, kWheels}};
constexpr SPositionVariant kTemperature[] = {{6, "Head Temp", 0, nullptr, -1, -1, 0, nullptr},
                                             {0, "Temperature", 0, nullptr, -1, -1, 0, nullptr}};
constexpr SPositionVariant kOffTime[] = {{6, "Engine Off Time", 0, nullptr, -1, -1, 0, nullptr}};
constexpr SPositionVariant kVelocity[] = {{11, "Susp Velocity", 0, nullptr, -1, -1, 6, kWheels}};

}  // namespace

std::span<const SPositionVariant> PositionVariantsOf(uint32_t familyCode) {
  switch (familyCode) {
    case 0x298C:  // Shock Position
    case 0x2A0C:  // Ride Height
    case 0x2994:  // Shock Velocity
      return kSuspension;
    case 0x20E:
      return kBrakePressure;
    case 0x10:
      return kSpeed;
    case 0x11:
      return kTemperature;
    case 0x1B12:
      return kOffTime;
    case 0x14:
      return kVelocity;
    default:
      return {};
  }
}
