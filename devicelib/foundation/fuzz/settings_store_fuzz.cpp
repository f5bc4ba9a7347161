// Arbitrary bytes as a settings file: the store opens it, every section and key is read with
// every typed reader, then values written to a section of its own must read back the same, in
// memory and after a save and a fresh open.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/text/encoding.h"
#include "foundation/xml/gestore_ini.h"
#include "testing/temp_folder.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The run's own folder, which goes with the process; ends with '/'.
const std::string& Folder() {
  return pacewise::testing::FuzzRunFolder("settings-store-fuzz");
}

void ReadEverything(CGestoreIni& store) {
  std::vector<std::u16string> names;
  store.GetSectionNames(names);
  std::set<std::u16string> distinct(names.begin(), names.end());
  for (const std::u16string& name : distinct) {
    std::vector<std::u16string> ids;
    store.GetNames(name, ids);
    for (const std::u16string& id : ids) {
      store.SelectSection(name, id);
      for (const char16_t* key : {u"k", u"Valore", u"list", u""}) {
        bool b;
        uint32_t u;
        double d;
        float f;
        int32_t i;
        int16_t s;
        std::u16string text;
        std::set<std::u16string> list;
        store.GetBool(key, b);
        store.GetUInt(key, u);
        store.GetDouble(key, d);
        store.GetFloat(key, f);
        store.GetInt(key, i);
        store.GetShort(key, s);
        store.GetString(key, text);
        store.GetStringScrambled(key, text);
        store.GetList(key, list);
      }
    }
  }
}

// Characters an XML document can carry (no controls but tab, line feed and carriage return,
// which XML reading turns into line feeds).
bool XmlSafe(const std::u16string& text) {
  for (char16_t c : text)
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string path = Folder() + "func_settings.ini";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  const std::u16string wide_path = Utf8ToWStr(path);

  int32_t number = 0;
  std::memcpy(&number, data, size < 4 ? size : 4);
  const std::string tail(reinterpret_cast<const char*>(data) + (size < 4 ? size : 4),
                         size < 4 ? 0 : size - 4);
  // The store keeps C texts: a value ends at its first NUL.
  std::u16string value = Utf8ToWStr(tail.substr(0, 64));
  value = value.substr(0, value.find(u'\0'));
  {
    CGestoreIni store;
    Check(store.Open(wide_path));
    ReadEverything(store);

    store.SelectSection(u"Fuzz", u"1");
    store.SetString(u"s", value);
    store.SetStringScrambled(u"hidden", value);
    store.SetInt(u"i", number);
    store.SetUInt(u"u", static_cast<uint32_t>(number));
    store.SetShort(u"h", static_cast<int16_t>(number));
    store.SetBool(u"b", number & 1);
    std::u16string text;
    Check(store.GetString(u"s", text) && text == value);
    Check(store.GetStringScrambled(u"hidden", text) &&
          Utf8ToWStr(WStrToUtf8(text)) == Utf8ToWStr(WStrToUtf8(value)));
    int32_t i = 0;
    uint32_t u = 0;
    int16_t h = 0;
    bool b = false;
    Check(store.GetInt(u"i", i) && i == number);
    Check(store.GetUInt(u"u", u) && u == static_cast<uint32_t>(number));
    Check(store.GetShort(u"h", h) && h == static_cast<int16_t>(number));
    Check(store.GetBool(u"b", b) && b == bool(number & 1));
    Check(store.Save());
  }
  CGestoreIni again;
  Check(again.Open(wide_path));
  again.SelectSection(u"Fuzz", u"1");
  int32_t i = 0;
  Check(again.GetInt(u"i", i) && i == number);
  std::u16string text;
  if (XmlSafe(value)) Check(again.GetString(u"s", text) && text == value);
  return 0;
}
