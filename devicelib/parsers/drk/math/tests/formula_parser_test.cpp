#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/drk/math/formula_parser.h"
#include "parsers/drk/math/math_functions.h"

namespace {

struct Parsed {
  bool ok;
  int32_t code;
  uint16_t position;
  std::vector<uint8_t> bytes;
};

// Tokenizes formula over the measures a (index 0) and b (index 1) and parses it; the code and
// position are what the parse recorded last.
Parsed Parse(const std::u16string& formula) {
  CDRKTokenizer tokenizer = CDRKTokenizer::ForFormulas();
  tokenizer.AddIdentifier(51, u"a", 0);
  tokenizer.AddIdentifier(51, u"b", 1);
  int32_t code = 0;
  uint16_t position = 0;
  int32_t length = 0;
  EXPECT_TRUE(tokenizer.Tokenize(formula, code, position, length)) << code;
  CDRKMathParser parser(tokenizer);
  parser.Reset();
  Parsed p{false, 0, 0, {}};
  p.ok = parser.ParseExpression(p.code, p.position, false);
  p.bytes.assign(parser.Code(), parser.Code() + parser.CodeLength());
  return p;
}

TEST(MathParser, RecordedCodesDoNotStopTheParse) {
  struct Case {
    const char16_t* formula;
    int32_t code;
    uint16_t position;  // token index
  };
  const Case cases[] = {
      {u"2*-3", 108, 2},         // an operator where an operand is due
      {u"1 + foo", 108, 2},      // an unknown name
      {u"sqrt 4", 108, 0},       // "sqrt 4" is one unknown name
      {u"sqrt-4", 107, 3},       // "-" is taken as the "(" (106), then no ")"
      {u"max(1 2,3)", 107, 4},   // no comma after 1 (109 at 3), then "," where ")" is due
      {u"(a,2)", 107, 2},        // "," where ")" is due
      {u"IF(1,2 3,4)", 107, 6},  // 109 at 5, then 107
      {u"a*b+1", 0, 0},
  };
  for (const Case& c : cases) {
    const std::u16string f(c.formula);
    SCOPED_TRACE(std::string(f.begin(), f.end()));
    const Parsed p = Parse(f);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.code, c.code);
    EXPECT_EQ(p.position, c.position);
  }
  // 106 alone: a function name followed by no bracket at all.
  const Parsed open = Parse(u"sqrt-4");
  EXPECT_EQ(open.bytes, (std::vector<uint8_t>{0, 1, 0, 0, 0x80, 0x40, 10, 1}));
}

TEST(MathParser, FormulaCodeLayout) {
  // a*b - 2 : [3][1][0 0] [3][1][1 0] [7] [0][1][2.0f] [6]
  EXPECT_EQ(Parse(u"a*b - 2").bytes,
            (std::vector<uint8_t>{3, 1, 0, 0, 3, 1, 1, 0, 7, 0, 1, 0, 0, 0, 0x40, 6}));
  // A unary minus multiplies its term by -1: -a^2 is -(a^2).
  EXPECT_EQ(Parse(u"-a^2").bytes,
            (std::vector<uint8_t>{3, 1, 0, 0, 0, 1, 0, 0, 0, 0x40, 9, 0, 1, 0, 0, 0x80, 0xBF, 7}));
  // Functions: [id - 54][argument count] after their arguments; time reads "(" and ")".
  EXPECT_EQ(Parse(u"atan2(a,b)+time()").bytes,
            (std::vector<uint8_t>{3, 1, 0, 0, 3, 1, 1, 0, 47, 2, 34, 0, 5}));
  // Tokens past the top expression are ignored.
  EXPECT_EQ(Parse(u"a,b").bytes, (std::vector<uint8_t>{3, 1, 0, 0}));
}

TEST(MathParser, RunningOutOfTokensFails) {
  // "sqrt" alone passes the argument check (the end token counts as its argument); the parse
  // steps over the missing bracket and past the last token.
  CDRKTokenizer tokenizer = CDRKTokenizer::ForFormulas();
  int32_t code = 0;
  uint16_t position = 0;
  int32_t length = 0;
  ASSERT_TRUE(tokenizer.Tokenize(u"sqrt", code, position, length));
  CDRKMathParser parser(tokenizer);
  parser.Reset();
  EXPECT_FALSE(parser.ParseExpression(code, position, false));
  EXPECT_EQ(code, 111);
}

}  // namespace
