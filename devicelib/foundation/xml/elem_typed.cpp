// The typed, hexadecimal and list forms of the element's properties: values stored as text.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include "foundation/text/number_text.h"
#include "foundation/xml/elem.h"

namespace {

// Fills a local buffer and widens it. A negative digits means 6, so 0.1f widened to double gives
// "0.1", while nine digits show its binary error as "0.100000001".
std::u16string GeneralText(double value, int32_t digits) {
  // The general floating notation with that many significant digits, as printf's %.*g writes
  // it, whatever the process locale.
  char buffer[64];
  // Takes 0 digits as 1, as printf does, and removes trailing zeros, so 2.50 becomes "2.5".
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                               digits < 0 ? 6 : digits);
  // On failure r.ptr is no end of a valid number, so an empty text is made instead.
  return AsciiToWStr(std::string(buffer, r.ec == std::errc() ? r.ptr : buffer));
}

// The width is a minimum count of digits after "0x", filled with zeros: 255 at width 8 gives
// "0x000000ff".
std::u16string HexText(uint64_t value, int width) {
  // The longest result is "0x", 16 digits and the closing zero, 19 characters in all.
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%0*llx", width, static_cast<unsigned long long>(value));
  return AsciiToWStr(buffer);
}

// The C library's unsigned conversion with automatic base (strtoul), at the given width: a
// minus sign negates modulo 2^bits, a value out of range gives the largest one.
uint64_t AutoBaseUnsigned(const std::u16string& text, int bits) {
  // 64 bits needs its own case because shifting a 64-bit value by 64 is undefined in C++.
  const uint64_t max = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= 9 && text[i] <= 13))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  unsigned base = 10;
  // Gives the digit's value, or -1 at the end of the text or for a character outside the base. It
  // captures base by reference, so the prefix code below can change base and test with the same
  // function.
  auto digit = [&](size_t k) -> int {
    if (k >= text.size()) return -1;
    const char16_t c = text[k];
    int d = c >= u'0' && c <= u'9'   ? c - u'0'
            : c >= u'a' && c <= u'z' ? c - u'a' + 10
            : c >= u'A' && c <= u'Z' ? c - u'A' + 10
                                     : -1;
    return d >= 0 && static_cast<unsigned>(d) < base ? d : -1;
  };
  // A leading 0 selects octal: "010" gives 8, and "08" stops at the 8 and gives 0. "0x1F" gives
  // 31.
  if (i < text.size() && text[i] == u'0') {
    if (i + 1 < text.size() && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
      base = 16;
      // The prefix is skipped only when a hex digit follows it. Otherwise i stays on the 0, which
      // is then read as the whole number.
      if (digit(i + 2) >= 0)
        i += 2;
      else
        base = 8;  // "0x" without a hex digit reads as the number 0
    } else {
      base = 8;
    }
  }
  uint64_t value = 0;
  bool overflow = false, any = false;
  for (int d; (d = digit(i)) >= 0; ++i) {
    any = true;
    // Tests value * base + d > max without computing the product, which could wrap. At 32 bits
    // "4294967296" reaches 429496729 with d = 6, and (4294967295 - 6) / 10 is 429496728, so it
    // overflows. The flag stays set while the remaining digits are consumed.
    if (value > (max - static_cast<unsigned>(d)) / base)
      overflow = true;
    else
      value = value * base + static_cast<unsigned>(d);
  }
  if (!any) return 0;
  // Overflow is decided before the sign, so a too large negative number also gives max. In range,
  // "-1" at 32 bits gives 4294967295.
  if (overflow) return max;
  return negative ? (0 - value) & max : value;
}

// "0x" skipped, then the stream's hexadecimal reading at the given width.
uint64_t HexValue(const std::u16string& text, int bits) {
  // Works on a copy so the prefix can be cut. The prefix counts only at the very start, and "0x"
  // alone leaves nothing and reads as 0.
  std::u16string rest = text;
  if (rest.size() >= 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X')) rest = rest.substr(2);
  if (rest.empty()) return 0;
  return bits == 64 ? StrHexToUInt64(NarrowNumberText(rest)) : WStrHexToUInt(rest);
}

// Pieces between separators; the piece after the last separator always counts.
std::vector<std::u16string> Pieces(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> out;
  // An empty text has no pieces at all, whereas "," has two empty ones and "a,,b" has three.
  if (text.empty()) return out;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::u16string::npos; start = at + 1)
    out.push_back(text.substr(start, at - start));
  out.push_back(text.substr(start));
  return out;
}

// A linear search, used so that lists can drop duplicates yet keep the order in which items first
// appear.
template <typename C>
bool Contains(const C& c, const typename C::value_type& v) {
  return std::find(c.begin(), c.end(), v) != c.end();
}

