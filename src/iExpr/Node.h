#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Kind codes of a TNode. Stored as a byte, so a node may carry a code above 12;
// such a node prints as "?" and is measured like an operand without text.
enum TNodeKind : std::uint8_t {
  nkOperand = 0,
  nkOpenParen = 1,
  nkCloseParen = 2,
  nkAdd = 3,
  nkSubtract = 4,
  nkMultiply = 5,
  nkDivide = 6,
  nkPower = 7,
  nkNegate = 8,
  nkUnaryPlus = 9,
  nkRoot = 10,
  nkEquals = 11,
  nkEmpty = 12,
};

// One node of an expression tree: a token of the formula line, or a placeholder.
// Owns its two children; destroying a node destroys its subtree without recursion.
class TNode {
 public:
  explicit TNode(std::uint8_t Kind);
  virtual ~TNode();
  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;

  // Sets Text and derives DisplayText: the five one-byte texts "*", "+", "-",
  // "=" and "_" are drawn as the glyphs "×", "＋", "－", "＝" and "－".
  void SetText(const std::string& Value);

  std::uint8_t Kind;
  std::unique_ptr<TNode> Left;
  std::unique_ptr<TNode> Right;
  std::string Text;
  std::string DisplayText;
};

// nkAdd or nkSubtract. A missing node is neither.
bool IsAdditive(const TNode* Node);
// nkAdd, nkSubtract, nkMultiply, nkDivide or nkPower. A missing node is none.
bool IsOperator(const TNode* Node);
// Gives every missing child of every node under `Node` an nkEmpty placeholder;
// placeholders made here stay childless. `Node` must be present.
void FillEmptyChildren(TNode* Node);
