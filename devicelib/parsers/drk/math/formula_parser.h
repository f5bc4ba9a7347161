#pragma once
// Turns the tokenizer's token list into formula code by recursive descent.
#include <array>
#include <cstdint>
#include <vector>

#include "parsers/drk/math/formula_code.h"
#include "parsers/drk/math/tokenizer.h"

class CDRKMathParser {
 public:
  explicit CDRKMathParser(const CDRKTokenizer& tokenizer) : tokenizer_(tokenizer) {}

  // Clears the code and the cursor and takes the tokenizer's current token count.
  void Reset();
  // Codes 106 to 109 are recorded without ending the parse; false (with 111) only when the
  // tokens run out, the code would pass its capacity or the nesting is absurdly deep.
  bool ParseExpression(int32_t& errorCode, uint16_t& position, bool single);
  bool ParseTerm(int32_t& errorCode, uint16_t& position, bool single);
  bool ParseFactor(int32_t& errorCode, uint16_t& position, bool single);
  bool ParseFunctionCall(int32_t& errorCode, uint16_t& position);

  uint8_t* Code() { return code_.data(); }
  const uint8_t* Code() const { return code_.data(); }
  int32_t CodeLength() const { return codeLength_; }
  uint16_t TokenCount() const { return tokenCount_; }

 private:
  bool EmitNumberOperand(uint8_t code, float value);
  bool EmitIndexOperand(uint8_t code, uint16_t index);
  bool EmitBytes(std::initializer_list<uint8_t> bytes);
  const TOKEN* Current() const;
  bool OutOfTokens(int32_t& errorCode, uint16_t& position);
  void Record(int32_t& errorCode, uint16_t& position, int32_t code) const;

  const CDRKTokenizer& tokenizer_;
  uint32_t cursor_ = 0;  // wider than the token count, so stepping past the end never wraps
  std::array<uint8_t, formula_code::kCapacity> code_{};
  int32_t codeLength_ = 0;
  uint16_t tokenCount_ = 0;
  int depth_ = 0;
  bool failed_ = false;
};