// Items followed by ',' when their text is not empty; the last character of a non-empty
// collection's text dropped at its end.
template <typename C, typename F>
void JoinItems(std::u16string& text, const C& items, F itemText) {
  // Empty items leave no trace: "a", "", "b" become "a,b", so reading the property back gives two
  // items.
  for (const auto& item : items) {
    const std::u16string t = itemText(item);
    text += t;
    if (!t.empty()) text += u',';
  }
  if (!items.empty() && !text.empty()) text.pop_back();
}

}  // namespace

// Looks the property up again after storing it, so the caller gets a pointer to the element's
// entry and not to the temporary text. A null name is looked up as the empty name.
const std::u16string* CElem::PutTyped(const char16_t* name, const std::u16string& text) {
  PutProperty(name, text.c_str(), false);
  return FindProperty(name ? name : u"");
}

const std::u16string* CElem::PutProperty(const char16_t* name, const uint64_t& value) {
  return PutTyped(name, UInt64ToWStr(value));
}
const std::u16string* CElem::PutProperty(const char16_t* name, uint32_t value) {
  return PutTyped(name, UIntToWStr(value));
}
const std::u16string* CElem::PutProperty(const char16_t* name, bool value) {
  return PutTyped(name, BoolToWStr(value));
}
// The float widens to double without loss, so digits alone decides how much of it is kept.
const std::u16string* CElem::PutProperty(const char16_t* name, const float& value, int32_t digits) {
  return PutTyped(name, GeneralText(value, digits));
}
const std::u16string* CElem::PutProperty(const char16_t* name, const double& value, int32_t digits) {
  return PutTyped(name, GeneralText(value, digits));
}
const std::u16string* CElem::PutProperty(const char16_t* name, int32_t value) {
  return PutTyped(name, IntToWStr(value));
}

// Returns a copy, and an empty one when the property is missing; use FindProperty where missing
// and empty must be told apart.
std::u16string CElem::GetPropertyText(const std::u16string& name) const {
  const std::u16string* v = FindProperty(name);
  return v ? *v : std::u16string();
}

// The fallback stands in only for a missing property. One that is present but empty gives its
// empty text.
std::u16string CElem::GetPropertyText(const std::u16string& name, const std::u16string& fallback) const {
  const std::u16string* v = FindProperty(name);
  return v ? *v : fallback;
}

// Splits at ';' into groups and each group at ','. Unlike the other list readers it adds to groups
// without clearing them first.
void CElem::GetPropertyList(const std::u16string& name, TextGroups& groups, bool allowDuplicates) const {
  const std::u16string* v = FindProperty(name);
  if (!v) return;
  std::vector<std::u16string> seenGroups;
  for (const auto& groupText : Pieces(*v, u';')) {
    if (!allowDuplicates) {
      // Groups are compared as whole texts before splitting: "a,b;a,b" gives one group, but
      // "a,b;b,a" gives two.
      if (Contains(seenGroups, groupText)) continue;
      seenGroups.push_back(groupText);
    }
    // An empty group text still adds a group, with no items in it.
    auto& group = groups.emplace_back();
    for (auto& piece : Pieces(groupText, u','))
      if (allowDuplicates || !Contains(group, piece)) group.push_back(std::move(piece));
  }
}

void CElem::GetPropertyList(const std::u16string& name, std::vector<uint32_t>& values,
                            bool allowDuplicates) const {
  // Cleared before the lookup, so a missing property gives an empty list and not the caller's old
  // values.
  values.clear();
  const std::u16string* v = FindProperty(name);
  if (!v) return;
  for (const auto& piece : Pieces(*v, u',')) {
    const uint32_t n = WStrToUInt(piece);
    // Duplicates are compared as numbers, so two spellings of one value count as the same.
    if (allowDuplicates || !Contains(values, n)) values.push_back(n);
  }
}

// The set sorts the values and merges equal ones, so the order in the text is lost.
void CElem::GetPropertyList(const std::u16string& name, std::set<uint32_t>& values) const {
  values.clear();
  if (const std::u16string* v = FindProperty(name))
    for (const auto& piece : Pieces(*v, u',')) values.insert(WStrToUInt(piece));
}

void CElem::GetPropertyList(const std::u16string& name, std::vector<std::u16string>& texts,
                            bool allowDuplicates) const {
  texts.clear();
  if (const std::u16string* v = FindProperty(name))
    for (auto& piece : Pieces(*v, u','))
      if (allowDuplicates || !Contains(texts, piece)) texts.push_back(std::move(piece));
}

void CElem::GetPropertyList(const std::u16string& name, std::set<std::u16string>& texts) const {
  texts.clear();
  if (const std::u16string* v = FindProperty(name))
    for (auto& piece : Pieces(*v, u',')) texts.insert(std::move(piece));
}

