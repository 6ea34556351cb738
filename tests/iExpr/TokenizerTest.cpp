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

void PrintTo(const TToken& t, std::ostream* os) {
  *os << "{" << t.Kind << ", \"" << t.Text << "\", " << t.Position << "}";
}

// Every token of the line, with Position after each.
std::vector<TToken> Cut(const std::string& source) {
  TTokenizer tokens(source);
  std::vector<TToken> out;
  while (auto t = tokens.NextToken()) {
    EXPECT_EQ(t->Left, nullptr);
    EXPECT_EQ(t->Right, nullptr);
    out.push_back({t->Kind, t->Text, tokens.Position});
  }
  return out;
}

struct CutCase {
  std::string source;
  std::vector<TToken> tokens;
};

TEST(TokenizerTest, CutsAndPositions) {
  const CutCase cases[] = {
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
  for (const CutCase& c : cases) {
    EXPECT_EQ(Cut(c.source), c.tokens) << "source \"" << c.source << "\"";
  }
}

TEST(TokenizerTest, EveryByteAlone) {
  const std::string tokenBytes = "()*+-/=^_|";
  const unsigned kinds[] = {nkOpenParen, nkCloseParen, nkMultiply, nkAdd,    nkSubtract,
                            nkDivide,    nkEquals,     nkPower,    nkNegate, nkRoot};
  for (int b = 0; b < 256; ++b) {
    const std::string source(1, static_cast<char>(b));
    const std::vector<TToken> got = Cut(source);
    const auto at = tokenBytes.find(static_cast<char>(b));
    if (b == ' ') {
      EXPECT_TRUE(got.empty());
    } else if (at != std::string::npos) {
      EXPECT_EQ(got, (std::vector<TToken>{{kinds[at], source, 1}})) << b;
    } else {
      EXPECT_EQ(got, (std::vector<TToken>{{nkOperand, source, 2}})) << b;
    }
  }
}

TEST(TokenizerTest, TokenTextsCarryTheirGlyphs) {
  TTokenizer tokens("x_1*a");
  EXPECT_EQ(tokens.NextToken()->DisplayText, "x");
  EXPECT_EQ(tokens.NextToken()->DisplayText, "\xEF\xBC\x8D");
  EXPECT_EQ(tokens.NextToken()->DisplayText, "1");
  EXPECT_EQ(tokens.NextToken()->DisplayText, "\xC3\x97");
}

TEST(TokenizerTest, AtTheEndEveryCallGivesNoneAndMovesOnePastIt) {
  TTokenizer tokens(" a");
  ASSERT_NE(tokens.NextToken(), nullptr);
  EXPECT_EQ(tokens.Position, 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(tokens.NextToken(), nullptr);
    EXPECT_EQ(tokens.Position, 3 + i);
  }
  EXPECT_EQ(tokens.Source, " a");
}

TEST(TokenizerTest, PushedBackTokenComesAgainThenTheRest) {
  TTokenizer tokens("a+b");
  auto a = tokens.NextToken();
  auto plus = tokens.NextToken();
  TNode* const plusNode = plus.get();
  const std::int32_t at = tokens.Position;
  tokens.PushBack(std::move(plus));
  EXPECT_EQ(tokens.Position, at);
  auto again = tokens.NextToken();
  EXPECT_EQ(again.get(), plusNode);
  EXPECT_EQ(tokens.Position, at);
  EXPECT_EQ(tokens.PushedBack, nullptr);
  EXPECT_EQ(tokens.NextToken()->Text, "b");
  EXPECT_EQ(tokens.NextToken(), nullptr);
}

struct TCountedNode : TNode {
  TCountedNode(std::uint8_t kind, int& count) : TNode(kind), Count(count) {}
  ~TCountedNode() override { ++Count; }
  int& Count;
};

TEST(TokenizerTest, DestroyedTokenizerFreesItsPushedBackToken) {
  int destroyed = 0;
  {
    TTokenizer tokens("a");
    tokens.PushBack(std::make_unique<TCountedNode>(nkOperand, destroyed));
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(TokenizerTest, GathersOperandsAsTheByteByByteDefinitionDoes) {
  std::mt19937 random(20261222);
  const std::string common = "()*+-/=^_|   ab1.\t";
  for (int round = 0; round < 2000; ++round) {
    std::string source;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) {
      source +=
          random() % 4 == 0 ? static_cast<char>(random() % 256) : common[random() % common.size()];
    }
    TTokenizer tokens(source);
    quorvel_test::TByteTokenizer reference(source);
    for (;;) {
      auto t = tokens.NextToken();
      auto r = reference.NextToken();
      ASSERT_EQ(t == nullptr, r == nullptr) << source;
      ASSERT_EQ(tokens.Position, reference.Position) << source;
      if (!t) break;
      ASSERT_EQ(t->Kind, r->Kind) << source;
      ASSERT_EQ(t->Text, r->Text) << source;
      ASSERT_EQ(t->DisplayText, r->DisplayText) << source;
    }
  }
}

}  // namespace
