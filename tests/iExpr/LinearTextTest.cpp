/*
 * Checks the one-line text that NodeToText prints for a formula tree, and the parentheses that
 * ParenIfAdditive and ParenIfOperator put round it. Table tests parse a line with TTokenizer and
 * compare the printed text, while other tests build nodes by hand to reach odd kinds and missing
 * children. The last test compares the same functions with the reference versions in quorvel_test
 * on random lines. Each parse gets a new tokenizer, and the test owns the tree while raw pointers
 * to it are passed on.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "LinearText.h"
#include "ReferenceGrammar.h"
#include "Tokenizer.h"

namespace {

// A null root gives "(no tree)" and not the "?" of NodeToText(nullptr), so a line without a tree
// cannot pass for one that holds only a placeholder.
std::string LinearTextOf(const std::string& Source) {
  TTokenizer Tokens(Source);
  auto Root = Tokens.Parse();
  return Root ? NodeToText(Root.get()) : "(no tree)";
}

TEST(TLinearTextTest, KeepsOnlyTheParenthesesTheTreeNeeds) {
  struct TCase {
    std::string Source;
    std::string Text;
  };
  // Parentheses follow the tree, not the source: "(a-b)-c" groups from the left anyway and loses
  // them, while "a-(b-c)" would change its meaning. In "a**b" the right operand is a product with
  // both operands missing, hence "(?*?)".
  const TCase Cases[] = {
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
  for (const TCase& Case : Cases) {
    EXPECT_EQ(LinearTextOf(Case.Source), Case.Text) << "source \"" << Case.Source << "\"";
  }
}

TEST(TLinearTextTest, NoTreeForLinesWithoutAFormula) {
  for (const char* Source : {"", "  ", "(", "(( ("}) {
    TTokenizer Tokens(Source);
    EXPECT_EQ(Tokens.Parse(), nullptr) << Source;
  }
}

std::unique_ptr<TNode> MakeNode(std::uint8_t Kind, const std::string& Text) {
  auto Node = std::make_unique<TNode>(Kind);
  Node->SetText(Text);
  return Node;
}

TEST(TLinearTextTest, MissingNodesAndKindsWithoutTextPrintAsMarks) {
  EXPECT_EQ(NodeToText(nullptr), "?");
  // Widening to unsigned gives the braced list one type and makes a failure print a number instead
  // of a character.
  for (unsigned Kind :
       {unsigned{nkOpenParen}, unsigned{nkCloseParen}, unsigned{nkEmpty}, 13u, 200u, 255u}) {
    auto Node = MakeNode(static_cast<std::uint8_t>(Kind), "x");
    EXPECT_EQ(NodeToText(Node.get()), "?") << Kind;
  }
  // An incomplete tree: the missing operands print as "?".
  auto Minus = MakeNode(nkSubtract, "-");
  EXPECT_EQ(NodeToText(Minus.get()), "?-?");
  // Only the kind changes, the text "-" stays: a prefix node prints one operand, so one "?" goes
  // away.
  Minus->Kind = nkNegate;
  EXPECT_EQ(NodeToText(Minus.get()), "-?");
  // Children of a leaf are never printed.
  auto A = MakeNode(nkOperand, "a");
  A->Left = MakeNode(nkOperand, "b");
  EXPECT_EQ(NodeToText(A.get()), "a");
}

TEST(TLinearTextTest, PrintsTextNeverDisplayText) {
  auto Times = MakeNode(nkMultiply, "*");
  Times->Left = MakeNode(nkOperand, "a");
  Times->Right = MakeNode(nkOperand, "b");
  // An ASSERT, because the check below proves nothing unless the display text (the UTF-8 bytes of
  // the multiplication sign) differs from "*".
  ASSERT_EQ(Times->DisplayText, "\xC3\x97");
  EXPECT_EQ(NodeToText(Times.get()), "a*b");
}

TEST(TLinearTextTest, ParenthesesByTheKindOfTheNode) {
  struct TCase {
    std::uint8_t Kind;
    bool Additive;
    bool AnyOperator;
  };
  const TCase Cases[] = {
      {nkAdd, true, true},       {nkSubtract, true, true},    {nkMultiply, false, true},
      {nkDivide, false, true},   {nkPower, false, true},      {nkEquals, false, false},
      {nkNegate, false, false},  {nkUnaryPlus, false, false}, {nkRoot, false, false},
      {nkOperand, false, false}, {nkEmpty, false, false},     {nkCloseParen, false, false},
  };
  for (const TCase& Case : Cases) {
    // Every kind gets the same text, so the choice of parentheses can come only from the kind.
    // Bare is taken from NodeToText, which keeps the check independent of how the node itself
    // prints.
    auto Node = MakeNode(Case.Kind, "#");
    const std::string Bare = NodeToText(Node.get());
    EXPECT_EQ(ParenIfAdditive(Node.get()), Case.Additive ? "(" + Bare + ")" : Bare)
        << int{Case.Kind};
    EXPECT_EQ(ParenIfOperator(Node.get()), Case.AnyOperator ? "(" + Bare + ")" : Bare)
        << int{Case.Kind};
  }
  EXPECT_EQ(ParenIfAdditive(nullptr), "?");
  EXPECT_EQ(ParenIfOperator(nullptr), "?");
}

}  // namespace

namespace {

TEST(TLinearTextTest, MatchesTheRecursiveDefinitionOnRandomLines) {
  // The fixed seed and plain remainders give the same lines on every run, of 0 to 19 characters.
  // An empty or blank line yields a null root, which both sides must accept.
  std::mt19937 Random(99);
  const std::string Alphabet = "()*+-/=^_|  ab?";
  for (int Round = 0; Round < 5000; ++Round) {
    std::string Source;
    const int Length = static_cast<int>(Random() % 20);
    for (int I = 0; I < Length; ++I) Source += Alphabet[Random() % Alphabet.size()];
    // A whole tree, and one not completed with placeholders.
    TTokenizer Tokens(Source);
    auto Root = Tokens.Parse();
    ASSERT_EQ(NodeToText(Root.get()), quorvel_test::ReferenceText(Root.get())) << Source;
    TTokenizer Again(Source);
    auto Term = Again.ParseTerm();
    ASSERT_EQ(NodeToText(Term.get()), quorvel_test::ReferenceText(Term.get())) << Source;
    ASSERT_EQ(ParenIfAdditive(Term.get()), quorvel_test::ReferenceParenIfAdditive(Term.get()));
    ASSERT_EQ(ParenIfOperator(Term.get()), quorvel_test::ReferenceParenIfOperator(Term.get()));
  }
}

}  // namespace
