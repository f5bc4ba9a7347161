/*
 * Classifies UTF-16 units by binary search in sorted range tables, and folds case by fixed offsets
 * within each alphabet block.
 */
#include "os/char_classes.h"

#include <algorithm>
#include <iterator>

namespace os {

namespace {

struct CharRange {
  char16_t first;
  char16_t last;
};

#include "os/letter_table.inc"

template <size_t N>
bool InRanges(const CharRange (&ranges)[N], char16_t c) {
  // Finds the first range starting after c, so only the one before it can hold c. This needs the
  // ranges sorted and disjoint.
  const auto* it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                    [](char16_t v, const CharRange& r) { return v < r.first; });
  return it != std::begin(ranges) && c <= std::prev(it)->last;
}

}  // namespace

bool IsWideLetter(char16_t c) {
  return InRanges(kLetterRanges, c);
}

bool IsWideLetterOrDigit(char16_t c) {
  return InRanges(kLetterRanges, c) || InRanges(kDigitRanges, c);
}

char16_t FoldCaseForFileName(char16_t c) {
  if (c < 0x80) return static_cast<char16_t>(AsciiToUpper(c));
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Pairs start at even code points, except in 0x139-0x148 and 0x179-0x17E.
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // These have no partner one below; the parity rule would turn 0x131 into 0x130.
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // So 0x101 becomes 0x100, and 0x13A becomes 0x139.
    if (oddPairs ? (c % 2 == 0) : (c % 2 == 1)) return static_cast<char16_t>(c - 1);
    return c;
  }
  // 0x3C2, the final sigma, stays: 0x3A2 is no letter.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}

}  // namespace os
