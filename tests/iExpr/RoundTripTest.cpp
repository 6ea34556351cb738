#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "LinearText.h"
#include "Tokenizer.h"
#include "TreeNotation.h"

namespace {

using quorvel_test::TreeNotation;

std::unique_ptr<TNode> MakeNode(std::uint8_t Kind, const std::string& Text) {
  auto Node = std::make_unique<TNode>(Kind);
  Node->SetText(Text);
  return Node;
}

// Random trees as Parse makes them from a well-formed line: operands that a
// tokenizer reads back whole (no token byte, no leading blank), operators
// with their own characters, prefix minus typed as "-", an equation only at
// the root. Deterministic for a given seed.
class TTreeMaker {
 public:
  explicit TTreeMaker(std::uint32_t Seed) : FRandom(Seed) {}

  std::unique_ptr<TNode> Make(int Depth, bool MayBeEquation) {
    const unsigned Pick = FRandom() % 12;
    if (Depth == 0 || Pick < 3)
      return MakeNode(nkOperand, FOperands[FRandom() % std::size(FOperands)]);
    if (Pick < 6) {
      static const std::uint8_t Kinds[] = {nkNegate, nkUnaryPlus, nkRoot};
      static const char* const Texts[] = {"-", "+", "|"};
      const unsigned Choice = FRandom() % 3;
      auto Node = MakeNode(Kinds[Choice], Texts[Choice]);
      Node->Left = Make(Depth - 1, false);
      return Node;
    }
    static const std::uint8_t Kinds[] = {nkAdd,    nkSubtract, nkMultiply,
                                         nkDivide, nkPower,    nkEquals};
    static const char* const Texts[] = {"+", "-", "*", "/", "^", "="};
    const unsigned Choice = FRandom() % (MayBeEquation ? 6 : 5);
    auto Node = MakeNode(Kinds[Choice], Texts[Choice]);
    Node->Left = Make(Depth - 1, false);
    Node->Right = Make(Depth - 1, false);
    return Node;
  }

 private:
  static constexpr const char* FOperands[] = {
      "a", "b1", "3.14", "x y", "a ", "?", "\t", "\xC3\xA9", "\xEF\xBC\x8D", "\x01", "\x80\xff",
  };
  std::mt19937 FRandom;
};

TEST(TRoundTripTest, PrintedTreeReadsBackAsTheSameTree) {
  TTreeMaker Maker(1234);
  for (int Round = 0; Round < 3000; ++Round) {
    auto Tree = Maker.Make(1 + Round % 7, true);
    FillEmptyChildren(Tree.get());
    const std::string Text = NodeToText(Tree.get());
    TTokenizer Tokens(Text);
    auto Back = Tokens.Parse();
    ASSERT_EQ(TreeNotation(Back.get(), true), TreeNotation(Tree.get(), true)) << "text " << Text;
    ASSERT_EQ(Tokens.PushedBack, nullptr) << Text;
  }
}

TEST(TRoundTripTest, WhereTheTextDoesNotReadBackAsTheSameTree) {
  struct TCase {
    std::string Source;
    std::string Text;
    std::string ReadBack;  // the tree of the printed text
  };
  const TCase Cases[] = {
      // An equation below another node loses its grouping.
      {"a+(b=c)", "a+b=c", "Equals(Add(a,b),c)"},
      {"(a=b)*c", "a=b*c", "Equals(a,Multiply(b,c))"},
      {"-(a=b)", "-a=b", "Equals(Negate(a),b)"},
      // A placeholder prints as "?", which reads back as an operand.
      {"a+", "a+?", "Add(a,?)"},
      {"a*)", "a*?", "Multiply(a,?)"},
      {"-", "-?", "Negate(?)"},
  };
  for (const TCase& Case : Cases) {
    TTokenizer Tokens(Case.Source);
    auto Tree = Tokens.Parse();
    const std::string Text = NodeToText(Tree.get());
    EXPECT_EQ(Text, Case.Text) << Case.Source;
    TTokenizer Again(Text);
    auto Back = Again.Parse();
    EXPECT_EQ(TreeNotation(Back.get()), Case.ReadBack) << Case.Source;
    EXPECT_NE(TreeNotation(Back.get()), TreeNotation(Tree.get())) << Case.Source;
  }
}

}  // namespace
