/*
 * Converts paths between bytes and UTF-16 without losing bytes that are not valid UTF-8. WidePath
 * decodes valid sequences and turns each other byte into a lone low surrogate, 0xDC00 plus the
 * byte; NativePath turns those units back into the same bytes. A path without zero bytes therefore
 * survives the trip to UTF-16 and back unchanged.
 */
#include "os/native_paths.h"

#include <cstdint>

namespace os {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid, shortest-form UTF-8 sequence at text[i] (no surrogates, at most
// U+10FFFF), or 0 when the bytes there start none.
size_t ValidSequenceAt(const std::string& text, size_t i, char32_t* code) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, and leads above 0xF4 would exceed
  // U+10FFFF, so neither group is accepted.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // The minimum catches overlong forms that the lead lets through: E0 80 AF decodes to 0x2F, below
  // 0x800, and is refused.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

void AppendUtf8(char32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::u16string WidePath(const std::string& native) {
  std::u16string out;
  out.reserve(native.size());
  for (size_t i = 0; i < native.size();) {
    char32_t code = 0;
    const size_t length = ValidSequenceAt(native, i, &code);
    if (length == 0) {
      // Only bytes from 0x80 up get here, so the units lie in 0xDC80 to 0xDCFF. Just one byte is
      // skipped, since the next may start a valid sequence.
      out.push_back(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(native[i])));
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

bool NativePath(const std::u16string& path, std::string* out) {
  // A zero would end the path early in a system call; out keeps its old content in this case.
  if (path.find(u'\0') != std::u16string::npos) return false;
  out->clear();
  out->reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    const char16_t unit = path[i];
    // Pairs are tested before escapes because a pair's low half may fall in the escape range:
    // 0xD800 0xDC80 is U+10080, not the raw byte 0x80.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
        path[i + 1] <= 0xDFFF) {
      AppendUtf8(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (path[i + 1] - 0xDC00), out);
      ++i;
    } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      out->push_back(static_cast<char>(unit - kEscapeBase));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(0xFFFD, out);  // a lone surrogate that stands for no byte
    } else {
      AppendUtf8(unit, out);
    }
  }
  return true;
}

}  // namespace os
