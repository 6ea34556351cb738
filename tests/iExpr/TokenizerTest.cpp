#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ReferenceGrammar.h"
#include "Tokenizer.h"

namespace {

struct TToken {
  unsigned Kind;
  std::string Text;
  std::int32_t Position;  // after the token was read
  bool operator==(const TToken&) const = default;
};

void PrintTo(const TToken& Token, std::ostream* Out) {
  *Out << "{" << Token.Kind << ", \"" << Token.Text << "\", " << Token.Position << "}";
}

// Every token of the line, with Position after each.
std::vector<TToken> Cut(const std::string& Source) {
  TTokenizer Tokens(Source);
  std::vector<TToken> Out;
  while (auto Token = Tokens.NextToken()) {
    EXPECT_EQ(Token->Left, nullptr);
    EXPECT_EQ(Token->Right, nullptr);
    Out.push_back({Token->Kind, Token->Text, Tokens.Position});
  }
  return Out;
}

struct TCutCase {
  std::string Source;
  std::vector<TToken> Tokens;
};

TEST(TTokenizerTest, CutsAndPositions) {
  const TCutCase Cases[] = {
      {"", {}},
      {"   ", {}},
      {"  a", {{nkOperand, "a", 4}}},
      {"a b", {{nkOperand, "a b", 4}}},
      // Blanks are dropped only in front of a token: the first operand keeps its
      // trailing blank and stops on it.
      {"a + b", {{nkOperand, "a ", 2}, {nkAdd, "+", 3}, {nkOperand, "b", 6}}},
      {"a  ", {{nkOperand, "a  ", 4}}},
      {"  +", {{nkAdd, "+", 3}}},
      {"3.14,15", {{nkOperand, "3.14,15", 8}}},
      {"x_1", {{nkOperand, "x", 1}, {nkNegate, "_", 2}, {nkOperand, "1", 4}}},
      {"((a))",
       {{nkOpenParen, "(", 1},
        {nkOpenParen, "(", 2},
        {nkOperand, "a", 3},
        {nkCloseParen, ")", 4},
        {nkCloseParen, ")", 5}}},
      // The tokenizer does not tell a prefix sign from an infix one.
      {"2*-3",
       {{nkOperand, "2", 1}, {nkMultiply, "*", 2}, {nkSubtract, "-", 3}, {nkOperand, "3", 5}}},
      {"*/^=|",
       {{nkMultiply, "*", 1},
        {nkDivide, "/", 2},
        {nkPower, "^", 3},
        {nkEquals, "=", 4},
        {nkRoot, "|", 5}}},
      // Only the blank is skipped: a tab, NUL and other control bytes are
      // operand bytes.
      {"\ta", {{nkOperand, "\ta", 3}}},
      {" \t+", {{nkOperand, "\t", 2}, {nkAdd, "+", 3}}},
      {std::string("a\0b", 3), {{nkOperand, std::string("a\0b", 3), 4}}},
      {std::string("\0+", 2), {{nkOperand, std::string("\0", 1), 1}, {nkAdd, "+", 2}}},
      {"\x01\x1f\x7f", {{nkOperand, "\x01\x1f\x7f", 4}}},
      // UTF-8 keeps every byte of a multi-byte character at 0x80 or above, so
      // no character is cut: a full-width minus typed into a formula is part of
      // an operand, not a sign.
      {"\xEF\xBC\x8D", {{nkOperand, "\xEF\xBC\x8D", 4}}},
      {"a\xEF\xBC\x8B"
       "b",
       {{nkOperand,
         "a\xEF\xBC\x8B"
         "b",
         6}}},
      {"\xC3\x97-x", {{nkOperand, "\xC3\x97", 2}, {nkSubtract, "-", 3}, {nkOperand, "x", 5}}},
      // The line is cut byte by byte: the code page 932 bytes of a full-width
      // minus, 0x81 0x7C, are an operand byte and a root sign.
      {"\x81\x7c", {{nkOperand, "\x81", 1}, {nkRoot, "|", 2}}},
      // Invalid UTF-8 is bytes like any other.
      {"\x80\xff\xc3", {{nkOperand, "\x80\xff\xc3", 4}}},
      // A token on the last byte leaves Position on it; an operand that ends
      // the line leaves it one past the end.
      {"a+", {{nkOperand, "a", 1}, {nkAdd, "+", 2}}},
      {"+a", {{nkAdd, "+", 1}, {nkOperand, "a", 3}}},
      {"a )", {{nkOperand, "a ", 2}, {nkCloseParen, ")", 3}}},
  };
  for (const TCutCase& Case : Cases) {
    EXPECT_EQ(Cut(Case.Source), Case.Tokens) << "source \"" << Case.Source << "\"";
  }
}

TEST(TTokenizerTest, EveryByteAlone) {
  const std::string TokenBytes = "()*+-/=^_|";
  const unsigned Kinds[] = {nkOpenParen, nkCloseParen, nkMultiply, nkAdd,    nkSubtract,
                            nkDivide,    nkEquals,     nkPower,    nkNegate, nkRoot};
  for (int B = 0; B < 256; ++B) {
    const std::string Source(1, static_cast<char>(B));
    const std::vector<TToken> Got = Cut(Source);
    const auto At = TokenBytes.find(static_cast<char>(B));
    if (B == ' ') {
      EXPECT_TRUE(Got.empty());
    } else if (At != std::string::npos) {
      EXPECT_EQ(Got, (std::vector<TToken>{{Kinds[At], Source, 1}})) << B;
    } else {
      EXPECT_EQ(Got, (std::vector<TToken>{{nkOperand, Source, 2}})) << B;
    }
  }
}

TEST(TTokenizerTest, TokenTextsCarryTheirGlyphs) {
  TTokenizer Tokens("x_1*a");
  EXPECT_EQ(Tokens.NextToken()->DisplayText, "x");
  EXPECT_EQ(Tokens.NextToken()->DisplayText, "\xEF\xBC\x8D");
  EXPECT_EQ(Tokens.NextToken()->DisplayText, "1");
  EXPECT_EQ(Tokens.NextToken()->DisplayText, "\xC3\x97");
}

TEST(TTokenizerTest, AtTheEndEveryCallGivesNoneAndMovesOnePastIt) {
  TTokenizer Tokens(" a");
  ASSERT_NE(Tokens.NextToken(), nullptr);
  EXPECT_EQ(Tokens.Position, 3);
  for (int I = 1; I <= 3; ++I) {
    EXPECT_EQ(Tokens.NextToken(), nullptr);
    EXPECT_EQ(Tokens.Position, 3 + I);
  }
  EXPECT_EQ(Tokens.Source, " a");
}

TEST(TTokenizerTest, PushedBackTokenComesAgainThenTheRest) {
  TTokenizer Tokens("a+b");
  auto A = Tokens.NextToken();
  auto Plus = Tokens.NextToken();
  TNode* const PlusNode = Plus.get();
  const std::int32_t At = Tokens.Position;
  Tokens.PushBack(std::move(Plus));
  EXPECT_EQ(Tokens.Position, At);
  auto Again = Tokens.NextToken();
  EXPECT_EQ(Again.get(), PlusNode);
  EXPECT_EQ(Tokens.Position, At);
  EXPECT_EQ(Tokens.PushedBack, nullptr);
  EXPECT_EQ(Tokens.NextToken()->Text, "b");
  EXPECT_EQ(Tokens.NextToken(), nullptr);
}

struct TCountedNode : TNode {
  TCountedNode(std::uint8_t Kind, int& Count) : TNode(Kind), Count(Count) {}
  ~TCountedNode() override { ++Count; }
  int& Count;
};

TEST(TTokenizerTest, DestroyedTokenizerFreesItsPushedBackToken) {
  int Destroyed = 0;
  {
    TTokenizer Tokens("a");
    Tokens.PushBack(std::make_unique<TCountedNode>(nkOperand, Destroyed));
    EXPECT_EQ(Destroyed, 0);
  }
  EXPECT_EQ(Destroyed, 1);
}

TEST(TTokenizerTest, GathersOperandsAsTheByteByByteDefinitionDoes) {
  std::mt19937 Random(20261222);
  const std::string Common = "()*+-/=^_|   ab1.\t";
  for (int Round = 0; Round < 2000; ++Round) {
    std::string Source;
    const int Length = static_cast<int>(Random() % 24);
    for (int I = 0; I < Length; ++I) {
      Source +=
          Random() % 4 == 0 ? static_cast<char>(Random() % 256) : Common[Random() % Common.size()];
    }
    TTokenizer Tokens(Source);
    quorvel_test::TByteTokenizer Reference(Source);
    for (;;) {
      auto Token = Tokens.NextToken();
      auto ReferenceToken = Reference.NextToken();
      ASSERT_EQ(Token == nullptr, ReferenceToken == nullptr) << Source;
      ASSERT_EQ(Tokens.Position, Reference.Position) << Source;
      if (!Token) break;
      ASSERT_EQ(Token->Kind, ReferenceToken->Kind) << Source;
      ASSERT_EQ(Token->Text, ReferenceToken->Text) << Source;
      ASSERT_EQ(Token->DisplayText, ReferenceToken->DisplayText) << Source;
    }
  }
}

}  // namespace
