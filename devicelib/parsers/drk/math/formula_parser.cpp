/*
 * Compiles tokens to postfix code: operands are emitted first and their operator after them, which
 * is the order a stack machine needs. Expression, term and factor call each other by rising
 * precedence, and brackets and function arguments lead back to the expression. All of them share
 * one cursor, one code buffer and a failure flag that stays set until Reset. Reset must follow
 * tokenizing and precede parsing, as it takes the token count.
 */
#include "parsers/drk/math/formula_parser.h"

#include <cstring>

#include "parsers/drk/math/math_functions.h"

namespace {
// A formula field holds 256 characters; far deeper nesting only comes from direct callers and
// must not exhaust the thread's stack.
constexpr int kMaxDepth = 2000;

// Counts down on every return path. One bracket level costs three calls (expression, term,
// factor), so the limit of 2000 is met at somewhat over 660 nested brackets.
struct DepthGuard {
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
  int& depth;
};
}  // namespace

void CDRKMathParser::Reset() {
  code_.fill(0);
  codeLength_ = 0;
  cursor_ = 0;
  depth_ = 0;
  failed_ = false;
  const size_t n = tokenizer_.Tokens().size();
  tokenCount_ = static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
}

const TOKEN* CDRKMathParser::Current() const {
  return cursor_ < tokenCount_ ? &tokenizer_.Tokens()[cursor_] : nullptr;
}

// Each parse method asks this before it uses Current() unchecked. Once failed_ is set, every later
// call fails too, so the whole recursion unwinds.
bool CDRKMathParser::OutOfTokens(int32_t& errorCode, uint16_t& position) {
  if (failed_ || depth_ > kMaxDepth || cursor_ >= tokenCount_) {
    failed_ = true;
    errorCode = formula_error::kOutOfTokens;
    position = static_cast<uint16_t>(cursor_);
    return true;
  }
  return false;
}

// A later error replaces an earlier one, so the caller sees the last one recorded.
void CDRKMathParser::Record(int32_t& errorCode, uint16_t& position, int32_t code) const {
  errorCode = code;
  position = static_cast<uint16_t>(cursor_);
}

// Emits all bytes or none, so a full buffer never ends in half an instruction.
bool CDRKMathParser::EmitBytes(std::initializer_list<uint8_t> bytes) {
  if (codeLength_ + bytes.size() > code_.size()) {
    failed_ = true;
    return false;
  }
  for (uint8_t b : bytes) code_[codeLength_++] = b;
  return true;
}

bool CDRKMathParser::EmitNumberOperand(uint8_t code, float value) {
  uint8_t v[4];
  std::memcpy(v, &value, 4);  // the library only runs on little-endian machines
  return EmitBytes({code, 1, v[0], v[1], v[2], v[3]});
}

bool CDRKMathParser::EmitIndexOperand(uint8_t code, uint16_t index) {
  return EmitBytes({code, 1, static_cast<uint8_t>(index & 0xFF), static_cast<uint8_t>(index >> 8)});
}

// The leading minus covers the whole first term and nothing after it: "-2*3+4" becomes 2 3 * -1 *
// 4 +, which is -2. With single set, the method stops after one signed term; the loop uses that to
// group from the left, so "9-3-2" is 4.
bool CDRKMathParser::ParseExpression(int32_t& errorCode, uint16_t& position, bool single) {
  DepthGuard guard(depth_);
  if (OutOfTokens(errorCode, position)) return false;
  bool negate = false;
  if (Current()->IsOperator(token_code::kMinus)) {
    ++cursor_;
    negate = true;
  }
  if (!ParseTerm(errorCode, position, false)) return false;
  if (negate &&
      !(EmitNumberOperand(formula_code::kPushNumber, -1.0f) && EmitBytes({formula_code::kMultiply})))
    return false;
  if (single) return true;
  for (const TOKEN* t = Current();
       t && (t->IsOperator(token_code::kPlus) || t->IsOperator(token_code::kMinus)); t = Current()) {
    const bool plus = t->IsOperator(token_code::kPlus);
    ++cursor_;
    if (!ParseExpression(errorCode, position, true)) return false;
    if (!EmitBytes({plus ? formula_code::kAdd : formula_code::kSubtract})) return false;
  }
  return true;
}

