/*
 * Lower-cases and trims UTF-8 text by way of ICU's UTF-16 strings, so ill-formed bytes that go
 * through the conversion come back as U+FFFD. Plain ASCII is lower-cased without ICU.
 */
#include "fof_parser/unicode_text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace pacewise::fof {

namespace {

icu::UnicodeString from_utf8(std::string_view bytes) {
  // ICU substitutes U+FFFD for each maximal ill-formed subsequence.
  return icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())));
}

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool is_ascii(std::string_view bytes) {
  for (unsigned char c : bytes)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string unicode_lower(std::string_view utf8) {
  if (is_ascii(utf8)) {
    std::string out(utf8);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  icu::UnicodeString text = from_utf8(utf8);
  text.toLower(icu::Locale::getRoot());
  return to_utf8(text);
}

std::string trim_unicode_white_space(std::string_view utf8) {
  icu::UnicodeString text = from_utf8(utf8);
  int32_t start = 0;
  int32_t end = text.length();
  while (start < end) {
    UChar32 c = text.char32At(start);
    if (!u_isUWhiteSpace(c)) break;
    // A character beyond U+FFFF takes two UTF-16 units, so the step follows the character.
    start += U16_LENGTH(c);
  }
  // Text of white space alone leaves start equal to end, so this loop is skipped and the result is
  // empty.
  while (end > start) {
    int32_t last = text.moveIndex32(end, -1);
    if (!u_isUWhiteSpace(text.char32At(last))) break;
    end = last;
  }
  return to_utf8(text.tempSubStringBetween(start, end));
}

}  // namespace pacewise::fof