// Groups {a, b} and {c} are stored as "a,b;c". A group without items is skipped and adds no ';'.
void CElem::SetPropertyList(const std::u16string& name, const TextGroups& groups) {
  std::u16string text;
  for (const auto& group : groups) {
    JoinItems(text, group, [](const std::u16string& t) { return t; });
    if (!group.empty()) text += u';';
  }
  // Drops the ';' after the last group. With no groups the property is still set, to the empty
  // text.
  if (!text.empty()) text.pop_back();
  SetProperty(name, text);
}

// Each number has a text, so every item is kept, duplicates and order included.
void CElem::SetPropertyList(const std::u16string& name, const std::vector<uint32_t>& values) {
  std::u16string text;
  JoinItems(text, values, [](uint32_t v) { return UIntToWStr(v); });
  SetProperty(name, text);
}

// Items are written in ascending order, as the set yields them.
void CElem::SetPropertyList(const std::u16string& name, const std::set<uint32_t>& values) {
  std::u16string text;
  JoinItems(text, values, [](uint32_t v) { return UIntToWStr(v); });
  SetProperty(name, text);
}

void CElem::SetPropertyList(const std::u16string& name, const std::vector<std::u16string>& texts) {
  std::u16string text;
  JoinItems(text, texts, [](const std::u16string& t) { return t; });
  SetProperty(name, text);
}

void CElem::SetPropertyList(const std::u16string& name, const std::set<std::u16string>& texts) {
  std::u16string text;
  JoinItems(text, texts, [](const std::u16string& t) { return t; });
  SetProperty(name, text);
}

// The pattern of all typed getters: out changes only when the property exists, so a caller can
// preset a default, and the returned pointer is null when it is missing.
const std::u16string* CElem::GetProperty(const std::u16string& name, bool& out) const {
  const std::u16string* v = FindProperty(name);
  if (v) out = WStrToBool(*v);
  return v;
}
const std::u16string* CElem::GetProperty(const std::u16string& name, double& out) const {
  const std::u16string* v = FindProperty(name);
  if (v) out = WStrToDouble(*v);
  return v;
}
const std::u16string* CElem::GetProperty(const std::u16string& name, float& out) const {
  const std::u16string* v = FindProperty(name);
  if (v) out = WStrToFloat(*v);
  return v;
}
const std::u16string* CElem::GetProperty(const std::u16string& name, uint64_t& out) const {
  const std::u16string* v = FindProperty(name);
  if (v) out = AutoBaseUnsigned(*v, 64);
  return v;
}
// Converts at 32 bits, so "4294967296" gives 4294967295 and the cast loses nothing.
const std::u16string* CElem::GetProperty(const std::u16string& name, uint32_t& out) const {
  const std::u16string* v = FindProperty(name);
  if (v) out = static_cast<uint32_t>(AutoBaseUnsigned(*v, 32));
  return v;
}
const std::u16string* CElem::GetProperty(const std::u16string& name, int32_t& out) const {
  const std::u16string* v = FindProperty(name);
  if (v) out = WStrToInt(*v);
  return v;
}
// Reads hexadecimal with or without the prefix: "10" gives 16 here but 10 from GetProperty.
const std::u16string* CElem::GetPropertyHex(const std::u16string& name, uint64_t& out) const {
  const std::u16string* v = FindProperty(name);
  if (v) out = HexValue(*v, 64);
  return v;
}
const std::u16string* CElem::GetPropertyHex(const std::u16string& name, uint32_t& out) const {
  const std::u16string* v = FindProperty(name);
  if (v) out = static_cast<uint32_t>(HexValue(*v, 32));
  return v;
}

const std::u16string* CElem::SetProperty(const std::u16string& name, bool value) {
  return SetProperty(name, BoolToWStr(value));
}
const std::u16string* CElem::SetProperty(const std::u16string& name, double value, int32_t digits) {
  return SetProperty(name, GeneralText(value, digits));
}
const std::u16string* CElem::SetProperty(const std::u16string& name, float value, int32_t digits) {
  return SetProperty(name, GeneralText(value, digits));
}
const std::u16string* CElem::SetProperty(const std::u16string& name, uint64_t value) {
  return SetProperty(name, UInt64ToWStr(value));
}
const std::u16string* CElem::SetProperty(const std::u16string& name, uint32_t value) {
  return SetProperty(name, UIntToWStr(value));
}
const std::u16string* CElem::SetProperty(const std::u16string& name, int32_t value) {
  return SetProperty(name, IntToWStr(value));
}
// Writes all 16 digits. The "0x" prefix also lets the unsigned GetProperty overloads recognise the
// base.
const std::u16string* CElem::SetPropertyHex(const std::u16string& name, uint64_t value) {
  return SetProperty(name, HexText(value, 16));
}
const std::u16string* CElem::SetPropertyHex(const std::u16string& name, uint32_t value) {
  return SetProperty(name, HexText(value, 8));
}
