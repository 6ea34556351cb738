#include <gtest/gtest.h>

#include <random>
#include <string>

#include "LinearText.h"
#include "ReferenceGrammar.h"
#include "Tokenizer.h"

namespace {

std::string LinearTextOf(const std::string& source) {
  TTokenizer tokens(source);
  auto root = tokens.Parse();
  return root ? NodeToText(root.get()) : "(no tree)";
}

TEST(LinearTextTest, KeepsOnlyTheParenthesesTheTreeNeeds) {
  struct Case {
    std::string source;
    std::string text;
  };
  const Case cases[] = {
      {"a-(b-c)", "a-(b-c)"},
      {"(a-b)-c", "a-b-c"},
      // A right operand that is a sum keeps its parentheses, also under "+".
      {"a+(b+c)", "a+(b+c)"},
      {"(a+b)+c", "a+b+c"},
      {"a-(b+c)", "a-(b+c)"},
      {"-(a+b)", "-(a+b)"},
      {"+(a+b)", "+(a+b)"},
      {"+a", "+a"},
      {"a-+b", "a-+b"},
      {"a*(b/c)", "a*(b/c)"},
      {"(a*b)/c", "a*b/c"},
      {"1/(2+3)", "1/(2+3)"},
      {"(a+b)*c", "(a+b)*c"},
      {"a*(b+c)", "a*(b+c)"},
      {"(a+b)^2", "(a+b)^2"},
      {"2^3^2", "2^3^2"},
      {"2^(3^2)", "2^(3^2)"},
      {"a*b^2", "a*b^2"},
      {"|x+1", "|x+1"},
      {"|(x+1)", "|(x+1)"},
      {"|(x*y)", "|(x*y)"},
      {"-(a^2)", "-(a^2)"},
      {"a*(-b)", "a*-b"},
      {"--a", "--a"},
      {"a-(b*c)", "a-b*c"},
      // An equation and a prefix node never get parentheses.
      {"a=(b+c)", "a=(b+c)"},
      {"(a=b)*c", "a=b*c"},
      {"-(a=b)", "-a=b"},
      {"a+(b=c)", "a+b=c"},
      {"(a", "a"},
      {"a)", "a"},
      {"((a))", "a"},
      // Placeholders and a ")" where an operand was expected print as "?".
      {"a+", "a+?"},
      {"-", "-?"},
      {"+", "+?"},
      {"|", "|?"},
      {"()", "?"},
      {"a*)", "a*?"},
      {"*a", "?*?"},
      {"?*a", "?*a"},
      {"a**b", "a*(?*?)"},
      {"_a", "_?"},
      {"x_1", "x"},
      // No blank is added or removed.
      {"a + b", "a +b"},
      {"a\t*\xEF\xBC\x8D", "a\t*\xEF\xBC\x8D"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinearTextOf(c.source), c.text) << "source \"" << c.source << "\"";
  }
}

TEST(LinearTextTest, NoTreeForLinesWithoutAFormula) {
  for (const char* source : {"", "  ", "(", "(( ("}) {
    TTokenizer tokens(source);
    EXPECT_EQ(tokens.Parse(), nullptr) << source;
  }
}

std::unique_ptr<TNode> Node(std::uint8_t kind, const std::string& text) {
  auto node = std::make_unique<TNode>(kind);
  node->SetText(text);
  return node;
}

TEST(LinearTextTest, MissingNodesAndKindsWithoutTextPrintAsMarks) {
  EXPECT_EQ(NodeToText(nullptr), "?");
  for (unsigned kind :
       {unsigned{nkOpenParen}, unsigned{nkCloseParen}, unsigned{nkEmpty}, 13u, 200u, 255u}) {
    auto node = Node(static_cast<std::uint8_t>(kind), "x");
    EXPECT_EQ(NodeToText(node.get()), "?") << kind;
  }
  // An incomplete tree: the missing operands print as "?".
  auto minus = Node(nkSubtract, "-");
  EXPECT_EQ(NodeToText(minus.get()), "?-?");
  minus->Kind = nkNegate;
  EXPECT_EQ(NodeToText(minus.get()), "-?");
  // Children of a leaf are never printed.
  auto a = Node(nkOperand, "a");
  a->Left = Node(nkOperand, "b");
  EXPECT_EQ(NodeToText(a.get()), "a");
}

TEST(LinearTextTest, PrintsTextNeverDisplayText) {
  auto times = Node(nkMultiply, "*");
  times->Left = Node(nkOperand, "a");
  times->Right = Node(nkOperand, "b");
  ASSERT_EQ(times->DisplayText, "\xC3\x97");
  EXPECT_EQ(NodeToText(times.get()), "a*b");
}

TEST(LinearTextTest, ParenthesesByTheKindOfTheNode) {
  struct Case {
    std::uint8_t kind;
    bool additive;
    bool anyOperator;
  };
  const Case cases[] = {
      {nkAdd, true, true},       {nkSubtract, true, true},    {nkMultiply, false, true},
      {nkDivide, false, true},   {nkPower, false, true},      {nkEquals, false, false},
      {nkNegate, false, false},  {nkUnaryPlus, false, false}, {nkRoot, false, false},
      {nkOperand, false, false}, {nkEmpty, false, false},     {nkCloseParen, false, false},
  };
  for (const Case& c : cases) {
    auto node = Node(c.kind, "#");
    const std::string bare = NodeToText(node.get());
    EXPECT_EQ(ParenIfAdditive(node.get()), c.additive ? "(" + bare + ")" : bare) << int{c.kind};
    EXPECT_EQ(ParenIfOperator(node.get()), c.anyOperator ? "(" + bare + ")" : bare) << int{c.kind};
  }
  EXPECT_EQ(ParenIfAdditive(nullptr), "?");
  EXPECT_EQ(ParenIfOperator(nullptr), "?");
}

}  // namespace

namespace {

TEST(LinearTextTest, MatchesTheRecursiveDefinitionOnRandomLines) {
  std::mt19937 random(99);
  const std::string alphabet = "()*+-/=^_|  ab?";
  for (int round = 0; round < 5000; ++round) {
    std::string source;
    const int length = static_cast<int>(random() % 20);
    for (int i = 0; i < length; ++i) source += alphabet[random() % alphabet.size()];
    // A whole tree, and one not completed with placeholders.
    TTokenizer tokens(source);
    auto root = tokens.Parse();
    ASSERT_EQ(NodeToText(root.get()), quorvel_test::ReferenceText(root.get())) << source;
    TTokenizer again(source);
    auto term = again.ParseTerm();
    ASSERT_EQ(NodeToText(term.get()), quorvel_test::ReferenceText(term.get())) << source;
    ASSERT_EQ(ParenIfAdditive(term.get()), quorvel_test::ReferenceParenIfAdditive(term.get()));
    ASSERT_EQ(ParenIfOperator(term.get()), quorvel_test::ReferenceParenIfOperator(term.get()));
  }
}

}  // namespace
