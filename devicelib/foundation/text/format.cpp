/*
 * Walks a printf format once, copying plain units and parsing each conversion into a Spec, whose
 * length fields decide which type is taken from the va_list. Numbers are rendered by snprintf into
 * a narrow scratch string and then widened unit by unit; strings and characters are measured and
 * padded here, because their encoding may have to change on the way. One template serves both
 * destination widths. Arguments are consumed strictly in format order, so a branch that took the
 * wrong type would upset every conversion after it.
 */
#include "foundation/text/format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "foundation/text/encoding.h"
#include "os/classic_locale.h"

namespace {

enum class Length { None, hh, h, l, ll, j, z, t, L, Ptr64, Ptr32 };

// One parsed conversion. A width or precision of -1 means "not given", which differs from a
// precision of 0: that one cuts a string to nothing. The two bool fields are kept beside length
// because h and l mean a size for numbers but an encoding for text, and the conversion letter is
// known only after the modifiers.
struct Spec {
  // The parser stores at most seven flags, so the last byte stays zero; surplus flags are skipped
  // but still consumed.
  char flags[8] = {};
  int nflags = 0;
  int width = -1;
  int precision = -1;
  Length length = Length::None;
  bool wideLength = false;    // 'w' or 'l' on a string or character conversion
  bool narrowLength = false;  // 'h' on a string or character conversion
};

template <typename Unit>
void AppendAscii(std::basic_string<Unit>& out, const char* s, size_t n) {
  // Going through unsigned char prevents sign extension: byte 0xE9 becomes unit 0x00E9, not
  // 0xFFE9.
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<Unit>(static_cast<unsigned char>(s[i])));
}

// Converts an argument text to the destination's encoding.
void AppendText(std::string& out, const char* narrow, size_t n) {
  out.append(narrow, n);
}
void AppendText(std::string& out, const char16_t* wide, size_t n) {
  out += WStrToAnsi(std::u16string(wide, n));
}
void AppendText(std::u16string& out, const char16_t* wide, size_t n) {
  out.append(wide, n);
}
void AppendText(std::u16string& out, const char* narrow, size_t n) {
  out += StrAnsiToWStr(std::string(narrow, n));
}

template <typename Unit>
void Pad(std::basic_string<Unit>& out, int count) {
  // A text that already fills the width gives a zero or negative count, which must not reach the
  // cast to size_t.
  if (count > 0) out.append(static_cast<size_t>(count), static_cast<Unit>(' '));
}

// Precision limits the units read from the argument, before conversion; width is compared with the
// converted piece. "%-5.2s" with "abc" takes "ab" and puts three blanks after it.
template <typename Unit, typename Arg>
void AppendString(std::basic_string<Unit>& out, const Spec& spec, const Arg* arg) {
  static const Arg kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  // The replacement text obeys precision and width as well: "%.3s" with a null pointer writes
  // "(nu".
  if (!arg) arg = kNull;
  // The loop tests the precision before it reads arg[n], so a text without a terminating zero can
  // be passed if the precision bounds it.
  size_t n = 0;
  while ((spec.precision < 0 || n < static_cast<size_t>(spec.precision)) && arg[n] != 0) ++n;
  std::basic_string<Unit> piece;
  AppendText(piece, arg, n);
  const bool left = std::memchr(spec.flags, '-', sizeof spec.flags) != nullptr;
  const int fill = spec.width - static_cast<int>(piece.size());
  if (!left) Pad(out, fill);
  out += piece;
  if (left) Pad(out, fill);
}

template <typename Unit, typename Arg>
void AppendChar(std::basic_string<Unit>& out, const Spec& spec, Arg c) {
  const Arg text[2] = {c, 0};
  Spec s = spec;
  // Overrides any precision in the format; with "%.0c" the character would otherwise vanish.
  s.precision = 1;
  // AppendString would stop at the zero and write nothing but padding.
  if (c == 0) {  // a zero character is written as one unit
    const bool left = std::memchr(spec.flags, '-', sizeof spec.flags) != nullptr;
    if (!left) Pad(out, spec.width - 1);
    out.push_back(0);
    if (left) Pad(out, spec.width - 1);
    return;
  }
  AppendString(out, s, text);
}

