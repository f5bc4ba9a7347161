#include <gtest/gtest.h>

#include <clocale>
#include <iterator>
#include <string>

#include "formula_fixture.h"
#include "parsers/drk/math/math_functions.h"
#include "parsers/drk/math/tokenizer.h"

namespace {

struct Tokenized {
  bool ok;
  int32_t code;
  uint16_t position;
  int32_t length;
  std::vector<TOKEN> tokens;
};

Tokenized Tok(const std::u16string& formula, std::initializer_list<std::u16string> measures = {}) {
  CDRKTokenizer t = CDRKTokenizer::ForFormulas();
  int32_t i = 0;
  for (const auto& m : measures) t.AddIdentifier(51, m, i++);
  Tokenized r{false, -7, 7777, -7, {}};
  r.ok = t.Tokenize(formula, r.code, r.position, r.length);
  r.tokens = t.Tokens();
  return r;
}

TEST(MathTokenizer, TokenLayoutOfAFormulaOverAMeasure) {
  const Tokenized r = Tok(u"RPM*2", {u"Speed", u"RPM"});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.position, 4);
  ASSERT_EQ(r.tokens.size(), 4u);
  EXPECT_EQ(r.tokens[0].type, TokenType::Identifier);
  EXPECT_EQ(r.tokens[0].code, 51);
  EXPECT_EQ(r.tokens[0].index, 1);
  EXPECT_EQ(r.tokens[0].start, 0u);
  EXPECT_EQ(r.tokens[0].end, 2u);
  EXPECT_TRUE(r.tokens[1].IsOperator(34));
  EXPECT_EQ(r.tokens[2].type, TokenType::Number);
  EXPECT_EQ(r.tokens[2].value, 2.0f);
  EXPECT_TRUE(r.tokens[3].IsDelimiter(1));
  EXPECT_EQ(r.tokens[3].start, 5u);
  EXPECT_EQ(r.tokens[3].end, 5u);
  // Fields a kind does not use stay zero.
  EXPECT_EQ(r.tokens[1].index, 0);
  EXPECT_EQ(r.tokens[1].value, 0.0f);
  EXPECT_EQ(r.tokens[2].code, 0);
}

TEST(MathTokenizer, NamesWithBlanksBindWithoutThem) {
  const Tokenized r = Tok(u"Water Temp + 3", {u"Water Temp"});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.tokens.size(), 4u);
  EXPECT_EQ(r.tokens[0].type, TokenType::Identifier);
  EXPECT_EQ(r.tokens[0].start, 0u);
  EXPECT_EQ(r.tokens[0].end, 8u);
  EXPECT_EQ(r.tokens[1].start, 11u);
  EXPECT_EQ(r.tokens[2].start, 13u);
  EXPECT_EQ(r.tokens[3].start, 14u);

  // Spaces anywhere, case counts, and of two measures of one name the later one binds.
  for (const char16_t* f : {u"Speed#1", u"Speed # 1", u"Speed #1"}) {
    const Tokenized s = Tok(f, {u"Speed #1", u"Other", u"Speed#1"});
    ASSERT_EQ(s.tokens[0].type, TokenType::Identifier) << std::string(f, f + 3);
    EXPECT_EQ(s.tokens[0].index, 2);
  }
  EXPECT_EQ(Tok(u"speed #1", {u"Speed #1"}).tokens[0].type, TokenType::Unknown);
  EXPECT_EQ(Tok(u"Linear Acc.*2", {u"Linear Acc."}).tokens[0].type, TokenType::Identifier);
  // A measure named like a function wins over the function.
  EXPECT_EQ(Tok(u"sqrt", {u"sqrt"}).tokens[0].type, TokenType::Identifier);
}

