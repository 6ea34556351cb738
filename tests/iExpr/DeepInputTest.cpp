/*
 * Runs lines of about a million bytes, nested as deeply as they allow, through the tokenizer,
 * parser and printers on a small stack, so a step that recursed once per nesting level would run
 * out of stack. Each shape in the table builds its source line together with the notation and text
 * expected for it. The parameterized test hands the source to ParseOnSmallStack, which copies the
 * results into plain strings and frees the tree before it returns. Two separate tests cover a line
 * that yields no tree and a token left over after a deep formula.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "LinearText.h"
#include "SmallStack.h"
#include "Tokenizer.h"
#include "TreeNotation.h"

namespace {

using quorvel_test::IsCompleteTree;
using quorvel_test::TreeNotation;

// Reserving the full size first avoids regrowing the string up to a million times. Zero times
// gives an empty string.
std::string Repeat(const std::string& Piece, std::size_t Times) {
  std::string Out;
  Out.reserve(Piece.size() * Times);
  for (std::size_t I = 0; I < Times; ++I) Out += Piece;
  return Out;
}

// Holds no node, so it can outlive the tree. When HasTree is false the other members keep their
// defaults.
struct TOutcome {
  bool HasTree = false;
  bool Complete = false;
  std::string Notation;
  std::string Text;
};

// Parses, prints, describes and frees the tree of `Source`, all on a small stack.
TOutcome ParseOnSmallStack(const std::string& Source) {
  TOutcome Outcome;
  // Root is declared after Tokens and so destroyed before it; both destructors run inside this
  // lambda, which puts freeing the deep tree under the stack limit too.
  RunOnSmallStack([&] {
    TTokenizer Tokens(Source);
    std::unique_ptr<TNode> Root = Tokens.Parse();
    if (!Root) return;
    Outcome.HasTree = true;
    Outcome.Complete = IsCompleteTree(Root.get());
    Outcome.Notation = TreeNotation(Root.get());
    Outcome.Text = NodeToText(Root.get());
  });
  return Outcome;
}

constexpr std::size_t LineBytes = 1000000;

struct TDeepCase {
  std::string Source;
  std::string Notation;
  std::string Text;
};

// One shape of line, built only by the test that uses it.
struct TDeepShape {
  const char* Name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  TDeepCase (*Make)();
};

constexpr std::size_t HalfLine = LineBytes / 2;

const TDeepShape DeepShapes[] = {
    {"ParenthesesAroundAnOperand",
     [] {
       // 500000 + 1 + 500000 bytes; the parentheses leave no trace in the tree, which is the
       // single operand.
       return TDeepCase{Repeat("(", HalfLine) + "a" + Repeat(")", HalfLine), "a", "a"};
     }},
    {"MinusSigns",
     [] {
       return TDeepCase{Repeat("-", LineBytes - 1) + "a",
                        Repeat("Negate(", LineBytes - 1) + "a" + Repeat(")", LineBytes - 1),
                        Repeat("-", LineBytes - 1) + "a"};
     }},
    {"Roots",
     [] {
       return TDeepCase{Repeat("|", LineBytes - 1) + "x",
                        Repeat("Root(", LineBytes - 1) + "x" + Repeat(")", LineBytes - 1),
                        Repeat("|", LineBytes - 1) + "x"};
     }},
    {"Powers",
     [] {
       // Powers group to the left: a^a^a gives Power(Power(a,a),a) and prints without parentheses.
       return TDeepCase{"a" + Repeat("^a", HalfLine),
                        Repeat("Power(", HalfLine) + "a" + Repeat(",a)", HalfLine),
                        "a" + Repeat("^a", HalfLine)};
     }},
    {"SumOf100000Terms",
     [] {
       return TDeepCase{"a" + Repeat("+a", 99999),
                        Repeat("Add(", 99999) + "a" + Repeat(",a)", 99999),
                        "a" + Repeat("+a", 99999)};
     }},
    {"MinusAndParenthesis",
     [] {
       // The parentheses are never closed and the innermost one holds nothing, so the last operand
       // is Empty, printed as "?".
       return TDeepCase{Repeat("-(", HalfLine),
                        Repeat("Negate(", HalfLine) + "Empty" + Repeat(")", HalfLine),
                        Repeat("-", HalfLine) + "?"};
     }},
    {"RootAndParenthesis",
     [] {
       return TDeepCase{Repeat("|(", HalfLine),
                        Repeat("Root(", HalfLine) + "Empty" + Repeat(")", HalfLine),
                        Repeat("|", HalfLine) + "?"};
     }},
    {"NestedProducts",
     [] {
       // 333333 levels of three bytes. The text has one pair of parentheses fewer than the tree
       // has products: two levels print as a*(a*b).
       const std::size_t Count = LineBytes / 3;
       return TDeepCase{Repeat("a*(", Count) + "b",
                        Repeat("Multiply(a,", Count) + "b" + Repeat(")", Count),
                        Repeat("a*(", Count - 1) + "a*b" + Repeat(")", Count - 1)};
     }},
    {"RightNestedDifferences",
     [] {
       const std::size_t Count = LineBytes / 3;
       return TDeepCase{Repeat("a-(", Count) + "b",
                        Repeat("Subtract(a,", Count) + "b" + Repeat(")", Count),
                        Repeat("a-(", Count - 1) + "a-b" + Repeat(")", Count - 1)};
     }},
    {"LeftNestedDifferences",
     [] {
       // Left nesting needs no parentheses in the text: ((a-b)-b) prints as a-b-b.
       const std::size_t Count = LineBytes / 4;
       return TDeepCase{Repeat("(", Count) + "a" + Repeat("-b)", Count),
                        Repeat("Subtract(", Count) + "a" + Repeat(",b)", Count),
                        "a" + Repeat("-b", Count)};
     }},
    {"AllPrefixSignsAndParentheses",
     [] {
       const std::size_t Count = LineBytes / 6;
       return TDeepCase{Repeat("-(+(|(", Count) + "z",
                        Repeat("Negate(UnaryPlus(Root(", Count) + "z" + Repeat(")))", Count),
                        Repeat("-+|", Count) + "z"};
     }},
};

// GoogleTest finds this by its signature and shows the name instead of the raw bytes of the
// struct.
void PrintTo(const TDeepShape& Shape, std::ostream* Out) { *Out << Shape.Name; }

class TDeepInputTest : public testing::TestWithParam<TDeepShape> {};

TEST_P(TDeepInputTest, MillionByteLineParsesPrintsAndIsFreedOnASmallStack) {
  const TDeepCase Case = GetParam().Make();
  const TOutcome Outcome = ParseOnSmallStack(Case.Source);
  ASSERT_TRUE(Outcome.HasTree);
  EXPECT_TRUE(Outcome.Complete);
  EXPECT_TRUE(Outcome.Notation == Case.Notation);  // no million-byte diff on failure
  EXPECT_TRUE(Outcome.Text == Case.Text);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TDeepInputTest, testing::ValuesIn(DeepShapes),
                         [](const testing::TestParamInfo<TDeepShape>& Info) {
                           return std::string(Info.param.Name);
                         });

// Unlike "-(", there is no sign here to make a node from.
TEST(TDeepLineTest, MillionOpenParenthesesGiveNoTree) {
  EXPECT_FALSE(ParseOnSmallStack(Repeat("(", LineBytes)).HasTree);
}

TEST(TDeepLineTest, DeepTreeWithAPendingTokenIsFreedWithItsTokenizer) {
  // The formula ends at the "b" after a million-deep left operand.
  RunOnSmallStack([] {
    TTokenizer Tokens(Repeat("(", LineBytes / 2) + "a" + Repeat(")", LineBytes / 2) + "b");
    auto Root = Tokens.Parse();
    EXPECT_EQ(TreeNotation(Root.get()), "a");
    // Stops the lambda before the next line would dereference a null pointer.
    ASSERT_NE(Tokens.PushedBack, nullptr);
    EXPECT_EQ(Tokens.PushedBack->Text, "b");
  });
}

}  // namespace