// Formats one numeric conversion with the C library under the "C" locale.
template <typename T>
void AppendNumber(std::string& tmp, const Spec& spec, const char* lengthText, char conv, T value) {
  // The longest format is 15 bytes: '%', seven flags, "*.*", two length letters, the conversion
  // and the zero. Width and precision travel as arguments, so their digits take no room here.
  char fmt[32];
  int k = 0;
  fmt[k++] = '%';
  for (int i = 0; i < spec.nflags; ++i) fmt[k++] = spec.flags[i];
  fmt[k++] = '*';
  fmt[k++] = '.';
  fmt[k++] = '*';
  for (const char* p = lengthText; *p; ++p) fmt[k++] = *p;
  fmt[k++] = conv;
  fmt[k] = '\0';
  // A negative precision means "none", as in printf; width -1 means none too (no padding).
  const int width = spec.width < 0 ? 0 : spec.width;
  // Held across both snprintf calls, so the measured length and the written text follow the same
  // locale.
  os::ScopedClassicLocale classic;
  const int n = std::snprintf(nullptr, 0, fmt, width, spec.precision, value);
  if (n <= 0) return;
  // snprintf needs room for its terminating zero; the resize afterwards drops it again.
  tmp.assign(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(tmp.data(), tmp.size(), fmt, width, spec.precision, value);
  tmp.resize(static_cast<size_t>(n));
}

template <typename Unit>
bool IsDigit(Unit c) {
  return c >= '0' && c <= '9';
}

// Appends the formatted text to out. For "%-6.2f|" with 3.14159 the parser finds flag '-', width 6
// and precision 2, the number branch appends "3.14" and two blanks, and the '|' is copied as plain
// text.
template <typename Unit>
void FormatInto(std::basic_string<Unit>& out, const Unit* f, va_list ap) {
  constexpr bool kWideFormat = sizeof(Unit) == 2;
  std::string tmp;
  while (*f) {
    if (*f != '%') {
      out.push_back(*f++);
      continue;
    }
    // Remembers the '%', so that an unfinished or unknown conversion can be copied whole.
    const Unit* start = f++;
    if (*f == '%') {
      out.push_back('%');
      ++f;
      continue;
    }
    Spec spec;
    while (*f == '-' || *f == '+' || *f == ' ' || *f == '#' || *f == '0') {
      if (spec.nflags < 7) spec.flags[spec.nflags++] = static_cast<char>(*f);
      ++f;
    }
    if (*f == '*') {
      spec.width = va_arg(ap, int);
      if (spec.width < 0) {  // a negative width argument means left alignment
        if (spec.nflags < 7) spec.flags[spec.nflags++] = '-';
        // INT32_MIN has no positive counterpart in int, so it becomes the largest width. An
        // argument of -8 becomes flag '-' with width 8.
        spec.width = spec.width == INT32_MIN ? INT32_MAX : -spec.width;
      }
      ++f;
    } else if (IsDigit(*f)) {
      spec.width = 0;
      while (IsDigit(*f)) spec.width = spec.width * 10 + (*f++ - '0');
    }
    if (*f == '.') {
      ++f;
      // A '.' with no digits after it means precision 0. A negative '*' argument stays negative
      // and so counts as not given.
      spec.precision = 0;
      if (*f == '*') {
        spec.precision = va_arg(ap, int);
        ++f;
      } else {
        while (IsDigit(*f)) spec.precision = spec.precision * 10 + (*f++ - '0');
      }
    }
    // Length modifiers, including the platform's I, I32, I64 and w.
    for (bool more = true; more;) {
      switch (*f) {
        case 'h':
          spec.length = spec.length == Length::h ? Length::hh : Length::h;
          spec.narrowLength = true;
          ++f;
          break;
        case 'l':
          spec.length = spec.length == Length::l ? Length::ll : Length::l;
          spec.wideLength = true;
          ++f;
          break;
        // Affects strings and characters only; the size of an integer argument stays as it was.
        case 'w':
          spec.wideLength = true;
          ++f;
          break;
        case 'q':
          spec.length = Length::ll;
          ++f;
          break;
        case 'L':
          spec.length = Length::L;
          ++f;
          break;
        case 'j':
          spec.length = Length::j;
          ++f;
          break;
        case 'z':
          spec.length = Length::z;
          ++f;
          break;
        case 't':
          spec.length = Length::t;
          ++f;
          break;
        case 'I':
          // The tests run left to right and stop at the first mismatch, so they never read past
          // the format's terminating zero. In "%I64d" the three units are skipped and 'd' is read
          // next.
          if (f[1] == '6' && f[2] == '4') {
            spec.length = Length::Ptr64;
            f += 3;
          } else if (f[1] == '3' && f[2] == '2') {
            spec.length = Length::Ptr32;
            f += 3;
          } else {
            spec.length = Length::z;
            ++f;
          }
          break;
        default:
          more = false;
      }
    }
    const Unit conv = *f;
    // Must come before the step below, which would carry f past the terminating zero.
    if (conv == 0) {  // a format that ends inside a conversion is copied as it is
      out.append(start, f);
      break;
    }
    ++f;
    tmp.clear();
    switch (conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        const bool isSigned = conv == 'd' || conv == 'i';
        const char c = static_cast<char>(conv);
        switch (spec.length) {
          case Length::ll:
          case Length::Ptr64:
          case Length::j:
            if (isSigned)
              AppendNumber(tmp, spec, "ll", c, va_arg(ap, long long));
            else
              AppendNumber(tmp, spec, "ll", c, va_arg(ap, unsigned long long));
            break;
          case Length::l:
            if (isSigned)
              AppendNumber(tmp, spec, "l", c, va_arg(ap, long));
            else
              AppendNumber(tmp, spec, "l", c, va_arg(ap, unsigned long));
            break;
          case Length::z:
          case Length::t:
            if (isSigned)
              AppendNumber(tmp, spec, "z", c, va_arg(ap, ptrdiff_t));
            else
              AppendNumber(tmp, spec, "z", c, va_arg(ap, size_t));
            break;
          // Short and char arguments are promoted to int in a variadic call, so int is what must
          // be taken. The length text makes snprintf narrow the value again: "%hhu" with 300
          // writes 44.
          case Length::h:
            if (isSigned)
              AppendNumber(tmp, spec, "h", c, va_arg(ap, int));
            else
              AppendNumber(tmp, spec, "h", c, va_arg(ap, unsigned));
            break;
          case Length::hh:
            if (isSigned)
              AppendNumber(tmp, spec, "hh", c, va_arg(ap, int));
            else
              AppendNumber(tmp, spec, "hh", c, va_arg(ap, unsigned));
            break;
          default:
            if (isSigned)
              AppendNumber(tmp, spec, "", c, va_arg(ap, int));
            else
              AppendNumber(tmp, spec, "", c, va_arg(ap, unsigned));
        }
        AppendAscii(out, tmp.data(), tmp.size());
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        // Only L changes the argument type; a float arrives promoted to double, so "%f" and "%lf"
        // read the same.
        if (spec.length == Length::L)
          AppendNumber(tmp, spec, "L", static_cast<char>(conv), va_arg(ap, long double));
        else
          AppendNumber(tmp, spec, "", static_cast<char>(conv), va_arg(ap, double));
        AppendAscii(out, tmp.data(), tmp.size());
        break;
      case 'p': {
        Spec s = spec;
        s.precision = -1;
        AppendNumber(tmp, s, "", 'p', va_arg(ap, void*));
        AppendAscii(out, tmp.data(), tmp.size());
        break;
      }
      // The argument is still taken, which keeps later conversions in step with theirs.
      case 'n':
        (void)va_arg(ap, void*);  // never writes through the argument
        break;
      case 's':
      case 'S': {
        // In a wide format s is wide unless h-prefixed; S is narrow unless l- or w-prefixed.
        // A narrow format mirrors it.
        bool wideArg = (conv == 's') == kWideFormat;
        // The wide prefix is tested last and wins when both are present. Without a prefix, S gives
        // a narrow argument in a wide format and a wide one in a narrow format.
        if (spec.narrowLength) wideArg = false;
        if (spec.wideLength) wideArg = true;
        if (wideArg)
          AppendString(out, spec, va_arg(ap, const char16_t*));
        else
          AppendString(out, spec, va_arg(ap, const char*));
        break;
      }
      case 'c':
      case 'C': {
        bool wideArg = (conv == 'c') == kWideFormat;
        if (spec.narrowLength) wideArg = false;
        if (spec.wideLength) wideArg = true;
        const int c = va_arg(ap, int);
        if (wideArg)
          AppendChar(out, spec, static_cast<char16_t>(c));
        else
          AppendChar(out, spec, static_cast<char>(c));
        break;
      }
      default:  // an unknown conversion is copied as it is
        // No argument is taken for it, and f already stands behind the unknown letter, so that
        // letter is copied too.
        out.append(start, f);
    }
  }
}

}  // namespace

void StrFormatV(std::string& dest, const char* format, va_list args) {
  if (!format) return;
  // Built apart from dest, so an argument may point into dest's own text, as in StrFormat(s,
  // "%s!", s.c_str()).
  std::string out;
  FormatInto(out, format, args);
  dest.swap(out);
}

void WStrFormatV(std::u16string& dest, const char16_t* format, va_list args) {
  if (!format) return;
  std::u16string out;
  FormatInto(out, format, args);
  dest.swap(out);
}

void StrFormat(std::string& dest, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  StrFormatV(dest, format, ap);
  va_end(ap);
}

void WStrFormat(std::u16string& dest, const char16_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  WStrFormatV(dest, format, ap);
  va_end(ap);
}