// Here single means one factor with its powers, so "8/4/2" is (8/4)/2 = 1.
bool CDRKMathParser::ParseTerm(int32_t& errorCode, uint16_t& position, bool single) {
  DepthGuard guard(depth_);
  if (OutOfTokens(errorCode, position)) return false;
  if (!ParseFactor(errorCode, position, false)) return false;
  if (single) return true;
  for (const TOKEN* t = Current();
       t && (t->IsOperator(token_code::kTimes) || t->IsOperator(token_code::kDivide)); t = Current()) {
    const bool times = t->IsOperator(token_code::kTimes);
    ++cursor_;
    if (!ParseTerm(errorCode, position, true)) return false;
    if (!EmitBytes({times ? formula_code::kMultiply : formula_code::kDivide})) return false;
  }
  return true;
}

bool CDRKMathParser::ParseFactor(int32_t& errorCode, uint16_t& position, bool single) {
  DepthGuard guard(depth_);
  if (OutOfTokens(errorCode, position)) return false;
  const TOKEN& t = *Current();
  switch (t.type) {
    case TokenType::Number:
      if (!EmitNumberOperand(formula_code::kPushNumber, t.value)) return false;
      ++cursor_;
      break;
    case TokenType::Constant:
      if (!EmitIndexOperand(formula_code::kPushConstant, t.index)) return false;
      ++cursor_;
      break;
    case TokenType::Identifier:
      if (t.code >= token_code::kIdentifierUnused && t.code <= token_code::kIdentifierManagerName) {
        const auto code =
            static_cast<uint8_t>(formula_code::kPushMeasure50 + (t.code - token_code::kIdentifierUnused));
        if (!EmitIndexOperand(code, t.index)) return false;
        ++cursor_;
      }
      break;
    case TokenType::Function:
      if (!ParseFunctionCall(errorCode, position)) return false;
      break;
    case TokenType::Delimiter:
      if (t.IsDelimiter(token_code::kOpen)) {
        ++cursor_;
        if (!ParseExpression(errorCode, position, false)) return false;
        if (const TOKEN* c = Current(); c && c->IsDelimiter(token_code::kClose))
          ++cursor_;
        else
          Record(errorCode, position, formula_error::kClosingBracketMissing);
      }
      break;
    case TokenType::Operator:
    case TokenType::Unknown:
      // The token is not consumed and no operand is emitted. An operator emitted later may then
      // lack a value, which CInterpreter::Load detects by counting the stack height.
      Record(errorCode, position, formula_error::kBadElement);
      break;
  }
  if (single) return true;
  while (const TOKEN* p = Current()) {
    if (!p->IsOperator(token_code::kPower)) break;
    ++cursor_;
    // Powers group from the left as well: "2^3^2" is 8^2 = 64.
    if (!ParseFactor(errorCode, position, true)) return false;
    if (!EmitBytes({formula_code::kPower})) return false;
  }
  return true;
}

// The number of arguments comes from the token, not from the text. Arguments are compiled in
// order, so the last one ends on top of the stack when the function byte follows.
bool CDRKMathParser::ParseFunctionCall(int32_t& errorCode, uint16_t& position) {
  DepthGuard guard(depth_);
  if (OutOfTokens(errorCode, position)) return false;
  const TOKEN& f = *Current();
  const uint16_t n = f.argumentCount;
  const uint8_t op = f.OpCode();
  ++cursor_;
  if (const TOKEN* t = Current(); !t || t->IsNotDelimiter(token_code::kOpen))
    Record(errorCode, position, formula_error::kOpenBracketNeeded);
  // Steps on even when the bracket is missing, and so may pass the end of the tokens; Current()
  // then answers null. A missing comma, by contrast, does not move the cursor.
  ++cursor_;
  for (uint16_t i = 0; i < n; ++i) {
    if (!ParseExpression(errorCode, position, false)) return false;
    if (i + 1 < n) {
      if (const TOKEN* t = Current(); t && t->IsDelimiter(token_code::kComma))
        ++cursor_;
      else
        Record(errorCode, position, formula_error::kCommaNeeded);
    }
  }
  if (const TOKEN* t = Current(); !t || t->IsNotDelimiter(token_code::kClose))
    Record(errorCode, position, formula_error::kClosingBracketMissing);
  ++cursor_;
  return EmitBytes({op, static_cast<uint8_t>(n)});
}
