#pragma once
// The ImportedSession as compact JSON. Its number form is fixed exactly (shortest round-trip
// digits, plain notation for decimal exponents -5 to 15, null for non-finite values), so the
// record has a writer of its own.
#include <cstddef>
#include <string>
#include <string_view>

#include "fof_parser/imported_session.h"

namespace pacewise::fof {

void append_json_number(std::string& out, double value);
void append_json_string(std::string& out, std::string_view utf8);

// Writes the record; the record is consumed. The points are laid out on `workers` threads (0:
// as many as the cores serve), the same text whatever the number.
std::string session_to_json(ImportedSession&& session, std::size_t workers = 0);

}  // namespace pacewise::fof
