#pragma once
// The functions of the formula language and the formula machinery's message table.
#include <cstdint>
#include <span>
#include <string_view>

struct MathFunctionEntry {
  int32_t id;
  std::u16string_view name;
  uint16_t argumentCount;
  std::u16string_view signature;  // for display only
};

// Table order; the last row (id 102, no name) ends every search.
std::span<const MathFunctionEntry> MathFunctionTable();
constexpr int32_t kMathTableEndId = 102;
// A function's byte in the formula code is its id minus this.
constexpr int32_t kFunctionCodeBase = 54;

// The first row whose name is name, or null; the end row never matches.
const MathFunctionEntry* FindMathFunction(std::u16string_view name);

struct FormulaMessage {
  int32_t code;
  std::string_view identifier;
  std::string_view text;  // padded with blanks as the table stores it
};

// MSG_TABLE_MATH, codes 0, 100 to 110 and -1.
std::span<const FormulaMessage> FormulaMessages();
const FormulaMessage* FindFormulaMessage(int32_t code);

// Error codes of the tokenizer and the parser.
namespace formula_error {
constexpr int32_t kOk = 0;
constexpr int32_t kUnknownSymbol = 100;
constexpr int32_t kBracketsDontMatch = 103;
constexpr int32_t kParameterCount = 105;
constexpr int32_t kOpenBracketNeeded = 106;
constexpr int32_t kClosingBracketMissing = 107;
constexpr int32_t kBadElement = 108;
constexpr int32_t kCommaNeeded = 109;
constexpr int32_t kOutOfTokens = 111;
}  // namespace formula_error
