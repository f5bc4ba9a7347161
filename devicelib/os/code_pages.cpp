/*
 * Converts text between UTF-16 and the byte code pages UTF-8, Windows-1252 and, for decoding only,
 * Shift-JIS. Each entry point turns its input into a view, picks a decoder or encoder by code page
 * and lets it push units into a Sink, which either stores them or just counts them. Invalid input
 * becomes a replacement, or fails the whole call when the reject flag is set. A result of 0 stands
 * for failure, an unsupported code page and empty input alike.
 */
#include "os/code_pages.h"

#include <cstddef>
#include <string_view>

namespace os {
namespace {

#include "os/cp932_table.inc"

constexpr char16_t kReplacement = 0xFFFD;
// Marks unmapped entries in the Shift-JIS tables. It is exchanged for kReplacement, or fails the
// call, before anything is stored.
constexpr char16_t kNoChar = 0xFFFF;

// Windows-1252 bytes 0x80 to 0x9F; the five bytes the code page leaves undefined keep their
// C1 control code, as the system converter does.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Collects output units; counts only while no buffer is given.
template <typename Unit>
struct Sink {
  Unit* out;
  int cap;
  int n = 0;
  bool overflow = false;
  void put(Unit u) {
    if (out) {
      // A full buffer drops the unit and raises the flag. The entry points then answer 0, although
      // the units that fitted have already been written.
      if (n >= cap) {
        overflow = true;
        return;
      }
      out[n] = u;
    }
    ++n;
  }
};

std::string_view NarrowInput(const char* in, int inLen) {
  // A null input becomes an empty view, for which the entry points answer 0 before any conversion.
  if (!in) return {};
  if (inLen < 0) {
    size_t len = 0;
    while (in[len] != '\0') ++len;
    return {in, len + 1};  // the terminator is converted too
  }
  return {in, static_cast<size_t>(inLen)};
}

std::u16string_view WideInput(const char16_t* in, int inLen) {
  if (!in) return {};
  if (inLen < 0) {
    size_t len = 0;
    while (in[len] != 0) ++len;
    return {in, len + 1};
  }
  return {in, static_cast<size_t>(inLen)};
}

void PutCodePoint(Sink<char16_t>& s, uint32_t cp) {
  if (cp >= 0x10000) {
    // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200,
    // give 0xDE00.
    cp -= 0x10000;
    s.put(static_cast<char16_t>(0xD800 + (cp >> 10)));
    s.put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    s.put(static_cast<char16_t>(cp));
  }
}

// UTF-8 with one U+FFFD per maximal invalid subsequence. Answers false on the first invalid
// sequence when strict.
bool DecodeUtf8(std::string_view in, bool strict, Sink<char16_t>& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    const unsigned b = p[i];
    if (b < 0x80) {
      s.put(static_cast<char16_t>(b));
      ++i;
      continue;
    }
    int need = 0;
    // Bounds for the first continuation byte only; later ones take the full 0x80 to 0xBF. The
    // narrower bounds set below shut out overlong forms after 0xE0 and 0xF0, and values above
    // U+10FFFF after 0xF4.
    unsigned lo = 0x80, hi = 0xBF;
    uint32_t cp = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. They fall
    // to the last branch, as does a stray continuation byte.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      if (strict) return false;
      s.put(kReplacement);
      ++i;
      continue;
    }
    size_t k = 1;
    bool ok = true;
    for (; k <= static_cast<size_t>(need); ++k) {
      // Input that ends inside a sequence counts as invalid, so a character split between two
      // calls is not joined.
      if (i + k >= n) {
        ok = false;
        break;
      }
      const unsigned c = p[i + k];
      const unsigned clo = k == 1 ? lo : 0x80, chi = k == 1 ? hi : 0xBF;
      if (c < clo || c > chi) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      if (strict) return false;
      s.put(kReplacement);
      // E2 82 41 fails at k = 2, so two bytes become one U+FFFD and 41 is then read afresh as 'A'.
      i += k;  // the lead byte and the valid continuation bytes seen so far
      continue;
    }
    PutCodePoint(s, cp);
    i += need + 1;
  }
  return true;
}

