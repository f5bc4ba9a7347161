/*
 * Turns formula text into tokens in three passes: the characters are checked against the accepted
 * classes, a state machine cuts the text into delimiters, operators, numbers and names, and the
 * finished list is checked for brackets and argument counts. Names are bound as they are cut, so
 * constants and identifiers must be added before Tokenize runs. Tokens are appended to the
 * object's list, so ClearTokens belongs between two formulas. After a failure the tokens already
 * made stay in the list.
 */
#include "parsers/drk/math/tokenizer.h"

#include <cstdlib>

#include "foundation/text/encoding.h"
#include "foundation/text/text_utils.h"
#include "os/char_classes.h"
#include "os/classic_locale.h"
#include "parsers/drk/math/math_functions.h"

namespace {

struct CodeRow {
  char16_t character;
  int32_t code;
};
// Each table ends with a blank row, so a blank is neither delimiter nor operator.
constexpr CodeRow kDelimiters[] = {{0, token_code::kEnd},
                                   {',', token_code::kComma},
                                   {'(', token_code::kOpen},
                                   {')', token_code::kClose},
                                   {' ', 5}};
constexpr CodeRow kOperators[] = {{'+', token_code::kPlus},  {'-', token_code::kMinus},
                                  {'*', token_code::kTimes}, {'/', token_code::kDivide},
                                  {'^', token_code::kPower}, {' ', 37}};

// Stops one row short of the table's end, so a new row must go before the blank one. 0 means not
// found, so no row may carry that code.
template <size_t N>
int32_t Lookup(const CodeRow (&table)[N], char16_t c) {
  for (size_t i = 0; i + 1 < N; ++i)
    if (table[i].character == c) return table[i].code;
  return 0;
}

unsigned char Low8(char16_t c) {
  return static_cast<unsigned char>(c & 0xFF);
}

// The lists hold single-byte characters, so just the low byte is compared: U+2024 counts as '$'.
bool InList(const std::string& list, char16_t c) {
  return list.find(static_cast<char>(Low8(c))) != std::string::npos;
}

std::string CutToBuffer(const char* text, size_t buffer) {
  std::string s(text ? text : "");
  // Must come before buffer - 1, which would wrap for 0 and cut nothing.
  if (buffer == 0) return {};
  if (s.size() > buffer - 1) s.resize(buffer - 1);
  return s;
}

}  // namespace

CDRKTokenizer::CDRKTokenizer(const char* punctuation, size_t punctuationBuffer, const char* nameExtras,
                             size_t nameExtrasBuffer, const char* terminators, size_t terminatorsBuffer)
    : punctuation_(CutToBuffer(punctuation, punctuationBuffer)),
      nameExtras_(CutToBuffer(nameExtras, nameExtrasBuffer)),
      terminators_(CutToBuffer(terminators, terminatorsBuffer)) {}

CDRKTokenizer CDRKTokenizer::ForFormulas() {
  // The lists hold 10, 2 and 8 characters against limits of 11, 3 and 9, so none is cut. The point
  // and the blank are accepted but end no name, which keeps "Linear Acc." whole.
  return CDRKTokenizer("+-*/^(),. ", 12, "_#", 4, "+-*/^(),", 10);
}

void CDRKTokenizer::AddIdentifier(int32_t kind, const std::u16string& name, int32_t index) {
  identifiers_.push_back({kind, WStrRemoveSpaces(name), index});
}

void CDRKTokenizer::AddConstant(const std::u16string& name, float value) {
  constants_.push_back({WStrRemoveSpaces(name), value});
}

int32_t CDRKTokenizer::FindConstant(const std::u16string& text) const {
  const std::u16string key = WStrRemoveSpaces(text);
  int32_t found = -1;
  for (size_t i = 0; i < constants_.size(); ++i)
    if (constants_[i].name == key) found = static_cast<int32_t>(i);
  return found;
}

int32_t CDRKTokenizer::FindIdentifier(const std::u16string& text, int32_t& kind) const {
  const std::u16string key = WStrRemoveSpaces(text);
  const Identifier* found = nullptr;
  for (const auto& row : identifiers_)
    if (row.name == key) found = &row;
  if (!found) return -1;
  kind = found->kind;
  return found->index;
}

bool CDRKTokenizer::Accepted(char16_t c) const {
  return os::IsWideLetterOrDigit(c) || (Low8(c) & 0x80) || InList(punctuation_, c) || InList(nameExtras_, c);
}

bool CDRKTokenizer::StartsName(char16_t c) const {
  return os::IsWideLetter(c) || (Low8(c) & 0x80) || InList(nameExtras_, c);
}

bool CDRKTokenizer::EndsName(char16_t c) const {
  return Low8(c) == 0 || InList(terminators_, c);
}

void CDRKTokenizer::BindName(const std::u16string& text, uint64_t start) {
  const std::u16string name = WStrRemoveSpaces(text);
  TOKEN t;
  t.start = start;
  // Counted without the spaces: "Water Temp + 3" gives a name from 0 to 8, though the operator
  // starts at 11. An empty name would wrap at size() - 1.
  t.end = name.empty() ? start : start + name.size() - 1;
  int32_t kind = 0;
  // The order sets the precedence: a constant hides an identifier of the same name, and either
  // hides a function.
  if (int32_t c = FindConstant(name); c >= 0) {
    t.type = TokenType::Constant;
    t.index = static_cast<uint16_t>(c);
  } else if (int32_t id = FindIdentifier(name, kind); id >= 0) {
    t.type = TokenType::Identifier;
    t.index = static_cast<uint16_t>(id);
    t.code = kind;
  } else if (const MathFunctionEntry* f = FindMathFunction(name)) {
    t.type = TokenType::Function;
    t.code = f->id;
    t.argumentCount = f->argumentCount;
  } else {
    // Not an error here: "foo(1)" still tokenizes.
    t.type = TokenType::Unknown;
  }
  tokens_.push_back(t);
}