TEST(MathTokenizer, FunctionsAreFoundByExactName) {
  const Tokenized r = Tok(u"sqrt(ABC)");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.tokens.size(), 5u);
  EXPECT_EQ(r.tokens[0].type, TokenType::Function);
  EXPECT_EQ(r.tokens[0].code, 64);
  EXPECT_EQ(r.tokens[0].argumentCount, 1);
  EXPECT_EQ(r.tokens[0].OpCode(), 10);
  EXPECT_EQ(r.tokens[2].type, TokenType::Unknown);
  EXPECT_EQ(r.tokens[2].OpCode(), 48);
  EXPECT_EQ(Tok(u"s qrt(4)").tokens[0].code, 64);
  // A name runs to the next operator or bracket, blanks and digits included.
  const Tokenized spaced = Tok(u"sqrt 4");
  ASSERT_EQ(spaced.tokens.size(), 2u);
  EXPECT_EQ(spaced.tokens[0].type, TokenType::Unknown);
  EXPECT_EQ(spaced.tokens[0].end, 4u);
  EXPECT_EQ(Tok(u"SQRT(4)").tokens[0].type, TokenType::Unknown);
  EXPECT_EQ(Tok(u"atan2(1,2)").tokens[0].OpCode(), 47);
  EXPECT_EQ(Tok(u"time()").tokens[0].argumentCount, 0);
}

struct Case {
  const char16_t* formula;
  bool ok;
  int32_t code;
  uint16_t position;
};

TEST(MathTokenizer, ChecksAndCodes) {
  const Case cases[] = {
      {u"a$b", false, 100, 1},     {u"x=1", false, 100, 1},       {u"1<2", false, 100, 1},
      {u".", false, 100, 0},       {u"1+.", false, 100, 2},       {u"(1+2", false, 103, 4},
      {u"max(a,b", false, 103, 5}, {u"max(a)", false, 105, 0},    {u"sqrt(1,2)", false, 105, 0},
      {u"time", false, 105, 0},    {u"2+time(1)", false, 105, 2}, {u"time()", true, 0, 4},
      {u"sqrt-4", true, 0, 4},     {u"foo(1)", true, 0, 5},       {u"IF(1,2,max(3,4))", true, 0, 14},
      {u"a\tb", false, 100, 1},    {u"1e5", true, 0, 3},
  };
  for (const Case& c : cases) {
    const Tokenized r = Tok(c.formula);
    const std::u16string f(c.formula);
    SCOPED_TRACE(std::string(f.begin(), f.end()));
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.position, c.position);
  }
}

TEST(MathTokenizer, NumbersAndTheirFailures) {
  Tokenized r = Tok(u"3.5.1");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.tokens[0].value, 3.5f);
  EXPECT_EQ(r.tokens[0].end, 4u);
  EXPECT_EQ(Tok(u".5").tokens[0].value, 0.5f);
  r = Tok(u"1e5");
  EXPECT_EQ(r.tokens[0].value, 1.0f);
  EXPECT_EQ(r.tokens[1].type, TokenType::Unknown);
  r = Tok(u"2x");
  EXPECT_EQ(r.tokens[0].value, 2.0f);
  EXPECT_EQ(r.tokens[1].start, 1u);
  r = Tok(u"-5");
  EXPECT_TRUE(r.tokens[0].IsOperator(33));
  // A lone point: code, start and length; tokens made before stay.
  r = Tok(u"1 + .");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, 100);
  EXPECT_EQ(r.position, 4);
  EXPECT_EQ(r.length, 1);
  EXPECT_EQ(r.tokens.size(), 2u);
}

TEST(MathTokenizer, NumbersReadTheSameInAnyProcessLocale) {
  // A locale whose decimal mark is a comma must not cut 3.5 to 3.
  const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const Tokenized r = Tok(u"3.5*2");
  if (set) std::setlocale(LC_NUMERIC, "C");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.tokens[0].value, 3.5f);
  EXPECT_EQ(r.tokens[0].end, 2u);
}

TEST(MathTokenizer, EmptyFormulaLeavesTheOutputsAlone) {
  const Tokenized r = Tok(u"");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, -7);
  EXPECT_EQ(r.position, 7777);
  EXPECT_EQ(r.length, -7);
}

