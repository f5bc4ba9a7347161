#pragma once
// Splits a formula into tokens and checks brackets and argument counts.
#include <cstdint>
#include <string>
#include <vector>

#include "parsers/drk/math/tokens.h"

class CDRKTokenizer {
 public:
  // punctuation: accepted non-name characters; nameExtras: characters that may start or continue
  // a name; terminators: characters that end a name. Each is cut to bufferSize - 1 characters.
  CDRKTokenizer(const char* punctuation, size_t punctuationBuffer, const char* nameExtras,
                size_t nameExtrasBuffer, const char* terminators, size_t terminatorsBuffer);
  // The set the math-channel manager uses.
  static CDRKTokenizer ForFormulas();

  void AddIdentifier(int32_t kind, const std::u16string& name, int32_t index);
  void AddConstant(const std::u16string& name, float value);
  int32_t FindConstant(const std::u16string& text) const;
  int32_t FindIdentifier(const std::u16string& text, int32_t& kind) const;

  // An empty formula answers false and leaves the outputs as they were.
  bool Tokenize(const std::u16string& formula, int32_t& errorCode, uint16_t& position, int32_t& length);
  bool CheckTokens(int32_t& errorCode, uint16_t& position) const;
  void ClearTokens() { tokens_.clear(); }
  void ClearIdentifiers() { identifiers_.clear(); }

  const std::vector<TOKEN>& Tokens() const { return tokens_; }
  float ConstantValue(size_t index) const {
    return index < constants_.size() ? constants_[index].value : 0.0f;
  }

 private:
  struct Constant {
    std::u16string name;  // without white space
    float value;
  };
  struct Identifier {
    int32_t kind;
    std::u16string name;  // without white space
    int32_t index;
  };

  bool Accepted(char16_t c) const;
  bool StartsName(char16_t c) const;
  bool EndsName(char16_t c) const;
  void BindName(const std::u16string& text, uint64_t start);

  std::vector<TOKEN> tokens_;
  std::vector<Constant> constants_;
  std::vector<Identifier> identifiers_;
  std::u16string formula_;
  std::string punctuation_;
  std::string nameExtras_;
  std::string terminators_;
};
