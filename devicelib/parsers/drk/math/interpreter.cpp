#include "parsers/drk/math/interpreter.h"

#include <cmath>
#include <cstring>

namespace fc = formula_code;

namespace {

// Walks the instructions of code, calling visit(position, code byte) for each complete one.
template <typename Visit>
void WalkCode(const uint8_t* code, int32_t length, Visit visit) {
  if (!code || length <= 0) return;
  const size_t end =
      static_cast<size_t>(length) < fc::kCapacity ? static_cast<size_t>(length) : fc::kCapacity;
  size_t pos = 0;
  while (pos < end) {
    const uint8_t op = code[pos];
    if (op >= fc::kEnd) return;
    const size_t len = fc::InstructionLength(op);
    if (pos + len > end) return;
    if (!visit(pos, op)) return;
    pos += len;
  }
}

// Truncation toward zero to a 64-bit integer; NaN, infinities and values outside the range give 0.
int64_t ToInt64(float v) {
  if (!(v > -9.2233720e18f && v < 9.2233720e18f)) return 0;
  return static_cast<int64_t>(v);
}

float Bits(uint64_t v) {
  return static_cast<float>(static_cast<uint32_t>(v & 0xFFFFFFFFu));
}

}  // namespace

int FormulaPassCount(const uint8_t* code, int32_t length) {
  int passes = 1;
  WalkCode(code, length, [&](size_t, uint8_t op) {
    if (op == fc::kGear) passes = 3;
    if (op == fc::kSlip) passes = 2;
    return passes == 1;
  });
  return passes;
}

bool FormulaSmoothsInputs(const uint8_t* code, int32_t length) {
  bool found = false;
  WalkCode(code, length, [&](size_t, uint8_t op) {
    found = op >= fc::kBikeAngle && op <= fc::kBikeCornRad;
    return !found;
  });
  return found;
}

void CInterpreter::Load(const uint8_t* code, int32_t length, std::span<const float> constants) {
  program_.clear();
  WalkCode(code, length, [&](size_t pos, uint8_t op) {
    Instruction in{op, 0, 0, 0.0f};
    if (op == fc::kPushNumber) {
      if (code[pos + 1] == 1) {
        std::memcpy(&in.value, code + pos + 2, 4);
      } else {
        int32_t i;
        std::memcpy(&i, code + pos + 2, 4);
        in.value = static_cast<float>(i);
      }
    } else if (op <= fc::kPushMeasure52) {
      in.index = static_cast<uint16_t>(code[pos + 2] | (code[pos + 3] << 8));
      if (op == fc::kPushConstant) in.value = in.index < constants.size() ? constants[in.index] : 0.0f;
    } else if (op >= fc::kFirstFunction) {
      in.argumentCount = code[pos + 1];
    }
    program_.push_back(in);
    return true;
  });
}

void CInterpreter::ResetState(bool firstPass) {
  derivPrevious_.fill(0);
  integ_.fill(0);
  lapInteg_.fill(0);
  time_.fill(0);
  if (!firstPass) return;
  slipMean_.fill(0);
  for (auto& g : gear_) {
    g.lowestGear = 0;
    g.highestGear = 0;
    g.lowestRatio = 1e20f;
    g.highestRatio = -1e20f;
    g.histogram.fill(0);
    g.centres.fill(0);
  }
}

void CInterpreter::ClearLapState() {
  lapInteg_.fill(0);
  time_.fill(0);
}

int CInterpreter::Run(int16_t pass, std::span<const InputSlot> slots, uint32_t sample, float& out) {
  derivSite_ = integSite_ = lapIntegSite_ = timeSite_ = slipSite_ = gearSite_ = 0;
  pass_ = pass;
  int result = 0;
  for (const Instruction& in : program_) {
    bool ok;
    float a, b;
    switch (in.op) {
      case fc::kPushNumber:
        ok = Push(in.value);
        break;
      case fc::kPushConstant:
        ok = Push(in.value);
        break;
      case fc::kPushMeasure50:
      case fc::kPushMeasure51:
      case fc::kPushMeasure52:
        ok = in.index < slots.size() && sample < slots[in.index].samples.size() &&
             Push(slots[in.index].samples[sample]);
        break;
      case fc::kAdd:
      case fc::kSubtract:
      case fc::kMultiply:
      case fc::kDivide:
      case fc::kPower:
        ok = Pop(b) && Pop(a);
        if (ok) {
          float r;
          switch (in.op) {
            case fc::kAdd:
              r = a + b;
              break;
            case fc::kSubtract:
              r = a - b;
              break;
            case fc::kMultiply:
              r = a * b;
              break;
            case fc::kDivide:
              r = b == 0.0f ? 0.0f : a / b;
              break;
            default:
              r = std::pow(a, b);
              break;
          }
          ok = Push(r);
        }
        break;
      default:
        ok = Function(in, slots);
        break;
    }
    if (!ok) {
      out = 0;
      return 0;
    }
    result = 1;
  }
  float top;
  if (Pop(top)) out = top;
  return result;
}