bool CDRKTokenizer::Tokenize(const std::u16string& formula, int32_t& errorCode, uint16_t& position,
                             int32_t& length) {
  if (formula.empty()) return false;
  formula_ = formula;
  // Only a failed number sets another length later.
  length = 1;
  for (size_t p = 0; p < formula_.size(); ++p) {
    if (!Accepted(formula_[p])) {
      position = static_cast<uint16_t>(p);
      errorCode = formula_error::kUnknownSymbol;
      return false;
    }
  }
  errorCode = 0;
  position = 0;

  enum class State { Between, Number, Name } state = State::Between;
  const size_t n = formula_.size();
  size_t s = 0;
  size_t c = 0;
  // Position n stands for the terminating NUL.
  while (c <= n) {
    const char16_t ch = c < n ? formula_[c] : 0;
    if (state == State::Between) {
      int32_t code = Lookup(kDelimiters, ch);
      TokenType type = TokenType::Delimiter;
      if (code == 0) {
        code = Lookup(kOperators, ch);
        type = TokenType::Operator;
      }
      // A zero character counts as the end only at position n. That end token, with start and end
      // both n, is what normally leaves the loop.
      if (code != 0 && (ch != 0 || c == n)) {
        TOKEN t;
        t.type = type;
        t.code = code;
        t.start = c;
        t.end = c;
        tokens_.push_back(t);
        if (c == n) break;
        s = ++c;
        continue;
      }
      s = c;
      const unsigned char low = Low8(ch);
      if ((low >= '0' && low <= '9') || low == '.') {
        state = State::Number;
      } else if (StartsName(ch)) {
        state = State::Name;
      } else {
        // Skips an accepted character that starts no token, such as a blank or U+0661, whose low
        // byte is no ASCII digit.
        s = c + 1;
      }
      ++c;  // a token's first character is part of it
      continue;
    }
    if (state == State::Number) {
      const unsigned char low = Low8(ch);
      // Takes digits and points alike, so "3.5.1" is one token with value 3.5, while "1e5" becomes
      // the number 1 and the name "e5".
      if (c < n && ((low >= '0' && low <= '9') || low == '.')) {
        ++c;
        continue;
      }
      const std::string text = WStrToUtf8(formula_.substr(s, c - s));
      char* endp = nullptr;
      // The fixed locale keeps the point as decimal mark whatever the process has set.
      const float value = strtof_l(text.c_str(), &endp, os::ClassicCLocale());
      // Nothing was converted, as for a lone point: "1+." fails at position 2 with length 1.
      if (endp == text.c_str()) {
        errorCode = formula_error::kUnknownSymbol;
        position = static_cast<uint16_t>(s);
        length = static_cast<int32_t>(c - s);
        return false;
      }
      TOKEN t;
      t.type = TokenType::Number;
      t.value = value;
      t.start = s;
      t.end = c - 1;
      tokens_.push_back(t);
      // c stays put, so the character that ended the number is read again as the start of the next
      // token.
      s = c;
      state = State::Between;
      continue;
    }
    // In a name: blanks, points and digits belong to it.
    if (c < n && !EndsName(ch)) {
      ++c;
      continue;
    }
    BindName(formula_.substr(s, c - s), s);
    s = c;
    state = State::Between;
  }
  return CheckTokens(errorCode, position);
}

// Here position is a token index, not a character offset, and on success the token count with the
// end token: "RPM*2" gives 4.
bool CDRKTokenizer::CheckTokens(int32_t& errorCode, uint16_t& position) const {
  int64_t balance = 0;
  for (const auto& t : tokens_) {
    if (t.IsDelimiter(token_code::kOpen)) ++balance;
    if (t.IsDelimiter(token_code::kClose)) --balance;
  }
  if (balance != 0) {
    errorCode = formula_error::kBracketsDontMatch;
    position = static_cast<uint16_t>(tokens_.empty() ? 0 : tokens_.size() - 1);
    return false;
  }
  for (size_t i = 0; i < tokens_.size(); ++i) {
    if (tokens_[i].type != TokenType::Function) continue;
    int64_t depth = 0;
    size_t commas = 0;
    size_t others = 0;
    for (size_t j = i + 1; j < tokens_.size(); ++j) {
      const TOKEN& t = tokens_[j];
      if (t.IsDelimiter(token_code::kOpen)) {
        ++depth;
      } else if (t.IsDelimiter(token_code::kClose)) {
        --depth;
      } else if (t.IsDelimiter(token_code::kComma)) {
        // Deeper commas belong to inner calls: in "IF(1,2,max(3,4))" IF counts two, and max counts
        // its own on its turn.
        if (depth == 1) ++commas;
      } else {
        ++others;
      }
      // Stops at the bracket that closes the call, or after one token if no bracket follows. In
      // "sqrt-4" the minus is that token and satisfies the single argument.
      if (depth == 0) break;
    }
    const uint16_t n = tokens_[i].argumentCount;
    // n arguments need n - 1 commas, so "max(a)" is refused. For n = 0 nothing may stand between
    // the brackets; a bare "time" fails because the end token counts among the others.
    const bool ok = n == 0 ? (commas == 0 && others == 0) : (commas == n - 1u && others >= 1);
    if (!ok) {
      errorCode = formula_error::kParameterCount;
      position = static_cast<uint16_t>(i);
      return false;
    }
  }
  errorCode = 0;
  position = static_cast<uint16_t>(tokens_.size());
  return true;
}
