/*
 * Turns a session-type code into its English name by using it as an index into a fixed table.
 */
#include "parsers/drk/loader/session_type_names.h"

#include <iterator>

namespace {

// A name's position is its code, so inserting one shifts all later codes; 21 is "Test " with its
// trailing blank, 22 is "Test 1".
constexpr const char* kSessionTypes[] = {
    "Generic testing", "Qualifying testing",
    "Warm-up",         "Race",
    "Heat Race",       "1st Race",
    "2nd Race",        "Superpole",
    "Pre-final",       "Final",
    "1st Final",       "2nd Final",
    "Practice 1",      "Practice 2",
    "Practice 3",      "Practice 4",
    "Qualifying 1",    "Qualifying 2",
    "Qualifying 3",    "Qualifying 4",
    "Top-Six",         "Test ",
    "Test 1",          "Test 2",
    "Test 3",          "Test 4",
    "Test 5",          "Test 6",
    "Qualifying",      "3rd Race",
    "3rd Final",       "Heat",
    "Heat 1",          "Heat 2",
    "Heat 3",          "Engine Test",
    "Outing",          "Track Outing",
    "A-Main",          "B-Feature",
    "Hot Laps",        "Dyno",
};
static_assert(std::size(kSessionTypes) == 42);

}  // namespace

std::string SessionTypeName(int32_t code) {
  // Code 41 still gives "Dyno"; 42 and -1 return here, before the table is indexed.
  if (code < 0 || code >= static_cast<int32_t>(std::size(kSessionTypes))) return {};
  return kSessionTypes[code];
}
