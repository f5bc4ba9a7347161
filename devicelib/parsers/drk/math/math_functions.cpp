/*
 * Two constant tables, the functions of the formula language and the messages, with lookups that
 * scan them row by row. A function is found by its exact name in a search that stops at the end
 * row, a message by its code in a search of the whole table. Both lookups return pointers into the
 * static tables, so a result stays valid for the program's life and has no owner; a miss gives
 * null.
 */
#include "parsers/drk/math/math_functions.h"

#include <algorithm>
#include <array>

namespace {

// A function's byte in the formula code is its id minus 54, so sqrt becomes 10 and atan2, the
// highest, 47. The interpreter stops reading at a byte of 48 or more, which is where an id of 102
// or above would land. Id 87 has no row.
constexpr std::array<MathFunctionEntry, 38> kTable{{
    {64, u"sqrt", 1, u"(ChanOrValGreaterOrEqualToZero)"},
    {65, u"exp", 1, u"(ChanOrVal)"},
    {66, u"log", 1, u"(ChanOrValGreaterThanZero)"},
    {67, u"ln", 1, u"(ChanOrValGreaterThanZero)"},
    {68, u"sin", 1, u"(ChanOrValRadians)"},
    {69, u"cos", 1, u"(ChanOrValRadians)"},
    {70, u"tan", 1, u"(ChanOrValRadians)"},
    {71, u"asin", 1, u"(ChanOrValBetweenMinusOneAndPlusOne)"},
    {72, u"acos", 1, u"(ChanOrValBetweenMinusOneAndPlusOne)"},
    {73, u"atan", 1, u"(ChanOrValBetweenMinusOneAndPlusOne)"},
    {74, u"abs", 1, u"(ChanOrVal)"},
    {75, u"deriv", 1, u"(ChanOrVal)"},
    {76, u"integ", 1, u"(ChanOrVal)"},
    {77, u"lap_integ", 1, u"(ChanOrVal)"},
    {78, u"min", 2, u"(ChanOrVal,ChanOrVal)"},
    {79, u"med", 2, u"(ChanOrVal,ChanOrVal)"},
    {80, u"max", 2, u"(ChanOrVal,ChanOrVal)"},
    {81, u"high_pass", 2, u"(ChanOrVal,LowThreshold)"},
    {82, u"low_pass", 2, u"(ChanOrVal,HighThreshold)"},
    {83, u"band_pass", 3, u"(ChanOrVal,LowThreshold,HighThreshold)"},
    {84, u"bit_and", 2, u"(ChanOrVal,ChanOrVal)"},
    {85, u"bit_or", 2, u"(ChanOrVal,ChanOrVal)"},
    {86, u"bit_xor", 2, u"(ChanOrVal,ChanOrVal)"},
    {88, u"time", 0, u""},
    {89, u"bike_angle", 2, u"(SPEED,GYRO)"},
    {90, u"gear", 4, u"(RPM,SPEED,minGearN,maxGearN)"},
    {91, u"slip", 2, u"(RPM,SPEED)"},
    {92, u"bike_acclat", 2, u"(SPEED,GYRO)"},
    {93, u"bike_cornrad", 2, u"(SPEED,GYRO)"},
    {94, u"GT", 2, u"(Greater,than)"},
    {95, u"GE", 2, u"(GreaterOrEqual,to)"},
    {96, u"LT", 2, u"(Lower,than)"},
    {97, u"LE", 2, u"(LowerOrEqual,to)"},
    {98, u"EQ", 2, u"(Equal,to)"},
    {99, u"NE", 2, u"(Different,from)"},
    {100, u"IF", 3, u"(condition,ifTrue,ifFalse)"},
    {101, u"atan2", 2, u"(ChanOrVal_X,ChanOrVal_Y)"},
    {kMathTableEndId, u"", 0, u"()"},
}};

// Texts stored padded to 62 characters, the empty-formula text to 67.
#define PAD62(t) t "                                                              "
// The view ends inside the literal, whose remaining blanks follow it, so its data is not
// NUL-terminated at width. The 46 characters of the "Ok" text, for example, get 16 blanks to make
// 62.
constexpr std::string_view Padded(std::string_view padded, size_t width) {
  return padded.substr(0, width);
}

// Rows are found by code, not by position: -1 stands last. Code 111 (kOutOfTokens) has no row.
constexpr std::array<FormulaMessage, 13> kMessages{{
    {0, "ID_MSGAPP_252", Padded(PAD62("Ok, the formule has been correctly interpreted"), 62)},
    {100, "ID_MSGAPP_253", Padded(PAD62("Error: unknown symbol"), 62)},
    {101, "ID_MSGAPP_254", Padded(PAD62("Error: the memory is not enough to interpret the formule"), 62)},
    {102, "ID_MSGAPP_255", Padded(PAD62("Error: an identifier, a constant or a symbol is unknown"), 62)},
    {103, "ID_MSGAPP_256", Padded(PAD62("Error: the open and closed brackets don't match"), 62)},
    {104, "ID_MSGAPP_257", Padded(PAD62("Error: there is a closed bracket without an opened one"), 62)},
    {105, "ID_MSGAPP_258",
     Padded(PAD62("Error: the number of parameters of the function is not correct"), 62)},
    {106, "ID_MSGAPP_259", Padded(PAD62("Error: a closed bracket is needed"), 62)},
    {107, "ID_MSGAPP_260", Padded(PAD62("Error: expression closing brackets not found"), 62)},
    {108, "ID_MSGAPP_261", Padded(PAD62("Error: the element is not correct"), 62)},
    {109, "ID_MSGAPP_262", Padded(PAD62("Error: a separation comma is needed"), 62)},
    {110, "ID_MSGAPP_263", Padded(PAD62("Error: the formule std::string is empty"), 67)},
    {-1, "ID_MSGAPP_264", Padded(PAD62("General error: it is not possible to interpretate the formula"), 62)},
}};
#undef PAD62

}  // namespace

// The span includes the end row, so a caller that walks it must stop at kMathTableEndId.
std::span<const MathFunctionEntry> MathFunctionTable() {
  return kTable;
}

// Names match case-sensitively: "GT" is found, "gt" is not. The id is tested before the name so
// that the end row can't be returned.
const MathFunctionEntry* FindMathFunction(std::u16string_view name) {
  for (const auto& e : kTable) {
    if (e.id == kMathTableEndId) break;
    if (e.name == name) return &e;
  }
  return nullptr;
}

std::span<const FormulaMessage> FormulaMessages() {
  return kMessages;
}

// A code without a row, such as 111, gives null, so test the result before reading its text.
const FormulaMessage* FindFormulaMessage(int32_t code) {
  auto it = std::find_if(kMessages.begin(), kMessages.end(), [&](const auto& m) { return m.code == code; });
  return it == kMessages.end() ? nullptr : &*it;
}
