#include <gtest/gtest.h>

#include <string>

#include "Node.h"
#include "TreeNotation.h"

namespace {

using quorvel_test::TreeNotation;

TEST(NodeTest, NewNodeOfEveryKindHasNoChildrenAndNoText) {
  for (unsigned kind = 0; kind <= 255; ++kind) {
    TNode node(static_cast<std::uint8_t>(kind));
    EXPECT_EQ(node.Kind, kind);
    EXPECT_EQ(node.Left, nullptr);
    EXPECT_EQ(node.Right, nullptr);
    EXPECT_EQ(node.Text, "");
    EXPECT_EQ(node.DisplayText, "");
  }
}

TEST(NodeTest, SetTextDrawsFiveSignsAsFullWidthGlyphs) {
  struct Case {
    std::string text;
    std::string display;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    TNode node(nkOperand);
    node.SetText(c.text);
    EXPECT_EQ(node.Text, c.text);
    EXPECT_EQ(node.DisplayText, c.display) << "text " << c.text;
  }
}

TEST(NodeTest, SetTextReplacesAnEarlierGlyph) {
  TNode node(nkAdd);
  node.SetText("+");
  node.SetText("+1");
  EXPECT_EQ(node.DisplayText, "+1");
}

TEST(NodeTest, SignTurnedPrefixKeepsItsGlyph) {
  TNode node(nkAdd);
  node.SetText("+");
  node.Kind = nkUnaryPlus;
  EXPECT_EQ(node.Text, "+");
  EXPECT_EQ(node.DisplayText, "\xEF\xBC\x8B");
}

TEST(NodeTest, PredicatesByKind) {
  // Codes 3 and 4 are additive; 3 to 7 are operators; everything else neither,
  // codes above the last kind included.
  for (unsigned kind = 0; kind <= 255; ++kind) {
    TNode node(static_cast<std::uint8_t>(kind));
    EXPECT_EQ(IsAdditive(&node), kind == nkAdd || kind == nkSubtract) << kind;
    EXPECT_EQ(IsOperator(&node), kind >= nkAdd && kind <= nkPower) << kind;
  }
  EXPECT_FALSE(IsAdditive(nullptr));
  EXPECT_FALSE(IsOperator(nullptr));
}

std::unique_ptr<TNode> Operand(const std::string& text) {
  auto node = std::make_unique<TNode>(nkOperand);
  node->SetText(text);
  return node;
}

TEST(NodeTest, FillEmptyChildrenOnAnOperandGivesTwoChildlessPlaceholders) {
  auto a = Operand("a");
  FillEmptyChildren(a.get());
  EXPECT_EQ(TreeNotation(a.get(), true), "a(Empty,Empty)");
  EXPECT_EQ(a->Left->Left, nullptr);
  EXPECT_EQ(a->Left->Right, nullptr);
  EXPECT_EQ(a->Left->Text, "");
  EXPECT_EQ(a->Left->DisplayText, "");
}

TEST(NodeTest, FillEmptyChildrenCompletesEveryExistingNode) {
  auto negate = std::make_unique<TNode>(nkNegate);
  negate->Left = Operand("a");
  FillEmptyChildren(negate.get());
  EXPECT_EQ(TreeNotation(negate.get(), true), "Negate(a(Empty,Empty),Empty)");

  // An existing placeholder is completed like any node: it is not new.
  auto add = std::make_unique<TNode>(nkAdd);
  add->Right = std::make_unique<TNode>(nkMultiply);
  add->Right->Left = std::make_unique<TNode>(nkEmpty);
  FillEmptyChildren(add.get());
  EXPECT_EQ(TreeNotation(add.get(), true), "Add(Empty,Multiply(Empty(Empty,Empty),Empty))");
}

// Counts its destructions, to show which nodes a teardown frees.
struct TCountedNode : TNode {
  TCountedNode(std::uint8_t kind, int& count) : TNode(kind), Count(count) {}
  ~TCountedNode() override { ++Count; }
  int& Count;
};

TEST(NodeTest, DestroyingTheRootFreesEveryNodeOnce) {
  // Zig-zag, left spine and right spine shapes, so that the teardown's
  // rotations meet every arrangement of children.
  for (int shape = 0; shape < 3; ++shape) {
    int destroyed = 0;
    int made = 0;
    auto root = std::make_unique<TCountedNode>(nkAdd, destroyed);
    ++made;
    TNode* at = root.get();
    for (int i = 0; i < 1000; ++i) {
      const bool left = shape == 0 ? i % 2 == 0 : shape == 1;
      std::unique_ptr<TNode>& next = left ? at->Left : at->Right;
      std::unique_ptr<TNode>& other = left ? at->Right : at->Left;
      other = std::make_unique<TCountedNode>(nkOperand, destroyed);
      next = std::make_unique<TCountedNode>(nkSubtract, destroyed);
      made += 2;
      at = next.get();
    }
    FillEmptyChildren(root.get());  // placeholders are plain nodes: not counted
    root.reset();
    EXPECT_EQ(destroyed, made) << "shape " << shape;
  }
}

TEST(NodeTest, DestroyingASubtreeLeavesTheRestAlone) {
  int destroyed = 0;
  auto root = std::make_unique<TCountedNode>(nkAdd, destroyed);
  root->Left = std::make_unique<TCountedNode>(nkNegate, destroyed);
  root->Left->Left = std::make_unique<TCountedNode>(nkOperand, destroyed);
  root->Right = std::make_unique<TCountedNode>(nkOperand, destroyed);
  root->Left.reset();
  EXPECT_EQ(destroyed, 2);
  EXPECT_NE(root->Right, nullptr);
  root.reset();
  EXPECT_EQ(destroyed, 4);
}

}  // namespace