TEST(MathTokenizer, CharacterClassesOfEveryScript) {
  // Letters of other scripts start names; a character whose low byte has bit 7 set is accepted
  // whatever it is; a wide character whose low byte is a digit starts a number.
  EXPECT_TRUE(Tok(u"Geschw\u00e4\u00df", {u"Geschw\u00e4\u00df"}).ok);
  EXPECT_EQ(Tok(u"\u0412\u043e\u0434\u0430", {u"\u0412\u043e\u0434\u0430"}).tokens[0].type,
            TokenType::Identifier);
  EXPECT_EQ(Tok(u"\u6e29\u5ea6*2", {u"\u6e29\u5ea6"}).tokens[0].type, TokenType::Identifier);
  EXPECT_TRUE(Tok(u"a\u2080b").ok);   // low byte 0x80
  EXPECT_FALSE(Tok(u"a\u2024b").ok);  // one dot leader: no letter, low byte '$'
  EXPECT_EQ(Tok(u"a\u2024b").position, 1);
  // U+0661 (Arabic-Indic one) is a digit of its script; its low byte 0x61 is no digit.
  const Tokenized r = Tok(u"\u0661");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.tokens.size(), 1u);
  // Characters outside every list: control characters, symbols.
  for (char16_t c : {u'\x01', u'!', u'"', u'%',  u'&', u'\'', u':', u';', u'<', u'=', u'>',
                     u'?',    u'@', u'[', u'\\', u']', u'`',  u'{', u'|', u'}', u'~', u'\x7f'}) {
    const Tokenized bad = Tok(std::u16string(u"a") + c);
    EXPECT_FALSE(bad.ok) << static_cast<int>(c);
    EXPECT_EQ(bad.code, 100);
    EXPECT_EQ(bad.position, 1);
  }
}

TEST(MathTokenizer, LongAndDeepFormulasStayBounded) {
  // 256 opening brackets: unbalanced, reported at the last token.
  const Tokenized open = Tok(std::u16string(256, u'('));
  EXPECT_EQ(open.code, 103);
  EXPECT_EQ(open.position, 256);
  const std::u16string longName(255, u'n');
  const Tokenized named = Tok(longName + u"+1", {longName});
  ASSERT_TRUE(named.ok);
  EXPECT_EQ(named.tokens[0].end, 254u);
}

// What the table gives a formula: a function found by its exact name (blanks aside) runs with
// its argument count; another letter case or a wrong count is refused.
TEST(MathFunctionTable, FunctionsAreFoundAndRunByName) {
  struct Case {
    const char16_t* formula;
    float first, second;  // samples 0 and 1, 100 ms apart
  };
  const Case cases[] = {
      {u"sqrt(16)", 4, 4},
      {u"s qrt(16)", 4, 4},
      {u"log(1000)", 3, 3},
      {u"abs(-2.5)", 2.5f, 2.5f},
      {u"min(3,2) + 10 * med(3,2) + 100 * max(3,2)", 2 + 25 + 300, 2 + 25 + 300},
      {u"band_pass(5,1,10) + band_pass(10,1,10)", 5, 5},
      {u"bit_xor(12,10)", 6, 6},
      {u"IF(0,1,2)", 2, 2},
      {u"atan2(-1,0)", 3.14159274f, 3.14159274f},
      {u"GE(2,2)", 1, 1},
      {u"time()", 0, 0.1f},
      // Not a function: a formula that begins with it has no code and leaves the samples as
      // they were; after an operator it fails the operation.
      {u"SQRT(16)", -7, -7},
      {u"1 + SQRT(16)", 0, 0},
  };
  const VectorSource none;
  for (const Case& c : cases) {
    const Evaluation e = EvaluateFormula(c.formula, none, 2, 100, {{0, 1000000}}, -7.0f);
    ASSERT_TRUE(e.evaluated) << std::string(c.formula,
                                            c.formula + std::char_traits<char16_t>::length(c.formula));
    EXPECT_FLOAT_EQ(e.out[0], c.first);
    EXPECT_FLOAT_EQ(e.out[1], c.second);
  }
  // A count other than the table's stops the formula before it runs.
  for (const char16_t* wrong : {u"sqrt(16,2)", u"min(3)", u"time(1)"}) {
    EXPECT_FALSE(EvaluateFormula(wrong, none, 2).evaluated);
  }
  ASSERT_NE(FindMathFunction(u"gear"), nullptr);
  EXPECT_EQ(FindMathFunction(u"gear")->argumentCount, 4);
  EXPECT_EQ(FindMathFunction(u"SQRT"), nullptr);
  EXPECT_EQ(FindMathFunction(u""), nullptr);  // the end row
}

