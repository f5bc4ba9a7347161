/*
 * Runs formula code on a stack whose places are rows of kBlock samples, so each instruction
 * handles a whole block at once. Load decodes the code and works out every instruction's stack row
 * beforehand; Run checks the inputs and then executes without further stack checks. Integrals,
 * derivatives and the like keep their state per call site between blocks, so blocks must be run in
 * sample order, with ResetState before each pass. Results that a later pass needs survive that
 * reset.
 */
#include "parsers/drk/math/interpreter.h"

#include <algorithm>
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
    // A last instruction without all its operand bytes is dropped, so visitors may read operands
    // unchecked.
    if (pos + len > end) return;
    if (!visit(pos, op)) return;
    pos += len;
  }
}

// Values an instruction takes from the stack; every instruction then pushes one.
uint32_t Pops(uint8_t op) {
  if (op <= fc::kPushMeasure52) return 0;
  if (op <= fc::kPower) return 2;
  switch (op) {
    case fc::kTime:
      return 0;
    case fc::kSqrt:
    case fc::kExp:
    case fc::kLog:
    case fc::kLn:
    case fc::kSin:
    case fc::kCos:
    case fc::kTan:
    case fc::kAsin:
    case fc::kAcos:
    case fc::kAtan:
    case fc::kAbs:
    case fc::kDeriv:
    case fc::kInteg:
    case fc::kLapInteg:
    case fc::kBitNot:
      return 1;
    case fc::kBandPass:
    case fc::kIF:
      return 3;
    case fc::kGear:
      return 4;
    // Covers all functions of two arguments. A new function with another count needs its own case,
    // or the stack rows of everything after it shift.
    default:
      return 2;
  }
}

// Truncation toward zero to a 64-bit integer; NaN, infinities and values outside the range give 0.
int64_t ToInt64(float v) {
  // Written as a negated test because NaN fails every comparison; converting such values directly
  // would be undefined behaviour.
  if (!(v > -9.2233720e18f && v < 9.2233720e18f)) return 0;
  return static_cast<int64_t>(v);
}

// Keeps the low 32 bits as an unsigned number, so the complement of 0 is 4294967295, which a float
// rounds to 4294967296.
float Bits(uint64_t v) {
  return static_cast<float>(static_cast<uint32_t>(v & 0xFFFFFFFFu));
}

constexpr uint32_t kB = CInterpreter::kBlock;

// The pure operations run over the whole block (a fixed count the compiler can vectorise); the
// values past the samples asked for are stale but finite work and never read out.
template <typename F>
void Map1(float* __restrict x, F f) {
  for (uint32_t k = 0; k < kB; ++k) x[k] = f(x[k]);
}
template <typename F>
void Map2(float* __restrict a, const float* __restrict b, F f) {
  for (uint32_t k = 0; k < kB; ++k) a[k] = f(a[k], b[k]);
}
template <typename F>
void Map3(float* __restrict a, const float* __restrict b, const float* __restrict c, F f) {
  for (uint32_t k = 0; k < kB; ++k) a[k] = f(a[k], b[k], c[k]);
}
template <typename F>
void MapDouble(float* __restrict x, F f) {
  for (uint32_t k = 0; k < kB; ++k) x[k] = static_cast<float>(f(static_cast<double>(x[k])));
}

}  // namespace

// The walk stops at the first gear or slip it meets, and that one sets the count.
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
  // The range test relies on these function bytes being adjacent; gear and slip lie inside it, so
  // their inputs are smoothed too.
  WalkCode(code, length, [&](size_t, uint8_t op) {
    found = op >= fc::kBikeAngle && op <= fc::kBikeCornRad;
    return !found;
  });
  return found;
}

// Simulates the stack height without computing anything. "1+2*3" is push, push, push, multiply,
// add with result rows 0, 1, 2, 1, 0, so three rows are allocated. An instruction that finds too
// few values, or no room for its result, marks the program as failing.
void CInterpreter::Load(const uint8_t* code, int32_t length, std::span<const float> constants) {
  program_.clear();
  failing_ = false;
  uint32_t height = 0;
  uint32_t highest = 0;
  std::array<uint32_t, fc::kEnd> sites{};
  WalkCode(code, length, [&](size_t pos, uint8_t op) {
    Instruction in{op, 0, 0, height, 0.0f};
    if (op == fc::kPushNumber) {
      // The operand can sit at any address, so it is copied bytewise. An integer becomes a float
      // here, and the run needs no second number type.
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
    }
    switch (op) {
      case fc::kDeriv:
      case fc::kInteg:
      case fc::kLapInteg:
      case fc::kTime:
      case fc::kGear:
      case fc::kSlip:
        // Call sites are numbered in code order; the 51st of one function has no state row.
        if (sites[op] >= kCallSites) failing_ = true;
        in.row = static_cast<uint8_t>(std::min<uint32_t>(sites[op]++, kCallSites - 1));
        break;
      default:
        break;
    }
    const uint32_t pops = Pops(op);
    if (height < pops) failing_ = true;
    height -= std::min(height, pops);
    if (height >= kStackCapacity) failing_ = true;
    ++height;
    in.depth = height - 1;  // where the result goes; the operands lie from here up
    highest = std::max(highest, height);
    // The failing instruction is stored as well, so the program is not empty and Run writes zeros
    // instead of leaving the output alone.
    program_.push_back(in);
    return !failing_;
  });
  if (failing_) highest = 0;
  stack_.assign(static_cast<size_t>(highest) * kBlock, 0.0f);
}

