/*
 * The public text functions are thin narrow and wide pairs over shared templates, so both widths
 * split, trim, strip and map by the same rules. Splits append to the caller's vector, trims and
 * removals build a new text, and the whole-text case functions change theirs in place. The
 * single-character functions go through small helpers instead of the templates. Nothing is kept
 * between calls. The last functions convert hex digits to bytes, and bytes to 32-bit words and
 * back.
 */
#include "foundation/text/text_utils.h"

#include <cstdio>
#include <cstring>

#include "os/char_classes.h"

using os::AsciiToLower;
using os::AsciiToUpper;

namespace {

// Each round takes the piece up to the next separator and moves start past it. "a,,b," with ","
// gives "a", "" and "b": after the last separator start is 5, the size, so the loop ends without a
// fourth piece.
template <typename S>
void SplitImpl(const S& source, const S& separator, std::vector<S>& list) {
  if (source.empty()) return;
  size_t start = 0;
  while (start < source.size()) {
    // An empty separator would match at start and never advance it, so it counts as no match and
    // the whole source becomes one piece.
    const size_t match = separator.empty() ? S::npos : source.find(separator, start);
    if (match == S::npos) {
      list.push_back(source.substr(start));
      return;
    }
    list.push_back(match == start ? S() : source.substr(start, match - start));
    start = match + separator.size();
  }
}

// Membership of the trim set: a 256-entry table on the stack, plus a plain search of the set
// for wide characters beyond it.
template <typename S>
struct TrimSet {
  bool table[256] = {};
  // Only a reference: the set must outlive this object, as it does in the trims.
  const S& set;
  explicit TrimSet(const S& s) : set(s) {
    for (auto c : s)
      if (const uint32_t u = Unit(c); u < 256) table[u] = true;
  }
  // A narrow character is below 256 and is settled by the table alone; a wide one such as U+3000
  // goes on to the search.
  bool contains(typename S::value_type c) const {
    const uint32_t u = Unit(c);
    return u < 256 ? table[u] : set.find(c) != S::npos;
  }
  // Through the unsigned type: a narrow byte above 127 is no negative number here.
  static uint32_t Unit(typename S::value_type c) {
    return static_cast<uint32_t>(static_cast<std::make_unsigned_t<typename S::value_type>>(c));
  }
};

template <typename S>
S TrimLeftOfImpl(const S& source, const S& set) {
  if (source.empty()) return S();
  const TrimSet<S> members(set);
  for (size_t i = 0; i < source.size(); ++i)
    if (!members.contains(source[i])) return source.substr(i);
  return source;  // nothing but set characters: the copy stays as it was
}

// Here i is a length, one more than the index tested, so the countdown stops at 0 without an
// unsigned index wrapping. " a " with a blank in the set stops at i = 2 and keeps " a".
template <typename S>
S TrimRightOfImpl(const S& source, const S& set) {
  const TrimSet<S> members(set);
  for (size_t i = source.size(); i > 0; --i)
    if (!members.contains(source[i - 1])) return source.substr(0, i);
  return S();
}

template <typename S, typename Pred>
S RemoveIf(const S& source, Pred drop) {
  S out;
  out.reserve(source.size());
  for (auto c : source)
    if (!drop(c)) out.push_back(c);
  return out;
}

// Only the zeros at the end go, an inner one stays: the five characters a, NUL, b, NUL, NUL become
// the first three.
template <typename S>
S StripNuls(const S& source) {
  size_t n = source.size();
  while (n > 0 && source[n - 1] == 0) --n;
  return source.substr(0, n);
}

// Units of 128 and above never reach f, so the bytes of UTF-8 sequences and accented wide letters
// stay as they are.
template <typename S>
void MapAll(S& text, unsigned (*f)(unsigned)) {
  for (auto& c : text) {
    const unsigned u = static_cast<std::make_unsigned_t<typename S::value_type>>(c);
    if (u < 128) c = static_cast<typename S::value_type>(f(u));
  }
}

unsigned Lower(unsigned c) {
  return AsciiToLower(c);
}
unsigned Upper(unsigned c) {
  return AsciiToUpper(c);
}

char LowerCh(char c) {
  return static_cast<char>(AsciiToLower(static_cast<unsigned char>(c)));
}
char UpperCh(char c) {
  return static_cast<char>(AsciiToUpper(static_cast<unsigned char>(c)));
}
char16_t LowerW(char16_t c) {
  return c < 128 ? static_cast<char16_t>(AsciiToLower(c)) : c;
}
char16_t UpperW(char16_t c) {
  return c < 128 ? static_cast<char16_t>(AsciiToUpper(c)) : c;
}

// Line breaks are not in the set, so StrTrim leaves the newline of "a\n" alone.
const std::string kBlanks = " \t";
const std::u16string kWideBlanks = u" \t";

}  // namespace

std::u16string WStrCopy(const std::u16string& source) {
  return source;
}

void StrSplit(const std::string& source, const std::string& separator, std::vector<std::string>& list) {
  SplitImpl(source, separator, list);
}
void WStrSplit(const std::u16string& source, const std::u16string& separator,
               std::vector<std::u16string>& list) {
  SplitImpl(source, separator, list);
}

