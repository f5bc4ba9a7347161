#pragma once
// The ImportedSession as compact JSON. Its number form is fixed exactly (shortest round-trip
// digits, plain notation for decimal exponents -5 to 15, null for non-finite values), so the
// record has a writer of its own.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fof_parser/imported_session.h"

namespace pacewise::fof {

void append_json_number(std::string& out, double value);
// The record's form of a number laid out at `at`, where kLongestJsonNumber bytes are free: its end.
// The longest is "-1.2345678901234567e-308"; every plain form fits too.
inline constexpr std::size_t kLongestJsonNumber = 25;
char* write_json_number(char* at, double value);
// At most how many bytes write_json_number takes for the value, found without writing it.
std::size_t json_number_bound(double value);
void append_json_string(std::string& out, std::string_view utf8);

// Appends the texts of items [0, count) to `out`, in order, laid out on `workers` threads (0: as
// many as the cores serve). bound(begin, end) answers at most how many bytes the items
// [begin, end) take; lay_out(at, begin, end) writes them into scratch at `at`, where that many
// bytes and kLayOutSlack more are free, and answers where it stopped. The record's points go
// through it, and so do the other writers the benchmarks hold against it. A few bytes may be
// appended after it without moving the text.
inline constexpr std::size_t kLayOutSlack = 64;
using BoundItems = std::function<std::size_t(std::size_t begin, std::size_t end)>;
using LayOutItems = std::function<char*(char* at, std::size_t begin, std::size_t end)>;
void append_laid_out(std::string& out, std::size_t count, std::size_t workers, const BoundItems& bound,
                     const LayOutItems& lay_out);

// At most how many bytes the points [begin, end) take in the data array, each one's leading
// comma (all but the first point's) included.
std::size_t points_text_bound(const SamplePoints& points, std::size_t begin, std::size_t end);

// Writes the record; the record is consumed. The points are laid out on `workers` threads (0:
// as many as the cores serve), the same text whatever the number.
std::string session_to_json(ImportedSession&& session, std::size_t workers = 0);

}  // namespace pacewise::fof
