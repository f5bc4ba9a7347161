#pragma once
// The ImportedSession as compact JSON. Its number form is fixed exactly (shortest round-trip
// digits, plain notation for decimal exponents -5 to 15, null for non-finite values), so the
// record has a writer of its own.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "fof_parser/imported_session.h"

namespace pacewise::fof {

void append_json_number(std::string& out, double value);
// The record's form of a number laid out at `at`, where kLongestJsonNumber bytes are free: its end.
// The longest is "-1.2345678901234567e-308"; every plain form fits too.
inline constexpr std::size_t kLongestJsonNumber = 25;
char* write_json_number(char* at, double value);
void append_json_string(std::string& out, std::string_view utf8);

// Appends the texts of items [0, count) to `out`, in order, laid out on `workers` threads (0: as
// many as the cores serve). lay_out(at, begin, end) writes the items [begin, end) into scratch
// at `at` with (end - begin) * longest_item bytes of room, and answers where it stopped. The
// record's points go through it, and so do the other writers the benchmarks hold against it.
// A few bytes may be appended after it without moving the text.
using LayOutItems = std::function<char*(char* at, std::size_t begin, std::size_t end)>;
void append_laid_out(std::string& out, std::size_t count, std::size_t workers, std::size_t longest_item,
                     const LayOutItems& lay_out);

// The most bytes any one point of the data array takes, its leading comma included.
std::size_t longest_point_text();

// Writes the record; the record is consumed. The points are laid out on `workers` threads (0:
// as many as the cores serve), the same text whatever the number.
std::string session_to_json(ImportedSession&& session, std::size_t workers = 0);

}  // namespace pacewise::fof
