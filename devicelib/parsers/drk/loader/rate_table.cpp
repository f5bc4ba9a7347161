/*
 * Looks up a rate by row position, not by the row's first value: code 13 gives the row starting
 * with 102.
 */
#include "parsers/drk/loader/rate_table.h"

namespace {

// Where the second value is nonzero, it times the third is 1000, as in 20 * 50.
constexpr DrkRate kDrkRateTable[15] = {
    {0, 1, 1000},   {1, 2, 500},  {2, 10, 100}, {3, 20, 50},    {4, 50, 20},
    {5, 100, 10},   {6, 200, 5},  {7, 500, 2},  {8, 1000, 1},   {9, 5, 200},
    {10, 0, 32000}, {11, 4, 250}, {12, 8, 125}, {102, 10, 100}, {110, 0, 32000},
};

}  // namespace

DrkRate DrkRateOf(int32_t rateCode) {
  if (rateCode < 0 || rateCode >= 15) return {0, 0, 32000};
  return kDrkRateTable[rateCode];
}
