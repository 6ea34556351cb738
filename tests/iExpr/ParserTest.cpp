#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "ReferenceGrammar.h"
#include "Tokenizer.h"
#include "TreeNotation.h"

namespace {

using quorvel_test::IsCompleteTree;
using quorvel_test::ReferenceExpression;
using quorvel_test::ReferencePrimary;
using quorvel_test::ReferenceTerm;
using quorvel_test::TreeNotation;

struct TParseCase {
  std::string Source;
  std::string Tree;        // "none" when there is no tree
  std::string PushedBack;  // text of the token that ended the formula, "" if none
  std::int32_t Position;   // Position after Parse, where the formula ended early
};

constexpr std::int32_t AtEnd = -1;  // the whole line was read

TEST(TParserTest, TreesOfTypedFormulas) {
  const TParseCase Cases[] = {
      // Both levels group from the left; parentheses only shape the tree.
      {"a-(b-c)", "Subtract(a,Subtract(b,c))", "", AtEnd},
      {"(a-b)-c", "Subtract(Subtract(a,b),c)", "", AtEnd},
      {"a-b-c", "Subtract(Subtract(a,b),c)", "", AtEnd},
      {"-(a+b)", "Negate(Add(a,b))", "", AtEnd},
      {"a*(b/c)", "Multiply(a,Divide(b,c))", "", AtEnd},
      {"a/b/c", "Divide(Divide(a,b),c)", "", AtEnd},
      // "^" shares the level of "*" and "/".
      {"a*b^2", "Power(Multiply(a,b),2)", "", AtEnd},
      {"a^2*b", "Multiply(Power(a,2),b)", "", AtEnd},
      {"2^3^2", "Power(Power(2,3),2)", "", AtEnd},
      {"2^(3^2)", "Power(2,Power(3,2))", "", AtEnd},
      // "=" shares the level of "+" and "-".
      {"a+b*c", "Add(a,Multiply(b,c))", "", AtEnd},
      {"a=b+c", "Add(Equals(a,b),c)", "", AtEnd},
      {"a+b=c+d", "Add(Equals(Add(a,b),c),d)", "", AtEnd},
      {"a=(b+c)", "Equals(a,Add(b,c))", "", AtEnd},
      // A prefix sign binds tighter than any infix operator.
      {"-a^2", "Power(Negate(a),2)", "", AtEnd},
      {"-a*b", "Multiply(Negate(a),b)", "", AtEnd},
      {"a^-2", "Power(a,Negate(2))", "", AtEnd},
      {"--a", "Negate(Negate(a))", "", AtEnd},
      {"a--b", "Subtract(a,Negate(b))", "", AtEnd},
      {"+a", "UnaryPlus(a)", "", AtEnd},
      {"a-+b", "Subtract(a,UnaryPlus(b))", "", AtEnd},
      {"|x+1", "Add(Root(x),1)", "", AtEnd},
      {"|(x+1)", "Root(Add(x,1))", "", AtEnd},
      {"|a*b", "Multiply(Root(a),b)", "", AtEnd},
      {"2*-3", "Multiply(2,Negate(3))", "", AtEnd},
      // Missing and surplus parentheses.
      {"(a", "a", "", AtEnd},
      {"a)", "a", ")", 2},
      {"(a)b", "a", "b", 5},
      {"((a))", "a", "", AtEnd},
      {"()", "CloseParen", "", AtEnd},
      {"a*)", "Multiply(a,CloseParen)", "", AtEnd},
      // No tree at all.
      {"", "none", "", AtEnd},
      {"  ", "none", "", AtEnd},
      {"(", "none", "", AtEnd},
      {"((", "none", "", AtEnd},
      {"( ( ", "none", "", AtEnd},
      // Missing operands become placeholders.
      {"a+", "Add(a,Empty)", "", AtEnd},
      {"-", "Negate(Empty)", "", AtEnd},
      {"+", "UnaryPlus(Empty)", "", AtEnd},
      {"|", "Root(Empty)", "", AtEnd},
      {"a+(", "Add(a,Empty)", "", AtEnd},
      // An operator token where an operand is expected is a leaf of its own.
      {"*a", "Multiply(Empty,Empty)", "a", 3},
      {"?*a", "Multiply(?,a)", "", AtEnd},
      {"=a", "Equals(Empty,Empty)", "a", 3},
      {"a**b", "Multiply(a,Multiply(Empty,Empty))", "b", 5},
      {"a^=", "Power(a,Equals(Empty,Empty))", "", AtEnd},
      // The token after a parenthesised expression closes it, whatever it is.
      {"(*a)", "Multiply(Empty,Empty)", ")", 4},
      {"(a_b)c", "a", "b", 4},
      {"(a(b)", "a", "b", 4},
      // "_" is a minus sign that takes no operand.
      {"_a", "Negate(Empty)", "a", 3},
      {"x_1", "x", "_", 2},
      {"-_", "Negate(Negate(Empty))", "", AtEnd},
      // Operands keep their inner and trailing blanks.
      {"a + b", "Add(a ,b)", "", AtEnd},
      {" x y = 1 ", "Equals(x y ,1 )", "", AtEnd},
  };
  for (const TParseCase& Case : Cases) {
    SCOPED_TRACE("source \"" + Case.Source + "\"");
    TTokenizer Tokens(Case.Source);
    auto Root = Tokens.Parse();
    EXPECT_EQ(TreeNotation(Root.get()), Case.Tree);
    if (Root) {
      EXPECT_TRUE(IsCompleteTree(Root.get()));
    }
    EXPECT_EQ(Tokens.PushedBack ? Tokens.PushedBack->Text : "", Case.PushedBack);
    if (Case.Position == AtEnd) {
      EXPECT_GT(Tokens.Position, static_cast<std::int32_t>(Case.Source.size()));
    } else {
      EXPECT_EQ(Tokens.Position, Case.Position);
    }
  }
}

TEST(TParserTest, EveryNodeOfTheTreeIsATokenOrAPlaceholder) {
  TTokenizer Tokens("a*-b");
  auto Root = Tokens.Parse();
  EXPECT_EQ(TreeNotation(Root.get(), true),
            "Multiply(a(Empty,Empty),Negate(b(Empty,Empty),Empty))");
  EXPECT_EQ(Root->Text, "*");
  EXPECT_EQ(Root->DisplayText, "\xC3\x97");
  // The prefix sign keeps the text and glyph of the "-" it was made from.
  EXPECT_EQ(Root->Right->Text, "-");
  EXPECT_EQ(Root->Right->DisplayText, "\xEF\xBC\x8D");
}

TEST(TParserTest, TreeOutlivesItsTokenizer) {
  std::unique_ptr<TNode> Root;
  {
    TTokenizer Tokens("(a+b)*c)d");
    Root = Tokens.Parse();
  }
  EXPECT_EQ(TreeNotation(Root.get()), "Multiply(Add(a,b),c)");
}

TEST(TParserTest, RulesCanBeEnteredOnTheirOwn) {
  struct TCase {
    std::string Source;
    int Rule;  // 0 expression, 1 term, 2 primary
    std::string Tree;
    std::string PushedBack;
  };
  const TCase Cases[] = {
      {"a+b*c)", 0, "Add(a,Multiply(b,c))", ")"},
      {"a*b+c", 1, "Multiply(a,b)", "+"},
      {"a*b", 2, "a", ""},
      {"-(a+b)*c", 2, "Negate(Add(a,b))", ""},
      {"+", 2, "UnaryPlus(none)", ""},
      {"a*", 1, "Multiply(a,none)", ""},
      {"", 0, "none", ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE("source \"" + Case.Source + "\"");
    TTokenizer Tokens(Case.Source);
    auto Tree = Case.Rule == 0   ? Tokens.ParseExpression()
                : Case.Rule == 1 ? Tokens.ParseTerm()
                                 : Tokens.ParsePrimary();
    // Not yet completed with placeholders: missing operands are none.
    EXPECT_EQ(TreeNotation(Tree.get()), Case.Tree);
    EXPECT_EQ(Tokens.PushedBack ? Tokens.PushedBack->Text : "", Case.PushedBack);
  }
}

TEST(TParserTest, MatchesTheRecursiveDefinitionOnRandomLines) {
  std::mt19937 Random(7);
  const std::string Alphabet = "()*+-/=^_|  ab";
  for (int Round = 0; Round < 20000; ++Round) {
    std::string Source;
    const int Length = static_cast<int>(Random() % 16);
    for (int I = 0; I < Length; ++I) Source += Alphabet[Random() % Alphabet.size()];
    for (int Rule = 0; Rule < 3; ++Rule) {
      TTokenizer Tokens(Source);
      TTokenizer Reference(Source);
      auto Tree = Rule == 0   ? Tokens.ParseExpression()
                  : Rule == 1 ? Tokens.ParseTerm()
                              : Tokens.ParsePrimary();
      auto Expected = Rule == 0   ? ReferenceExpression(Reference)
                      : Rule == 1 ? ReferenceTerm(Reference)
                                  : ReferencePrimary(Reference);
      ASSERT_EQ(TreeNotation(Tree.get(), true), TreeNotation(Expected.get(), true))
          << "source \"" << Source << "\" rule " << Rule;
      ASSERT_EQ(Tokens.Position, Reference.Position) << Source;
      ASSERT_EQ(Tokens.PushedBack == nullptr, Reference.PushedBack == nullptr) << Source;
      if (Tokens.PushedBack) {
        ASSERT_EQ(Tokens.PushedBack->Text, Reference.PushedBack->Text);
      }
    }
    TTokenizer Tokens(Source);
    auto Root = Tokens.Parse();
    if (Root) {
      ASSERT_TRUE(IsCompleteTree(Root.get())) << Source;
    }
  }
}

}  // namespace
