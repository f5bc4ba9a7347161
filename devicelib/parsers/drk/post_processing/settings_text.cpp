/*
 * Reads a settings file into lines, finds the brace-delimited sections among them and converts
 * value texts to numbers. Sections are index ranges into the line vector, so they hold only while
 * that vector is unchanged. Number readers write to the caller's value only once the outcome is
 * known, which lets a default survive blank text.
 */
#include "parsers/drk/post_processing/settings_text.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

#include "os/whole_file.h"

namespace drk_post {

bool ReadSettingsLines(const std::u16string& path, std::vector<std::string>& lines) {
  lines.clear();
  os::FileBytes bytes;
  if (os::ReadWholeFile(path, kLargestSettingsFile, bytes) != os::WholeFileRead::kRead) return false;
  // Without this the loop would add one empty line for an empty file.
  if (bytes.empty()) return true;
  const char* text = reinterpret_cast<const char*>(bytes.data());
  const size_t size = bytes.size();
  size_t start = 0;
  while (true) {
    size_t end = start;
    while (end < size && text[end] != '\n') ++end;
    size_t length = end - start;
    // A CR is dropped only before an LF: "a\r\nb\r" gives "a" and "b\r".
    if (end < size && length > 0 && text[end - 1] == '\r') --length;
    if (length > kLongestSettingsLine) length = 0;
    lines.emplace_back(text + start, length);
    // After a final LF, start equals size and one more pass adds the empty last line.
    if (end >= size) break;
    start = end + 1;
  }
  return true;
}

std::string LowerAscii(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

bool HasKey(const std::string& lowered, const char* key) {
  // Searching backwards from position 0 tests the line's start alone.
  return lowered.rfind(key, 0) == 0;
}

std::vector<SettingsSection> FindSections(const std::vector<std::string>& lines) {
  std::vector<SettingsSection> sections;
  size_t i = 0;
  while (true) {
    while (i < lines.size() && lines[i] != "{") ++i;
    if (i >= lines.size()) break;
    // A "{" inside an open section is an ordinary line. The lines "{", "racer=R1", "}" give first
    // = 1 and end = 2.
    size_t close = i + 1;
    while (close < lines.size() && lines[close] != "}") ++close;
    if (close >= lines.size()) break;
    sections.push_back({i + 1, close});
    i = close + 1;
  }
  return sections;
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool OnlyBlanks(const std::string& text) {
  for (char c : text)
    if (!IsBlank(c)) return false;
  return true;
}

template <typename T>
void ReadStreamNumber(const std::string& text, T& value) {
  // Must come before the extraction, which would fail on blank text and store 0, looking like text
  // without a number.
  if (OnlyBlanks(text)) return;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  T read{};
  in >> read;
  if (!in.fail()) {
    value = read;
    return;
  }
  // A failed extraction stores 0 for no number and the type's extreme for one out of range.
  if (read == std::numeric_limits<T>::max() || read == std::numeric_limits<T>::lowest()) return;
  value = 0;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The longest prefix of text that forms a decimal number. A stream takes an exponent mark into
// the number before it knows digits follow, and then fails on the whole text ("5e" gives 0).
std::string FloatPrefix(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  // Text without digits goes back whole, so ReadStreamNumber can still tell blanks from words.
  if (digits == 0) return text;
  size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    // The exponent joins the prefix only when a digit follows: "5e+" is cut to "5", while "1.5e3
    // rpm" gives "1.5e3".
    if (e < text.size() && IsDigit(text[e])) {
      while (e < text.size() && IsDigit(text[e])) ++e;
      end = e;
    }
  }
  return text.substr(0, end);
}

}  // namespace

void ReadNumber(const std::string& text, float& value) {
  ReadStreamNumber(FloatPrefix(text), value);
}
// Integer extraction stops by itself at the first non-digit after the number, so "12.5" gives 12
// and no prefix cut is needed.
void ReadNumber(const std::string& text, uint32_t& value) {
  ReadStreamNumber(text, value);
}
void ReadNumber(const std::string& text, int32_t& value) {
  ReadStreamNumber(text, value);
}

}  // namespace drk_post
