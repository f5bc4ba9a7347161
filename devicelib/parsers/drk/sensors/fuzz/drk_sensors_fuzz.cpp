// libFuzzer target over the DRK sensor services: the bytes give a sensor code, parameters, scale
// and offset, a unit field of their own length (no terminating NUL), a name and raw samples,
// and every service runs on them. The sanitizers judge; the answers are not checked.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "parsers/drk/sensors/function_codes.h"
#include "parsers/drk/sensors/measure_display.h"
#include "parsers/drk/sensors/raw_conversion.h"
#include "parsers/drk/sensors/sensor_database.h"
#include "parsers/drk/sensors/sensori.h"
#include "parsers/drk/sensors/smoothing.h"
#include "parsers/drk/sensors/value_to_raw.h"

namespace {

// Hands out the input from front to back. The position never passes the size, so exhausted input
// yields zeros or empty buffers instead of an error.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  template <typename T>
  T Take() {
    // Zeroed first, because fewer bytes than the type needs may remain: the copy then fills only
    // the leading bytes.
    T v{};
    const size_t n = std::min(sizeof v, size_ - pos_);
    if (n > 0) std::memcpy(&v, data_ + pos_, n);
    pos_ += n;
    return v;
  }
  std::unique_ptr<char[]> Bytes(size_t n, size_t& got) {
    got = std::min(n, size_ - pos_);
    // The buffer is exactly as long as the bytes copied, so that a sanitizer can catch a read just
    // past the end. One byte is allocated for an empty result, and `got` still reports 0.
    auto bytes = std::make_unique<char[]>(got ? got : 1);
    if (got > 0) std::memcpy(bytes.get(), data_ + pos_, got);
    pos_ += got;
    return bytes;
  }
  size_t Left() const { return size_ - pos_; }
  const uint8_t* Here() const { return data_ + pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class MeasureObject : public CMeasureDisplayEntry {
 public:
  using CMeasureDisplayEntry::CMeasureDisplayEntry;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CDBSensori database;  // one per run, as one per parse: overrides accumulate
  // Keeps a pointer to the database above, which must therefore be constructed first.
  static CSensori sensors(&database);
  Reader in(data, size);
  const auto code = in.Take<int16_t>();
  float params[5];
  for (float& p : params) p = in.Take<float>();
  const auto scale = in.Take<float>();
  const auto offset = in.Take<float>();
  const auto extra = in.Take<int32_t>();
  size_t fieldSize = 0;
  // The length byte is consumed before the field itself. Lengths 0 to 12 cover fields shorter
  // than, equal to and longer than the usual 10 bytes.
  const auto field = in.Bytes(in.Take<uint8_t>() % 13, fieldSize);
  const DrkUnitField unitField(field.get(), fieldSize);
  size_t nameSize = 0;
  const auto name = in.Bytes(in.Take<uint8_t>() % 24, nameSize);
  const std::string_view nameText(name.get(), nameSize);

  // An odd last byte is dropped: 7 bytes left give 3 samples.
  const size_t count = in.Left() / 2;
  std::vector<int16_t> raw(count);
  if (count > 0) std::memcpy(raw.data(), in.Here(), count * 2);
  std::vector<float> out(count);

  uint8_t unknown = 0;
  ConvertSensorSamples(&database, code, raw.data(), out.data(), params, static_cast<uint32_t>(count), unknown,
                       scale, offset, extra);
  sensors.ConvertSamples(code, params, unitField, raw.data(), static_cast<uint32_t>(count), out.data());
  // Takes the five parameters from last to first.
  const SPolynomial poly{params[4], params[3], params[2], params[1], params[0]};
  // The mask gives unit modes 0 to 3, which reach the plain, reciprocal and zero-filled paths.
  ConvertPolynomialSamples(raw.data(), out.data(), static_cast<uint32_t>(count), poly, scale, offset,
                           extra & 3, PolynomialThresholdFor(code, extra & 1));
  // Works in place, so the conversion back to raw below starts from the smoothed values.
  PhaseCompensatedSmoothing(out.data(), out.size());

  // The converted values (NaN and infinities among them) back to raw samples.
  int16_t type = code;
  int16_t kind = 0;
  std::vector<int16_t> back(count);
  DrkValueToRaw(type, kind, out.data(), back.data(), params, static_cast<uint32_t>(count));

  std::u16string units;
  // Reuses the field bytes as UTF-16 units, two bytes each, and leaves out an odd last byte.
  for (size_t i = 0; i + 1 < fieldSize; i += 2)
    units.push_back(static_cast<char16_t>(field[i] | (field[i + 1] << 8)));
  uint32_t fid = 0;
  GetFID(code, nameText, units, fid);

  sensors.GetUnitText(u"", unitField, code);
  sensors.MeasureDisplayFormat(unitField, code);
  sensors.MeasureDecimals(unitField, code);
  // Both entries share one owner and index, so updating the first also runs the copy to the
  // second. They leave the registry at the end of this call, before the next input.
  MeasureObject first(&database, code);
  MeasureObject second(&database, code);
  SMeasureDisplaySource source;
  source.name = nameText;
  source.unitField = unitField;
  source.sensorCode = code;
  // The low byte gives the decimals and the next byte their validity flag, so both signs of each
  // can occur.
  source.storedDecimals = static_cast<int8_t>(extra);
  source.storedDecimalsValid = static_cast<int8_t>(extra >> 8);
  first.UpdateUnitText(sensors, source);
  first.UpdateFormat(sensors, source);
  return 0;
}