// Running values restart with every pass. The slip means and gear tables are cleared for the first
// pass only, because later passes build on them.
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

// The plain integral and the derivative's previous sample are left alone, so both run on across
// lap ends.
void CInterpreter::ClearLapState() {
  lapInteg_.fill(0);
  time_.fill(0);
}

// Answers 1 when the samples were computed. An empty program, a zero count or a null out gives 0
// with nothing written; a failing program or an input that is too short gives 0 with zeros
// written.
int CInterpreter::Run(int16_t pass, std::span<const InputSlot> slots, uint32_t first, uint32_t count,
                      float* out) {
  if (program_.empty() || count == 0 || !out) return 0;
  count = std::min(count, kBlock);
  pass_ = pass;
  bool ok = !failing_;
  for (const Instruction& in : program_) {
    // All inputs are checked before anything executes, so a block that fails here does not advance
    // any running state. The 64-bit sum cannot wrap.
    if (ok && in.op >= fc::kPushMeasure50 && in.op <= fc::kPushMeasure52)
      ok =
          in.index < slots.size() && static_cast<uint64_t>(first) + count <= slots[in.index].Samples().size();
  }
  if (!ok) {
    std::fill(out, out + count, 0.0f);
    return 0;
  }
  for (const Instruction& in : program_) Execute(in, slots, first, count);
  std::copy(Row(0), Row(0) + count, out);
  return 1;
}

void CInterpreter::Execute(const Instruction& in, std::span<const InputSlot> slots, uint32_t first,
                           uint32_t count) {
  // The first operand's row also takes the result, and the second operand lies one row up. For
  // "5-3" row 0 holds 5 and row 1 holds 3, and row 0 becomes 2.
  float* a = Row(in.depth);
  switch (in.op) {
    case fc::kPushNumber:
    case fc::kPushConstant:
      std::fill(a, a + kBlock, in.value);
      return;
    case fc::kPushMeasure50:
    case fc::kPushMeasure51:
    case fc::kPushMeasure52: {
      // Copied because the row is overwritten later and the slot may point at a measure's own
      // samples. Only count values are read, since the last block can end before kBlock samples.
      const float* s = slots[in.index].Samples().data() + first;
      std::copy(s, s + count, a);
      return;
    }
    case fc::kAdd:
      return Map2(a, Row(in.depth + 1), [](float x, float y) { return x + y; });
    case fc::kSubtract:
      return Map2(a, Row(in.depth + 1), [](float x, float y) { return x - y; });
    case fc::kMultiply:
      return Map2(a, Row(in.depth + 1), [](float x, float y) { return x * y; });
    case fc::kDivide:
      // A zero divisor gives 0 rather than infinity or NaN, even for 0/0.
      return Map2(a, Row(in.depth + 1), [](float x, float y) { return y == 0.0f ? 0.0f : x / y; });
    case fc::kPower:
      return Map2(a, Row(in.depth + 1), [](float x, float y) { return std::pow(x, y); });
    default:
      return Function(in, first, count);
  }
}

