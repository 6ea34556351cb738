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

struct ParseCase {
  std::string source;
  std::string tree;        // "none" when there is no tree
  std::string pushedBack;  // text of the token that ended the formula, "" if none
  std::int32_t position;   // Position after Parse, where the formula ended early
};

constexpr std::int32_t kAtEnd = -1;  // the whole line was read

TEST(ParserTest, TreesOfTypedFormulas) {
  const ParseCase cases[] = {
      // Both levels group from the left; parentheses only shape the tree.
      {"a-(b-c)", "Subtract(a,Subtract(b,c))", "", kAtEnd},
      {"(a-b)-c", "Subtract(Subtract(a,b),c)", "", kAtEnd},
      {"a-b-c", "Subtract(Subtract(a,b),c)", "", kAtEnd},
      {"-(a+b)", "Negate(Add(a,b))", "", kAtEnd},
      {"a*(b/c)", "Multiply(a,Divide(b,c))", "", kAtEnd},
      {"a/b/c", "Divide(Divide(a,b),c)", "", kAtEnd},
      // "^" shares the level of "*" and "/".
      {"a*b^2", "Power(Multiply(a,b),2)", "", kAtEnd},
      {"a^2*b", "Multiply(Power(a,2),b)", "", kAtEnd},
      {"2^3^2", "Power(Power(2,3),2)", "", kAtEnd},
      {"2^(3^2)", "Power(2,Power(3,2))", "", kAtEnd},
      // "=" shares the level of "+" and "-".
      {"a+b*c", "Add(a,Multiply(b,c))", "", kAtEnd},
      {"a=b+c", "Add(Equals(a,b),c)", "", kAtEnd},
      {"a+b=c+d", "Add(Equals(Add(a,b),c),d)", "", kAtEnd},
      {"a=(b+c)", "Equals(a,Add(b,c))", "", kAtEnd},
      // A prefix sign binds tighter than any infix operator.
      {"-a^2", "Power(Negate(a),2)", "", kAtEnd},
      {"-a*b", "Multiply(Negate(a),b)", "", kAtEnd},
      {"a^-2", "Power(a,Negate(2))", "", kAtEnd},
      {"--a", "Negate(Negate(a))", "", kAtEnd},
      {"a--b", "Subtract(a,Negate(b))", "", kAtEnd},
      {"+a", "UnaryPlus(a)", "", kAtEnd},
      {"a-+b", "Subtract(a,UnaryPlus(b))", "", kAtEnd},
      {"|x+1", "Add(Root(x),1)", "", kAtEnd},
      {"|(x+1)", "Root(Add(x,1))", "", kAtEnd},
      {"|a*b", "Multiply(Root(a),b)", "", kAtEnd},
      {"2*-3", "Multiply(2,Negate(3))", "", kAtEnd},
      // Missing and surplus parentheses.
      {"(a", "a", "", kAtEnd},
      {"a)", "a", ")", 2},
      {"(a)b", "a", "b", 5},
      {"((a))", "a", "", kAtEnd},
      {"()", "CloseParen", "", kAtEnd},
      {"a*)", "Multiply(a,CloseParen)", "", kAtEnd},
      // No tree at all.
      {"", "none", "", kAtEnd},
      {"  ", "none", "", kAtEnd},
      {"(", "none", "", kAtEnd},
      {"((", "none", "", kAtEnd},
      {"( ( ", "none", "", kAtEnd},
      // Missing operands become placeholders.
      {"a+", "Add(a,Empty)", "", kAtEnd},
      {"-", "Negate(Empty)", "", kAtEnd},
      {"+", "UnaryPlus(Empty)", "", kAtEnd},
      {"|", "Root(Empty)", "", kAtEnd},
      {"a+(", "Add(a,Empty)", "", kAtEnd},
      // An operator token where an operand is expected is a leaf of its own.
      {"*a", "Multiply(Empty,Empty)", "a", 3},
      {"?*a", "Multiply(?,a)", "", kAtEnd},
      {"=a", "Equals(Empty,Empty)", "a", 3},
      {"a**b", "Multiply(a,Multiply(Empty,Empty))", "b", 5},
      {"a^=", "Power(a,Equals(Empty,Empty))", "", kAtEnd},
      // The token after a parenthesised expression closes it, whatever it is.
      {"(*a)", "Multiply(Empty,Empty)", ")", 4},
      {"(a_b)c", "a", "b", 4},
      {"(a(b)", "a", "b", 4},
      // "_" is a minus sign that takes no operand.
      {"_a", "Negate(Empty)", "a", 3},
      {"x_1", "x", "_", 2},
      {"-_", "Negate(Negate(Empty))", "", kAtEnd},
      // Operands keep their inner and trailing blanks.
      {"a + b", "Add(a ,b)", "", kAtEnd},
      {" x y = 1 ", "Equals(x y ,1 )", "", kAtEnd},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE("source \"" + c.source + "\"");
    TTokenizer tokens(c.source);
    auto root = tokens.Parse();
    EXPECT_EQ(TreeNotation(root.get()), c.tree);
    if (root) {
      EXPECT_TRUE(IsCompleteTree(root.get()));
    }
    EXPECT_EQ(tokens.PushedBack ? tokens.PushedBack->Text : "", c.pushedBack);
    if (c.position == kAtEnd) {
      EXPECT_GT(tokens.Position, static_cast<std::int32_t>(c.source.size()));
    } else {
      EXPECT_EQ(tokens.Position, c.position);
    }
  }
}

