#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Node.h"
#include "TreeBuilder.h"
#include "TreeNotation.h"

namespace {

using quorvel_test::TreeNotation;

TEST(TNodeTest, NewNodeOfEveryKindHasNoChildrenAndNoText) {
  for (unsigned Kind = 0; Kind <= 255; ++Kind) {
    TNode Node(static_cast<std::uint8_t>(Kind));
    EXPECT_EQ(Node.Kind, Kind);
    EXPECT_EQ(Node.Left, nullptr);
    EXPECT_EQ(Node.Right, nullptr);
    EXPECT_EQ(Node.Text, "");
    EXPECT_EQ(Node.DisplayText, "");
  }
}

TEST(TNodeTest, SetTextDrawsFiveSignsAsFullWidthGlyphs) {
  struct TCase {
    std::string Text;
    std::string Display;
  };
  const TCase Cases[] = {
      {"*", "\xC3\x97"},      // U+00D7 multiplication sign
      {"+", "\xEF\xBC\x8B"},  // U+FF0B full-width plus
      {"-", "\xEF\xBC\x8D"},  // U+FF0D full-width minus
      {"=", "\xEF\xBC\x9D"},  // U+FF1D full-width equals
      {"_", "\xEF\xBC\x8D"},  // the underscore is drawn as a minus
      {"/", "/"},
      {"^", "^"},
      {"(", "("},
      {")", ")"},
      {"|", "|"},
      {"", ""},
      {"--", "--"},
      {"**", "**"},
      {"a", "a"},
      {"+a", "+a"},
      {std::string("*\0", 2), std::string("*\0", 2)},
  };
  for (const TCase& Case : Cases) {
    TNode Node(nkOperand);
    Node.SetText(Case.Text);
    EXPECT_EQ(Node.Text, Case.Text);
    EXPECT_EQ(Node.DisplayText, Case.Display) << "text " << Case.Text;
  }
}

TEST(TNodeTest, SetTextReplacesAnEarlierGlyph) {
  TNode Node(nkAdd);
  Node.SetText("+");
  Node.SetText("+1");
  EXPECT_EQ(Node.DisplayText, "+1");
}

TEST(TNodeTest, SignTurnedPrefixKeepsItsGlyph) {
  TNode Node(nkAdd);
  Node.SetText("+");
  Node.Kind = nkUnaryPlus;
  EXPECT_EQ(Node.Text, "+");
  EXPECT_EQ(Node.DisplayText, "\xEF\xBC\x8B");
}

TEST(TNodeTest, PredicatesByKind) {
  // Codes 3 and 4 are additive; 3 to 7 are operators; everything else neither,
  // codes above the last kind included.
  for (unsigned Kind = 0; Kind <= 255; ++Kind) {
    TNode Node(static_cast<std::uint8_t>(Kind));
    EXPECT_EQ(IsAdditive(&Node), Kind == nkAdd || Kind == nkSubtract) << Kind;
    EXPECT_EQ(IsOperator(&Node), Kind >= nkAdd && Kind <= nkPower) << Kind;
  }
  EXPECT_FALSE(IsAdditive(nullptr));
  EXPECT_FALSE(IsOperator(nullptr));
}

std::unique_ptr<TNode> Operand(const std::string& Text) {
  auto Node = std::make_unique<TNode>(nkOperand);
  Node->SetText(Text);
  return Node;
}

TEST(TNodeTest, FillEmptyChildrenOnAnOperandGivesTwoChildlessPlaceholders) {
  auto A = Operand("a");
  FillEmptyChildren(A.get());
  EXPECT_EQ(TreeNotation(A.get(), true), "a(Empty,Empty)");
  EXPECT_EQ(A->Left->Left, nullptr);
  EXPECT_EQ(A->Left->Right, nullptr);
  EXPECT_EQ(A->Left->Text, "");
  EXPECT_EQ(A->Left->DisplayText, "");
}

TEST(TNodeTest, FillEmptyChildrenCompletesEveryExistingNode) {
  auto Negate = std::make_unique<TNode>(nkNegate);
  Negate->Left = Operand("a");
  FillEmptyChildren(Negate.get());
  EXPECT_EQ(TreeNotation(Negate.get(), true), "Negate(a(Empty,Empty),Empty)");

  // An existing placeholder is completed like any node: it is not new.
  auto Add = std::make_unique<TNode>(nkAdd);
  Add->Right = std::make_unique<TNode>(nkMultiply);
  Add->Right->Left = std::make_unique<TNode>(nkEmpty);
  FillEmptyChildren(Add.get());
  EXPECT_EQ(TreeNotation(Add.get(), true), "Add(Empty,Multiply(Empty(Empty,Empty),Empty))");
}

TEST(TNodeTest, FillEmptyChildrenCompletesTreesOfEveryShape) {
  struct TCase {
    std::unique_ptr<TNode> Tree;
    std::string Filled;
  };
  TCase Cases[] = {
      {Add(Mul(Leaf("a"), Leaf("b")), Mul(Leaf("c"), Neg(Leaf("d")))),
       "Add(Multiply(a(Empty,Empty),b(Empty,Empty)),"
       "Multiply(c(Empty,Empty),Negate(d(Empty,Empty),Empty)))"},
      // Operators grouped from the left with products on the right.
      {Add(Add(Mul(Leaf("a"), Leaf("b")), Mul(Leaf("c"), nullptr)), Mul(nullptr, Leaf("d"))),
       "Add(Add(Multiply(a(Empty,Empty),b(Empty,Empty)),Multiply(c(Empty,Empty),Empty)),"
       "Multiply(Empty,d(Empty,Empty)))"},
      // Operators grouped from the right with signs on the left.
      {Pow(Neg(Leaf("a")), Pow(Neg(Leaf("b")), Neg(nullptr))),
       "Power(Negate(a(Empty,Empty),Empty),"
       "Power(Negate(b(Empty,Empty),Empty),Negate(Empty,Empty)))"},
      {Add(nullptr, Mul(Leaf("a"), nullptr)), "Add(Empty,Multiply(a(Empty,Empty),Empty))"},
  };
  for (TCase& Case : Cases) {
    FillEmptyChildren(Case.Tree.get());
    EXPECT_EQ(TreeNotation(Case.Tree.get(), true), Case.Filled);
  }
}

TEST(TNodeTest, FillEmptyChildrenCompletesLongChainsOfBothGroupings) {
  // 10^5 levels with an operator on both sides of each: a+b*c+b*c+… and
  // (-a)^((-a)^(…)), the shapes that leave a node on the way to come back to.
  for (const bool FromLeft : {true, false}) {
    std::unique_ptr<TNode> Tree = Neg(Leaf("a"));
    for (int I = 0; I < 100000; ++I) {
      Tree = FromLeft ? Add(std::move(Tree), Mul(Leaf("b"), Leaf("c")))
                      : Pow(Neg(Leaf("a")), std::move(Tree));
    }
    FillEmptyChildren(Tree.get());
    std::size_t Placeholders = 0;
    std::vector<const TNode*> Pending{Tree.get()};
    bool Complete = true;
    while (!Pending.empty()) {
      const TNode* Node = Pending.back();
      Pending.pop_back();
      if (Node->Kind == nkEmpty) {
        ++Placeholders;
        Complete = Complete && !Node->Left && !Node->Right;
        continue;
      }
      Complete = Complete && Node->Left && Node->Right;
      if (Node->Left) Pending.push_back(Node->Left.get());
      if (Node->Right) Pending.push_back(Node->Right.get());
    }
    EXPECT_TRUE(Complete) << (FromLeft ? "from the left" : "from the right");
    // Two for each operand, one for each sign's Right.
    EXPECT_EQ(Placeholders, FromLeft ? 4u * 100000 + 3 : 3u * 100000 + 3);
  }
}

// Counts its destructions, to show which nodes a teardown frees.
struct TCountedNode : TNode {
  TCountedNode(std::uint8_t Kind, int& Count) : TNode(Kind), Count(Count) {}
  ~TCountedNode() override { ++Count; }
  int& Count;
};

TEST(TNodeTest, DestroyingTheRootFreesEveryNodeOnce) {
  // Zig-zag, left spine and right spine shapes, so that the teardown's
  // rotations meet every arrangement of children.
  for (int Shape = 0; Shape < 3; ++Shape) {
    int Destroyed = 0;
    int Made = 0;
    auto Root = std::make_unique<TCountedNode>(nkAdd, Destroyed);
    ++Made;
    TNode* At = Root.get();
    for (int I = 0; I < 1000; ++I) {
      const bool Left = Shape == 0 ? I % 2 == 0 : Shape == 1;
      std::unique_ptr<TNode>& Next = Left ? At->Left : At->Right;
      std::unique_ptr<TNode>& Other = Left ? At->Right : At->Left;
      Other = std::make_unique<TCountedNode>(nkOperand, Destroyed);
      Next = std::make_unique<TCountedNode>(nkSubtract, Destroyed);
      Made += 2;
      At = Next.get();
    }
    FillEmptyChildren(Root.get());  // placeholders are plain nodes: not counted
    Root.reset();
    EXPECT_EQ(Destroyed, Made) << "shape " << Shape;
  }
}

TEST(TNodeTest, DestroyingASubtreeLeavesTheRestAlone) {
  int Destroyed = 0;
  auto Root = std::make_unique<TCountedNode>(nkAdd, Destroyed);
  Root->Left = std::make_unique<TCountedNode>(nkNegate, Destroyed);
  Root->Left->Left = std::make_unique<TCountedNode>(nkOperand, Destroyed);
  Root->Right = std::make_unique<TCountedNode>(nkOperand, Destroyed);
  Root->Left.reset();
  EXPECT_EQ(Destroyed, 2);
  EXPECT_NE(Root->Right, nullptr);
  Root.reset();
  EXPECT_EQ(Destroyed, 4);
}

}  // namespace