// b, c and d are the rows of the second to fourth argument. A function with fewer arguments must
// not touch the rest, as those rows may lie beyond the stack.
void CInterpreter::Function(const Instruction& in, uint32_t first, uint32_t count) {
  float* a = Row(in.depth);
  float* b = a + kBlock;
  float* c = b + kBlock;
  float* d = c + kBlock;
  const size_t row = in.row;
  switch (in.op) {
    case fc::kSqrt:
      return MapDouble(a, [](double x) { return std::sqrt(x); });
    case fc::kExp:
      return MapDouble(a, [](double x) { return std::exp(x); });
    case fc::kLog:
      return MapDouble(a, [](double x) { return std::log10(x); });
    case fc::kLn:
      return MapDouble(a, [](double x) { return std::log(x); });
    case fc::kSin:
      return MapDouble(a, [](double x) { return std::sin(x); });
    case fc::kCos:
      return MapDouble(a, [](double x) { return std::cos(x); });
    case fc::kTan:
      return MapDouble(a, [](double x) { return std::tan(x); });
    case fc::kAsin:
      return MapDouble(a, [](double x) { return std::asin(x); });
    case fc::kAcos:
      return MapDouble(a, [](double x) { return std::acos(x); });
    case fc::kAtan:
      return MapDouble(a, [](double x) { return std::atan(x); });
    case fc::kAbs:
      return Map1(a, [](float x) { return std::fabs(x); });
    // The stateful functions walk the samples asked for in order, once each.
    case fc::kDeriv:
      // The previous sample starts at 0 in each pass, so the first result is the sample itself
      // over the period: 4, 5 at 0.02 s gives 200, 50.
      for (uint32_t k = 0; k < count; ++k) {
        const float x = a[k];
        a[k] = (x - derivPrevious_[row]) / period_;
        derivPrevious_[row] = x;
      }
      return;
    case fc::kInteg:
      // The sum is written before the sample is added, so the result lags by one: 10, 10, 10 at
      // 0.02 s gives 0, 0.2, 0.4.
      for (uint32_t k = 0; k < count; ++k) {
        const float x = a[k];
        a[k] = integ_[row];
        integ_[row] += x * period_;
      }
      return;
    case fc::kLapInteg:
      for (uint32_t k = 0; k < count; ++k) {
        const float x = a[k];
        a[k] = lapInteg_[row];
        lapInteg_[row] += x * period_;
      }
      return;
    case fc::kTime:
      // Counts from 0 and restarts at 0 on the sample where ClearLapState is called.
      for (uint32_t k = 0; k < count; ++k) {
        a[k] = time_[row];
        time_[row] += period_;
      }
      return;
    case fc::kMin:
      return Map2(a, b, [](float x, float y) { return x < y ? x : y; });
    case fc::kMed:
      // The mean of the two values, not a median.
      return Map2(a, b, [](float x, float y) { return (x + y) * 0.5f; });
    case fc::kMax:
      return Map2(a, b, [](float x, float y) { return y < x ? x : y; });
    case fc::kHighPass:
      // A threshold, not a frequency filter: with limit 3, a 5 stays 5, while 2 and 3 itself
      // become 0.
      return Map2(a, b, [](float x, float y) { return x > y ? x : 0.0f; });
    case fc::kLowPass:
      return Map2(a, b, [](float x, float y) { return x < y ? x : 0.0f; });
    case fc::kBandPass:
      return Map3(a, b, c, [](float x, float lo, float hi) { return lo < x && x < hi ? x : 0.0f; });
    case fc::kBitAnd:
      return Map2(a, b, [](float x, float y) {
        return Bits(static_cast<uint64_t>(ToInt64(x)) & static_cast<uint64_t>(ToInt64(y)));
      });
    case fc::kBitOr:
      return Map2(a, b, [](float x, float y) {
        return Bits(static_cast<uint64_t>(ToInt64(x)) | static_cast<uint64_t>(ToInt64(y)));
      });
    case fc::kBitXor:
      return Map2(a, b, [](float x, float y) {
        return Bits(static_cast<uint64_t>(ToInt64(x)) ^ static_cast<uint64_t>(ToInt64(y)));
      });
    case fc::kBitNot:
      return Map1(a, [](float x) { return Bits(~static_cast<uint64_t>(ToInt64(x))); });
    case fc::kBikeAngle:
      for (uint32_t k = 0; k < count; ++k) a[k] = BikeAngle(a[k], b[k]);
      return;
    case fc::kGear:
      for (uint32_t k = 0; k < count; ++k) a[k] = Gear(row, a[k], b[k], c[k], d[k]);
      return;
    case fc::kSlip:
      // first + k is the sample's place in the whole measure, not in the block.
      for (uint32_t k = 0; k < count; ++k) a[k] = Slip(row, a[k], b[k], first + k);
      return;
    case fc::kBikeAccLat:
      for (uint32_t k = 0; k < count; ++k) a[k] = LateralG(a[k], b[k]);
      return;
    // Speed over turn rate gives the radius. The speed is brought to m/s and the rate from degrees
    // to radians: 72 at a factor of 3.6 is 20 m/s, a rate of 36 is 0.628, and the radius is about
    // 31.8 m before conversion to the distance unit. A zero rate is not caught here, unlike in
    // kDivide.
    case fc::kBikeCornRad:
      for (uint32_t k = 0; k < count; ++k)
        a[k] = (a[k] / speedFactor_) / (b[k] * 6.28f / 360.0f) / distanceUnitLength_;
      return;
    case fc::kGT:
      return Map2(a, b, [](float x, float y) { return x > y ? 1.0f : 0.0f; });
    case fc::kGE:
      return Map2(a, b, [](float x, float y) { return x >= y ? 1.0f : 0.0f; });
    case fc::kLT:
      return Map2(a, b, [](float x, float y) { return x < y ? 1.0f : 0.0f; });
    case fc::kLE:
      return Map2(a, b, [](float x, float y) { return x <= y ? 1.0f : 0.0f; });
    // Exact comparison without tolerance; NaN equals nothing, itself included.
    case fc::kEQ:
      return Map2(a, b, [](float x, float y) { return x == y ? 1.0f : 0.0f; });
    case fc::kNE:
      return Map2(a, b, [](float x, float y) { return x != y ? 1.0f : 0.0f; });
    case fc::kIF:
      // Both branches have already been computed, so an integral in the branch not chosen still
      // advances. A NaN condition counts as true.
      return Map3(a, b, c, [](float cond, float t, float f) { return cond != 0.0f ? t : f; });
    case fc::kAtan2:
      // The formula's first argument is the horizontal part, the reverse of std::atan2: arguments
      // 1 and 0 give 0.
      return Map2(a, b, [](float x, float y) { return std::atan2(y, x); });
    default:
      return;
  }
}
