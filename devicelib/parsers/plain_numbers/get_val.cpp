/*
 * Supplies the readers that turn the bytes of one sample into a float or double. A single template
 * does the work through ReadRaw, the named classes bind it to a raw type, and the factory maps
 * data type codes to those classes. Readers hold no state, so one can serve any number of samples.
 */
#include "parsers/plain_numbers/get_val.h"

#include "core/numeric/raw_sample.h"

// One reader per raw type; the named classes below fix the type.
template <typename Raw>
class GetValOf : public IGetVal {
 public:
  bool ReadDouble(const uint8_t* raw, double& out) override {
    out = DoubleAt(raw);
    return true;
  }
  bool ReadFloat(const uint8_t* raw, float& out) override {
    out = FloatAt(raw);
    return true;
  }
  // Large 32-bit integers may round, as float has 24 significant bits: 4294967295 becomes
  // 4294967296.
  float FloatAt(const uint8_t* raw) override { return static_cast<float>(ReadRaw<Raw>(raw)); }
  double DoubleAt(const uint8_t* raw) override { return static_cast<double>(ReadRaw<Raw>(raw)); }
};

class CGetValS8 final : public GetValOf<int8_t> {};
class CGetValU8 final : public GetValOf<uint8_t> {};
class CGetValS16 final : public GetValOf<int16_t> {};
class CGetValU16 final : public GetValOf<uint16_t> {};
class CGetValS32 final : public GetValOf<int32_t> {};
class CGetValU32 final : public GetValOf<uint32_t> {};
class CGetValFloat final : public GetValOf<float> {};
class CGetValDouble final : public GetValOf<double> {};

// Several codes share a reader because only width, signedness and number format matter here. The
// caller owns the result and must check for null before using it.
std::unique_ptr<IGetVal> MakeGetValForDataType(uint32_t dataType) {
  switch (dataType) {
    case 0:
      return std::make_unique<CGetValS32>();
    case 1:
    case 11:
    case 15:
    case 16:
      return std::make_unique<CGetValS16>();
    case 2:
      return std::make_unique<CGetValS8>();
    case 3:
    case 12:
      return std::make_unique<CGetValU32>();
    case 4:
    case 20:
      return std::make_unique<CGetValU16>();
    case 5:
    case 13:
      return std::make_unique<CGetValU8>();
    case 6:
      return std::make_unique<CGetValFloat>();
    case 40:
      return std::make_unique<CGetValDouble>();
    default:
      return nullptr;
  }
}