std::string StrTrimLeftOf(const std::string& source, const std::string& set) {
  return TrimLeftOfImpl(source, set);
}
std::u16string WStrTrimLeftOf(const std::u16string& source, const std::u16string& set) {
  return TrimLeftOfImpl(source, set);
}
std::string StrTrimRightOf(const std::string& source, const std::string& set) {
  return TrimRightOfImpl(source, set);
}
std::u16string WStrTrimRightOf(const std::u16string& source, const std::u16string& set) {
  return TrimRightOfImpl(source, set);
}
std::string StrTrimLeft(const std::string& source) {
  return StrTrimLeftOf(source, kBlanks);
}
std::u16string WStrTrimLeft(const std::u16string& source) {
  return WStrTrimLeftOf(source, kWideBlanks);
}
std::string StrTrimRight(const std::string& source) {
  return StrTrimRightOf(source, kBlanks);
}
std::u16string WStrTrimRight(const std::u16string& source) {
  return WStrTrimRightOf(source, kWideBlanks);
}
// The right pass empties an all-blank text, so "  " gives "" here, while StrTrimLeft alone hands
// it back unchanged.
std::string StrTrim(const std::string& source) {
  return StrTrimLeftOf(StrTrimRightOf(source, kBlanks), kBlanks);
}
std::u16string WStrTrim(const std::u16string& source) {
  return WStrTrimLeftOf(WStrTrimRightOf(source, kWideBlanks), kWideBlanks);
}

std::string StrRemoveChar(const std::string& source, char c) {
  return RemoveIf(source, [c](char x) { return x == c; });
}
std::u16string WStrRemoveChar(const std::u16string& source, char16_t c) {
  return RemoveIf(source, [c](char16_t x) { return x == c; });
}
std::string StrRemoveSpaces(const std::string& source) {
  return RemoveIf(source, [](char x) { return os::IsNarrowSpace(static_cast<unsigned char>(x)); });
}
std::u16string WStrRemoveSpaces(const std::u16string& source) {
  return RemoveIf(source, [](char16_t x) { return os::IsWideSpace(x); });
}
std::string StrStripTrailingNuls(const std::string& source) {
  return StripNuls(source);
}
std::u16string WStrStripTrailingNuls(const std::u16string& source) {
  return StripNuls(source);
}

void StrToLower(std::string& text) {
  MapAll(text, Lower);
}
void WStrToLower(std::u16string& text) {
  MapAll(text, Lower);
}
void StrToUpper(std::string& text) {
  MapAll(text, Upper);
}
void WStrToUpper(std::u16string& text) {
  MapAll(text, Upper);
}
void StrToLowerLocale(std::string& text) {
  MapAll(text, Lower);
}
void WStrToLowerLocale(std::u16string& text) {
  MapAll(text, Lower);
}
void StrToUpperLocale(std::string& text) {
  MapAll(text, Upper);
}
void WStrToUpperLocale(std::u16string& text) {
  MapAll(text, Upper);
}

// The pointer is read without a check and must not be null. The same holds for the character
// functions below, of which only the Make and Fold ones write the result back.
char ChToLower(const char* c) {
  return LowerCh(*c);
}
char16_t WChToLower(const char16_t* c) {
  return LowerW(*c);
}
char ChToUpper(const char* c) {
  return UpperCh(*c);
}
char16_t WChToUpper(const char16_t* c) {
  return UpperW(*c);
}
char ChToLowerLocale(const char* c) {
  return LowerCh(*c);
}
char16_t WChToLowerLocale(const char16_t* c) {
  return LowerW(*c);
}
char ChToUpperLocale(const char* c) {
  return UpperCh(*c);
}
char16_t WChToUpperLocale(const char16_t* c) {
  return UpperW(*c);
}
char ChMakeLower(char* c) {
  return *c = LowerCh(*c);
}
char16_t WChMakeLower(char16_t* c) {
  return *c = LowerW(*c);
}
char ChMakeUpper(char* c) {
  return *c = UpperCh(*c);
}
char16_t WChMakeUpper(char16_t* c) {
  return *c = UpperW(*c);
}
char ChMakeLowerLocale(char* c) {
  return *c = LowerCh(*c);
}
char16_t WChMakeLowerLocale(char16_t* c) {
  return *c = LowerW(*c);
}
char ChMakeUpperLocale(char* c) {
  return *c = UpperCh(*c);
}
char16_t WChMakeUpperLocale(char16_t* c) {
  return *c = UpperW(*c);
}
// Folds one character, so a caller runs it over the whole path: C:\Dir becomes c:/dir.
char ChFoldForPath(char* c) {
  return *c = *c == '\\' ? '/' : LowerCh(*c);
}
char16_t WChFoldForPath(char16_t* c) {
  return *c = *c == u'\\' ? u'/' : LowerW(*c);
}

// Bytes are appended to what the vector already holds. "1A2" gives 0x1A, then the lone last digit
// is read as 0x02.
void HexStrToBytes(const std::string& hex, std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < hex.size(); i += 2) {
    const char pair[3] = {hex[i], i + 1 < hex.size() ? hex[i + 1] : '\0', '\0'};
    // Reset for each pair, because sscanf leaves it untouched when it finds no hex digit.
    unsigned value = 0;
    std::sscanf(pair, "%02X", &value);
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  }
}

// Words are built by shifts, so the result does not depend on the host's byte order. Bytes 01 02
// 03 04 05 give 0x04030201 and 0x00000005; words needs room for byteCount / 4, rounded up.
void BytesToUInt32Words(uint32_t* words, const uint8_t* bytes, size_t byteCount) {
  for (size_t w = 0; 4 * w < byteCount; ++w) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4 && 4 * w + k < byteCount; ++k) word |= uint32_t(bytes[4 * w + k]) << (8 * k);
    words[w] = word;
  }
}

// Copies the words as they lie in memory, so the low byte comes first on a little-endian host. For
// byteCount 6 it writes four bytes, then n = 2, and bytes[6] is not touched.
void UInt32WordsToBytes(uint8_t* bytes, const uint32_t* words, size_t byteCount) {
  for (size_t w = 0; 4 * w < byteCount; ++w) {
    const size_t n = byteCount - 4 * w < 4 ? byteCount - 4 * w : 4;
    std::memcpy(bytes + 4 * w, &words[w], n);
  }
}
