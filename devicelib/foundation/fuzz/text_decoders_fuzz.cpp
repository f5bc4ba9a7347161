// Feeds arbitrary bytes to every text decoder and reader: none may read out of bounds, and
// every decoded text must encode back to valid UTF-8 that decodes to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/datetime/date_time.h"
#include "foundation/fs/path_text.h"
#include "foundation/text/encoding.h"
#include "foundation/text/number_text.h"
#include "foundation/text/text_utils.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void RoundTrip(const std::u16string& wide) {
  const std::string utf8 = WStrToUtf8(wide);
  const std::u16string again = Utf8ToWStr(utf8);
  Check(WStrToUtf8(again) == utf8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  RoundTrip(Utf8ToWStr(bytes));
  RoundTrip(StrCp1252ToWStr(bytes));
  const std::u16string sjis = StrShiftJisToWStr(bytes);
  Check(!sjis.empty() && sjis.back() == u'\0');
  RoundTrip(StrAnsiToWStr(bytes));
  (void)StrAnsiToUtf8(bytes);
  (void)Utf8ToAnsi(bytes);
  (void)WStrToCp1252(Utf8ToWStr(bytes));

  // The same bytes as UTF-16 units, lone surrogates and all.
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  RoundTrip(units);
  (void)WStrToInt(units);
  (void)WStrToUInt64(units);
  (void)WStrToDouble(units);
  (void)WStrHexToUInt(units);
  (void)WStrRemoveSpaces(units);
  (void)WStrTrim(units);
  std::vector<std::u16string> pieces;
  WStrSplit(units, u",", pieces);
  std::vector<std::u16string> components;
  SplitPathComponents(units, components, true);
  std::u16string folder, name, extension;
  SplitPath(units, &folder, &name, &extension);
  uint8_t triple[4] = {};
  ParseDottedTriple(units, triple);

  (void)StrToInt(bytes);
  (void)StrToFloat(bytes);
  std::vector<uint8_t> packed;
  HexStrToBytes(bytes, packed);
  std::vector<uint32_t> words((size + 3) / 4);
  BytesToUInt32Words(words.data(), data, size);
  return 0;
}
