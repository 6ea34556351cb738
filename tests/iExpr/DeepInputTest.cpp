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

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct TOutcome {
  bool hasTree = false;
  bool complete = false;
  std::string notation;
  std::string text;
};

// Parses, prints, describes and frees the tree of `source`, all on a small stack.
TOutcome ParseOnSmallStack(const std::string& source) {
  TOutcome outcome;
  RunOnSmallStack([&] {
    TTokenizer tokens(source);
    std::unique_ptr<TNode> root = tokens.Parse();
    if (!root) return;
    outcome.hasTree = true;
    outcome.complete = IsCompleteTree(root.get());
    outcome.notation = TreeNotation(root.get());
    outcome.text = NodeToText(root.get());
  });
  return outcome;
}

constexpr std::size_t kBytes = 1000000;

struct DeepCase {
  std::string source;
  std::string notation;
  std::string text;
};

// One shape of line, built only by the test that uses it.
struct DeepShape {
  const char* name;
  DeepCase (*make)();
};

constexpr std::size_t kHalf = kBytes / 2;

const DeepShape kShapes[] = {
    {"ParenthesesAroundAnOperand",
     [] {
       return DeepCase{Repeat("(", kHalf) + "a" + Repeat(")", kHalf), "a", "a"};
     }},
    {"MinusSigns",
     [] {
       return DeepCase{Repeat("-", kBytes - 1) + "a",
                       Repeat("Negate(", kBytes - 1) + "a" + Repeat(")", kBytes - 1),
                       Repeat("-", kBytes - 1) + "a"};
     }},
    {"Roots",
     [] {
       return DeepCase{Repeat("|", kBytes - 1) + "x",
                       Repeat("Root(", kBytes - 1) + "x" + Repeat(")", kBytes - 1),
                       Repeat("|", kBytes - 1) + "x"};
     }},
    {"Powers",
     [] {
       return DeepCase{"a" + Repeat("^a", kHalf),
                       Repeat("Power(", kHalf) + "a" + Repeat(",a)", kHalf),
                       "a" + Repeat("^a", kHalf)};
     }},
    {"SumOf100000Terms",
     [] {
       return DeepCase{"a" + Repeat("+a", 99999),
                       Repeat("Add(", 99999) + "a" + Repeat(",a)", 99999),
                       "a" + Repeat("+a", 99999)};
     }},
    {"MinusAndParenthesis",
     [] {
       return DeepCase{Repeat("-(", kHalf), Repeat("Negate(", kHalf) + "Empty" + Repeat(")", kHalf),
                       Repeat("-", kHalf) + "?"};
     }},
    {"RootAndParenthesis",
     [] {
       return DeepCase{Repeat("|(", kHalf), Repeat("Root(", kHalf) + "Empty" + Repeat(")", kHalf),
                       Repeat("|", kHalf) + "?"};
     }},
    {"NestedProducts",
     [] {
       const std::size_t n = kBytes / 3;
       return DeepCase{Repeat("a*(", n) + "b", Repeat("Multiply(a,", n) + "b" + Repeat(")", n),
                       Repeat("a*(", n - 1) + "a*b" + Repeat(")", n - 1)};
     }},
    {"RightNestedDifferences",
     [] {
       const std::size_t n = kBytes / 3;
       return DeepCase{Repeat("a-(", n) + "b", Repeat("Subtract(a,", n) + "b" + Repeat(")", n),
                       Repeat("a-(", n - 1) + "a-b" + Repeat(")", n - 1)};
     }},
    {"LeftNestedDifferences",
     [] {
       const std::size_t n = kBytes / 4;
       return DeepCase{Repeat("(", n) + "a" + Repeat("-b)", n),
                       Repeat("Subtract(", n) + "a" + Repeat(",b)", n), "a" + Repeat("-b", n)};
     }},
    {"AllPrefixSignsAndParentheses",
     [] {
       const std::size_t n = kBytes / 6;
       return DeepCase{Repeat("-(+(|(", n) + "z",
                       Repeat("Negate(UnaryPlus(Root(", n) + "z" + Repeat(")))", n),
                       Repeat("-+|", n) + "z"};
     }},
};

void PrintTo(const DeepShape& shape, std::ostream* os) { *os << shape.name; }

class DeepInputTest : public testing::TestWithParam<DeepShape> {};

TEST_P(DeepInputTest, MillionByteLineParsesPrintsAndIsFreedOnASmallStack) {
  const DeepCase c = GetParam().make();
  const TOutcome outcome = ParseOnSmallStack(c.source);
  ASSERT_TRUE(outcome.hasTree);
  EXPECT_TRUE(outcome.complete);
  EXPECT_TRUE(outcome.notation == c.notation);  // no million-byte diff on failure
  EXPECT_TRUE(outcome.text == c.text);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepInputTest, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<DeepShape>& info) {
                           return std::string(info.param.name);
                         });

TEST(DeepLineTest, MillionOpenParenthesesGiveNoTree) {
  EXPECT_FALSE(ParseOnSmallStack(Repeat("(", kBytes)).hasTree);
}

TEST(DeepLineTest, DeepTreeWithAPendingTokenIsFreedWithItsTokenizer) {
  // The formula ends at the "b" after a million-deep left operand.
  RunOnSmallStack([] {
    TTokenizer tokens(Repeat("(", kBytes / 2) + "a" + Repeat(")", kBytes / 2) + "b");
    auto root = tokens.Parse();
    EXPECT_EQ(TreeNotation(root.get()), "a");
    ASSERT_NE(tokens.PushedBack, nullptr);
    EXPECT_EQ(tokens.PushedBack->Text, "b");
  });
}

}  // namespace