TEST(ParserTest, EveryNodeOfTheTreeIsATokenOrAPlaceholder) {
  TTokenizer tokens("a*-b");
  auto root = tokens.Parse();
  EXPECT_EQ(TreeNotation(root.get(), true),
            "Multiply(a(Empty,Empty),Negate(b(Empty,Empty),Empty))");
  EXPECT_EQ(root->Text, "*");
  EXPECT_EQ(root->DisplayText, "\xC3\x97");
  // The prefix sign keeps the text and glyph of the "-" it was made from.
  EXPECT_EQ(root->Right->Text, "-");
  EXPECT_EQ(root->Right->DisplayText, "\xEF\xBC\x8D");
}

TEST(ParserTest, TreeOutlivesItsTokenizer) {
  std::unique_ptr<TNode> root;
  {
    TTokenizer tokens("(a+b)*c)d");
    root = tokens.Parse();
  }
  EXPECT_EQ(TreeNotation(root.get()), "Multiply(Add(a,b),c)");
}

TEST(ParserTest, RulesCanBeEnteredOnTheirOwn) {
  struct Case {
    std::string source;
    int rule;  // 0 expression, 1 term, 2 primary
    std::string tree;
    std::string pushedBack;
  };
  const Case cases[] = {
      {"a+b*c)", 0, "Add(a,Multiply(b,c))", ")"},
      {"a*b+c", 1, "Multiply(a,b)", "+"},
      {"a*b", 2, "a", ""},
      {"-(a+b)*c", 2, "Negate(Add(a,b))", ""},
      {"+", 2, "UnaryPlus(none)", ""},
      {"a*", 1, "Multiply(a,none)", ""},
      {"", 0, "none", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("source \"" + c.source + "\"");
    TTokenizer tokens(c.source);
    auto tree = c.rule == 0   ? tokens.ParseExpression()
                : c.rule == 1 ? tokens.ParseTerm()
                              : tokens.ParsePrimary();
    // Not yet completed with placeholders: missing operands are none.
    EXPECT_EQ(TreeNotation(tree.get()), c.tree);
    EXPECT_EQ(tokens.PushedBack ? tokens.PushedBack->Text : "", c.pushedBack);
  }
}

TEST(ParserTest, MatchesTheRecursiveDefinitionOnRandomLines) {
  std::mt19937 random(7);
  const std::string alphabet = "()*+-/=^_|  ab";
  for (int round = 0; round < 20000; ++round) {
    std::string source;
    const int length = static_cast<int>(random() % 16);
    for (int i = 0; i < length; ++i) source += alphabet[random() % alphabet.size()];
    for (int rule = 0; rule < 3; ++rule) {
      TTokenizer tokens(source);
      TTokenizer reference(source);
      auto tree = rule == 0   ? tokens.ParseExpression()
                  : rule == 1 ? tokens.ParseTerm()
                              : tokens.ParsePrimary();
      auto expected = rule == 0   ? ReferenceExpression(reference)
                      : rule == 1 ? ReferenceTerm(reference)
                                  : ReferencePrimary(reference);
      ASSERT_EQ(TreeNotation(tree.get(), true), TreeNotation(expected.get(), true))
          << "source \"" << source << "\" rule " << rule;
      ASSERT_EQ(tokens.Position, reference.Position) << source;
      ASSERT_EQ(tokens.PushedBack == nullptr, reference.PushedBack == nullptr) << source;
      if (tokens.PushedBack) {
        ASSERT_EQ(tokens.PushedBack->Text, reference.PushedBack->Text);
      }
    }
    TTokenizer tokens(source);
    auto root = tokens.Parse();
    if (root) {
      ASSERT_TRUE(IsCompleteTree(root.get())) << source;
    }
  }
}

}  // namespace