bool DecodeCp1252(std::string_view in, Sink<char16_t>& s) {
  // Outside 0x80 to 0x9F the byte value is the code point. Every byte has a result, so there is no
  // strict case.
  for (unsigned char b : in) s.put(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
  return true;
}

bool DecodeShiftJis(std::string_view in, bool strict, Sink<char16_t>& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const size_t n = in.size();
  for (size_t i = 0; i < n;) {
    const unsigned b = p[i];
    const unsigned lead = kCp932LeadIndex[b];
    char16_t u = kNoChar;
    size_t used = 1;
    if (lead != 0xFF) {
      if (i + 1 < n && p[i + 1] >= 0x40 && p[i + 1] <= 0xFC) {
        u = kCp932Double[lead][p[i + 1] - 0x40];
        // If the pair is unmapped, only the lead byte is consumed and the second byte is decoded
        // again on its own, so an ASCII character after a bad lead survives.
        if (u != kNoChar) used = 2;
      }
    } else {
      u = kCp932Single[b];
    }
    if (u == kNoChar) {
      if (strict) return false;
      u = kReplacement;
    }
    s.put(u);
    i += used;
  }
  return true;
}

// Iterates UTF-16 code points; an unpaired surrogate comes out as kReplacement (or fails).
template <typename F>
bool ForEachCodePoint(std::u16string_view in, bool strict, F&& f) {
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i skips
      // the low half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (strict) return false;
      cp = kReplacement;
    }
    f(cp);
  }
  return true;
}

bool EncodeUtf8(std::u16string_view in, bool strict, Sink<char>& s) {
  return ForEachCodePoint(in, strict, [&](uint32_t cp) {
    if (cp < 0x80) {
      s.put(static_cast<char>(cp));
    } else if (cp < 0x800) {
      s.put(static_cast<char>(0xC0 | (cp >> 6)));
      s.put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // U+20AC splits into 0x2, 0x02 and 0x2C and comes out as E2 82 AC.
      s.put(static_cast<char>(0xE0 | (cp >> 12)));
      s.put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      s.put(static_cast<char>(0xF0 | (cp >> 18)));
      s.put(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      s.put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.put(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  });
}

int Cp1252Byte(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  // The index of the match gives the byte: U+20AC is entry 0, so 0x80. U+0080 is not in the table
  // and answers -1.
  for (int k = 0; k < 32; ++k)
    if (kCp1252High[k] == cp) return 0x80 + k;
  return -1;
}

bool EncodeCp1252(std::u16string_view in, bool strict, Sink<char>& s) {
  bool ok = true;
  // Runs non-strict even when the caller is strict: an unpaired surrogate arrives as U+FFFD, which
  // has no byte in this code page, and so is caught by the same test as any other unmappable
  // character.
  ForEachCodePoint(in, false, [&](uint32_t cp) {
    int b = Cp1252Byte(cp);
    if (b < 0) {
      if (strict) ok = false;
      b = '?';
    }
    s.put(static_cast<char>(b));
  });
  return ok;
}

// The ANSI code page is taken as UTF-8, whatever the host is set to.
uint32_t Effective(uint32_t codePage) {
  return codePage == kCodePageAnsi ? kCodePageUtf8 : codePage;
}

}  // namespace

int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* in, int inLen, char16_t* out,
                        int outCap) {
  const std::string_view src = NarrowInput(in, inLen);
  if (src.empty()) return 0;
  // A capacity of 0 or less drops the buffer, so the call only counts. A caller can ask for the
  // size first and convert in a second call; a null buffer with a positive capacity counts too.
  Sink<char16_t> s{outCap > 0 ? out : nullptr, outCap};
  const bool strict = (flags & kConvertRejectInvalid) != 0;
  bool ok = false;
  switch (Effective(codePage)) {
    case kCodePageUtf8:
      ok = DecodeUtf8(src, strict, s);
      break;
    case kCodePageWindows1252:
      ok = DecodeCp1252(src, s);
      break;
    case kCodePageShiftJis:
      ok = DecodeShiftJis(src, strict, s);
      break;
    default:
      return 0;
  }
  if (!ok || s.overflow) return 0;
  return s.n;
}

int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* in, int inLen, char* out,
                        int outCap) {
  const std::u16string_view src = WideInput(in, inLen);
  if (src.empty()) return 0;
  Sink<char> s{outCap > 0 ? out : nullptr, outCap};
  const bool strict = (flags & kConvertRejectInvalid) != 0;
  bool ok = false;
  switch (Effective(codePage)) {
    case kCodePageUtf8:
      ok = EncodeUtf8(src, strict, s);
      break;
    case kCodePageWindows1252:
      ok = EncodeCp1252(src, strict, s);
      break;
    // Shift-JIS lands here as well: it can be decoded but not encoded.
    default:
      return 0;
  }
  if (!ok || s.overflow) return 0;
  return s.n;
}

}  // namespace os
