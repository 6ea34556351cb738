#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "LinearText.h"
#include "Tokenizer.h"
#include "TreeNotation.h"

namespace {

using quorvel_test::TreeNotation;

std::unique_ptr<TNode> Node(std::uint8_t kind, const std::string& text) {
  auto node = std::make_unique<TNode>(kind);
  node->SetText(text);
  return node;
}

// Random trees as Parse makes them from a well-formed line: operands that a
// tokenizer reads back whole (no token byte, no leading blank), operators
// with their own characters, prefix minus typed as "-", an equation only at
// the root. Deterministic for a given seed.
class TTreeMaker {
 public:
  explicit TTreeMaker(std::uint32_t seed) : Random(seed) {}

  std::unique_ptr<TNode> Make(int depth, bool mayBeEquation) {
    const unsigned pick = Random() % 12;
    if (depth == 0 || pick < 3) return Node(nkOperand, Operands[Random() % std::size(Operands)]);
    if (pick < 6) {
      static const std::uint8_t kinds[] = {nkNegate, nkUnaryPlus, nkRoot};
      static const char* const texts[] = {"-", "+", "|"};
      const unsigned k = Random() % 3;
      auto node = Node(kinds[k], texts[k]);
      node->Left = Make(depth - 1, false);
      return node;
    }
    static const std::uint8_t kinds[] = {nkAdd,    nkSubtract, nkMultiply,
                                         nkDivide, nkPower,    nkEquals};
    static const char* const texts[] = {"+", "-", "*", "/", "^", "="};
    const unsigned k = Random() % (mayBeEquation ? 6 : 5);
    auto node = Node(kinds[k], texts[k]);
    node->Left = Make(depth - 1, false);
    node->Right = Make(depth - 1, false);
    return node;
  }

 private:
  static constexpr const char* Operands[] = {
      "a", "b1", "3.14", "x y", "a ", "?", "\t", "\xC3\xA9", "\xEF\xBC\x8D", "\x01", "\x80\xff",
  };
  std::mt19937 Random;
};

TEST(RoundTripTest, PrintedTreeReadsBackAsTheSameTree) {
  TTreeMaker maker(1234);
  for (int round = 0; round < 3000; ++round) {
    auto tree = maker.Make(1 + round % 7, true);
    FillEmptyChildren(tree.get());
    const std::string text = NodeToText(tree.get());
    TTokenizer tokens(text);
    auto back = tokens.Parse();
    ASSERT_EQ(TreeNotation(back.get(), true), TreeNotation(tree.get(), true)) << "text " << text;
    ASSERT_EQ(tokens.PushedBack, nullptr) << text;
  }
}

TEST(RoundTripTest, WhereTheTextDoesNotReadBackAsTheSameTree) {
  struct Case {
    std::string source;
    std::string text;
    std::string readBack;  // the tree of the printed text
  };
  const Case cases[] = {
      // An equation below another node loses its grouping.
      {"a+(b=c)", "a+b=c", "Equals(Add(a,b),c)"},
      {"(a=b)*c", "a=b*c", "Equals(a,Multiply(b,c))"},
      {"-(a=b)", "-a=b", "Equals(Negate(a),b)"},
      // A placeholder prints as "?", which reads back as an operand.
      {"a+", "a+?", "Add(a,?)"},
      {"a*)", "a*?", "Multiply(a,?)"},
      {"-", "-?", "Negate(?)"},
  };
  for (const Case& c : cases) {
    TTokenizer tokens(c.source);
    auto tree = tokens.Parse();
    const std::string text = NodeToText(tree.get());
    EXPECT_EQ(text, c.text) << c.source;
    TTokenizer again(text);
    auto back = again.Parse();
    EXPECT_EQ(TreeNotation(back.get()), c.readBack) << c.source;
    EXPECT_NE(TreeNotation(back.get()), TreeNotation(tree.get())) << c.source;
  }
}

}  // namespace