TEST(MathFunctionTable, MessageTexts) {
  struct Row {
    int32_t code;
    const char* identifier;
    const char* text;
  };
  const Row rows[] = {
      {0, "ID_MSGAPP_252", "Ok, the formule has been correctly interpreted"},
      {100, "ID_MSGAPP_253", "Error: unknown symbol"},
      {101, "ID_MSGAPP_254", "Error: the memory is not enough to interpret the formule"},
      {102, "ID_MSGAPP_255", "Error: an identifier, a constant or a symbol is unknown"},
      {103, "ID_MSGAPP_256", "Error: the open and closed brackets don't match"},
      {104, "ID_MSGAPP_257", "Error: there is a closed bracket without an opened one"},
      {105, "ID_MSGAPP_258", "Error: the number of parameters of the function is not correct"},
      {106, "ID_MSGAPP_259", "Error: a closed bracket is needed"},
      {107, "ID_MSGAPP_260", "Error: expression closing brackets not found"},
      {108, "ID_MSGAPP_261", "Error: the element is not correct"},
      {109, "ID_MSGAPP_262", "Error: a separation comma is needed"},
      {110, "ID_MSGAPP_263", "Error: the formule std::string is empty"},
      {-1, "ID_MSGAPP_264", "General error: it is not possible to interpretate the formula"},
  };
  const auto messages = FormulaMessages();
  ASSERT_EQ(messages.size(), std::size(rows));
  for (size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(rows[i].code);
    EXPECT_EQ(messages[i].code, rows[i].code);
    EXPECT_EQ(messages[i].identifier, rows[i].identifier);
    // Padded with blanks to the stored width.
    const std::string text(rows[i].text);
    const size_t width = rows[i].code == 110 ? 67 : 62;
    EXPECT_EQ(messages[i].text, text + std::string(width - text.size(), ' '));
  }
}

TEST(MathFunctionTable, RowsMessagesAndTheEndRow) {
  const auto table = MathFunctionTable();
  ASSERT_EQ(table.size(), 38u);
  EXPECT_EQ(table.front().id, 64);
  EXPECT_EQ(table.back().id, 102);
  EXPECT_EQ(table.back().signature, u"()");
  EXPECT_EQ(table.back().name, u"");
  EXPECT_EQ(FindMathFunction(u""), nullptr);
  EXPECT_EQ(FindMathFunction(u"time")->signature, u"");
  EXPECT_EQ(FindMathFunction(u"gear")->signature, u"(RPM,SPEED,minGearN,maxGearN)");
  for (const auto& e : table) EXPECT_NE(e.id, 87);

  ASSERT_NE(FindFormulaMessage(110), nullptr);
  EXPECT_EQ(FindFormulaMessage(110)->text.size(), 67u);
  EXPECT_EQ(FindFormulaMessage(110)->text.substr(0, 39), "Error: the formule std::string is empty");
  EXPECT_EQ(FindFormulaMessage(110)->identifier, "ID_MSGAPP_263");
  EXPECT_EQ(FindFormulaMessage(-1)->text, "General error: it is not possible to interpretate the formula ");
  EXPECT_EQ(FindFormulaMessage(105)->text, "Error: the number of parameters of the function is not correct");
  for (const auto& m : FormulaMessages()) {
    if (m.code != 110) {
      EXPECT_EQ(m.text.size(), 62u) << m.code;
    }
  }
  EXPECT_EQ(FindFormulaMessage(111), nullptr);
}

}  // namespace
