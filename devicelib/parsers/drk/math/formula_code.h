#pragma once
// The formula code: instructions of one code byte followed by little-endian operands.
#include <cstddef>
#include <cstdint>

namespace formula_code {
constexpr size_t kCapacity = 2048;
constexpr uint8_t kPushNumber = 0;     // [0][flag][value: 32-bit], flag 1 float, 0 signed integer
constexpr uint8_t kPushConstant = 1;   // [1][1][index: u16]
constexpr uint8_t kPushMeasure50 = 2;  // [kind][1][index: u16] for identifier kinds 50, 51, 52
constexpr uint8_t kPushMeasure51 = 3;
constexpr uint8_t kPushMeasure52 = 4;
constexpr uint8_t kAdd = 5;
constexpr uint8_t kSubtract = 6;
constexpr uint8_t kMultiply = 7;
constexpr uint8_t kDivide = 8;
constexpr uint8_t kPower = 9;
constexpr uint8_t kFirstFunction = 10;  // [id - 54][argument count]
constexpr uint8_t kLastFunction = 47;
constexpr uint8_t kEnd = 48;  // any byte from here on ends a walk through the code

// Function bytes used by name.
constexpr uint8_t kSqrt = 10, kExp = 11, kLog = 12, kLn = 13, kSin = 14, kCos = 15, kTan = 16;
constexpr uint8_t kAsin = 17, kAcos = 18, kAtan = 19, kAbs = 20, kDeriv = 21, kInteg = 22;
constexpr uint8_t kLapInteg = 23, kMin = 24, kMed = 25, kMax = 26, kHighPass = 27, kLowPass = 28;
constexpr uint8_t kBandPass = 29, kBitAnd = 30, kBitOr = 31, kBitXor = 32, kBitNot = 33, kTime = 34;
constexpr uint8_t kBikeAngle = 35, kGear = 36, kSlip = 37, kBikeAccLat = 38, kBikeCornRad = 39;
constexpr uint8_t kGT = 40, kGE = 41, kLT = 42, kLE = 43, kEQ = 44, kNE = 45, kIF = 46, kAtan2 = 47;

// Length in bytes of the instruction that starts with code (codes below 48).
constexpr size_t InstructionLength(uint8_t code) {
  return code == 0 ? 6 : code <= 4 ? 4 : code <= 9 ? 1 : 2;
}
}  // namespace formula_code
