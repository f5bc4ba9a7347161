#pragma once
// The tokens of a formula, one tagged record for all seven kinds.
#include <cstdint>

enum class TokenType : int32_t {
  Delimiter = 0,
  Operator = 1,
  Identifier = 2,
  Function = 3,
  Number = 4,
  Constant = 5,
  Unknown = 6,
};

namespace token_code {
constexpr int32_t kEnd = 1;
constexpr int32_t kComma = 2;
constexpr int32_t kOpen = 3;
constexpr int32_t kClose = 4;
constexpr int32_t kPlus = 32;
constexpr int32_t kMinus = 33;
constexpr int32_t kTimes = 34;
constexpr int32_t kDivide = 35;
constexpr int32_t kPower = 36;
// Identifier kinds.
constexpr int32_t kIdentifierUnused = 50;
constexpr int32_t kIdentifierMeasure = 51;
constexpr int32_t kIdentifierManagerName = 52;
}  // namespace token_code

struct TOKEN {
  TokenType type = TokenType::Delimiter;
  uint64_t start = 0;  // first character
  uint64_t end = 0;    // last character, inclusive
  uint16_t index = 0;  // identifier's bound index or constant's index
  uint16_t argumentCount = 0;
  float value = 0;
  int32_t code = 0;  // delimiter, operator, identifier kind or function id

  bool IsFunction(int32_t c) const { return type == TokenType::Function && code == c; }
  bool IsIdentifier(int32_t c) const { return type == TokenType::Identifier && code == c; }
  bool IsOperator(int32_t c) const { return type == TokenType::Operator && code == c; }
  bool IsDelimiter(int32_t c) const { return type == TokenType::Delimiter && code == c; }
  bool IsNotFunction(int32_t c) const { return !IsFunction(c); }
  bool IsNotIdentifier(int32_t c) const { return !IsIdentifier(c); }
  bool IsNotOperator(int32_t c) const { return !IsOperator(c); }
  bool IsNotDelimiter(int32_t c) const { return !IsDelimiter(c); }
  // The function's byte in the formula code; 48 (no instruction) for every other token.
  uint8_t OpCode() const { return type == TokenType::Function ? static_cast<uint8_t>(code - 54) : 48; }
};