bool CInterpreter::Function(const Instruction& in, std::span<const InputSlot> slots) {
  (void)slots;
  float x, a, b, c;
  auto site = [](uint16_t& counter, size_t& row) {
    row = counter++;
    return row < kCallSites;
  };
  size_t row = 0;
  switch (in.op) {
    case fc::kSqrt:
      return Pop(x) && Push(static_cast<float>(std::sqrt(static_cast<double>(x))));
    case fc::kExp:
      return Pop(x) && Push(static_cast<float>(std::exp(static_cast<double>(x))));
    case fc::kLog:
      return Pop(x) && Push(static_cast<float>(std::log10(static_cast<double>(x))));
    case fc::kLn:
      return Pop(x) && Push(static_cast<float>(std::log(static_cast<double>(x))));
    case fc::kSin:
      return Pop(x) && Push(static_cast<float>(std::sin(static_cast<double>(x))));
    case fc::kCos:
      return Pop(x) && Push(static_cast<float>(std::cos(static_cast<double>(x))));
    case fc::kTan:
      return Pop(x) && Push(static_cast<float>(std::tan(static_cast<double>(x))));
    case fc::kAsin:
      return Pop(x) && Push(static_cast<float>(std::asin(static_cast<double>(x))));
    case fc::kAcos:
      return Pop(x) && Push(static_cast<float>(std::acos(static_cast<double>(x))));
    case fc::kAtan:
      return Pop(x) && Push(static_cast<float>(std::atan(static_cast<double>(x))));
    case fc::kAbs:
      return Pop(x) && Push(std::fabs(x));
    case fc::kDeriv:
      if (!Pop(x) || !site(derivSite_, row)) return false;
      a = (x - derivPrevious_[row]) / period_;
      derivPrevious_[row] = x;
      return Push(a);
    case fc::kInteg:
      if (!Pop(x) || !site(integSite_, row)) return false;
      a = integ_[row];
      integ_[row] += x * period_;
      return Push(a);
    case fc::kLapInteg:
      if (!Pop(x) || !site(lapIntegSite_, row)) return false;
      a = lapInteg_[row];
      lapInteg_[row] += x * period_;
      return Push(a);
    case fc::kMin:
      return Pop(b) && Pop(a) && Push(a < b ? a : b);
    case fc::kMed:
      return Pop(b) && Pop(a) && Push((a + b) * 0.5f);
    case fc::kMax:
      return Pop(b) && Pop(a) && Push(b < a ? a : b);
    case fc::kHighPass:
      return Pop(b) && Pop(a) && Push(a > b ? a : 0.0f);
    case fc::kLowPass:
      return Pop(b) && Pop(a) && Push(a < b ? a : 0.0f);
    case fc::kBandPass:
      return Pop(c) && Pop(b) && Pop(a) && Push(b < a && a < c ? a : 0.0f);
    case fc::kBitAnd:
      return Pop(b) && Pop(a) &&
             Push(Bits(static_cast<uint64_t>(ToInt64(a)) & static_cast<uint64_t>(ToInt64(b))));
    case fc::kBitOr:
      return Pop(b) && Pop(a) &&
             Push(Bits(static_cast<uint64_t>(ToInt64(a)) | static_cast<uint64_t>(ToInt64(b))));
    case fc::kBitXor:
      return Pop(b) && Pop(a) &&
             Push(Bits(static_cast<uint64_t>(ToInt64(a)) ^ static_cast<uint64_t>(ToInt64(b))));
    case fc::kBitNot:
      return Pop(x) && Push(Bits(~static_cast<uint64_t>(ToInt64(x))));
    case fc::kTime:
      if (!site(timeSite_, row)) return false;
      a = time_[row];
      time_[row] += period_;
      return Push(a);
    case fc::kBikeAngle:
      return Pop(b) && Pop(a) && Push(BikeAngle(a, b));
    case fc::kGear: {
      float rpm, speed, lo, hi;
      if (!Pop(hi) || !Pop(lo) || !Pop(speed) || !Pop(rpm) || !site(gearSite_, row)) return false;
      return Push(Gear(row, rpm, speed, lo, hi));
    }
    case fc::kSlip:
      if (!Pop(b) || !Pop(a) || !site(slipSite_, row)) return false;
      return Push(Slip(row, a, b));
    case fc::kBikeAccLat:
      return Pop(b) && Pop(a) && Push(LateralG(a, b));
    case fc::kBikeCornRad:
      return Pop(b) && Pop(a) && Push((a / speedFactor_) / (b * 6.28f / 360.0f) / distanceUnitLength_);
    case fc::kGT:
      return Pop(b) && Pop(a) && Push(a > b ? 1.0f : 0.0f);
    case fc::kGE:
      return Pop(b) && Pop(a) && Push(a >= b ? 1.0f : 0.0f);
    case fc::kLT:
      return Pop(b) && Pop(a) && Push(a < b ? 1.0f : 0.0f);
    case fc::kLE:
      return Pop(b) && Pop(a) && Push(a <= b ? 1.0f : 0.0f);
    case fc::kEQ:
      return Pop(b) && Pop(a) && Push(a == b ? 1.0f : 0.0f);
    case fc::kNE:
      return Pop(b) && Pop(a) && Push(a != b ? 1.0f : 0.0f);
    case fc::kIF:
      return Pop(c) && Pop(b) && Pop(a) && Push(a != 0.0f ? b : c);
    case fc::kAtan2:
      return Pop(b) && Pop(a) && Push(std::atan2(b, a));
    default:
      return false;
  }
}
