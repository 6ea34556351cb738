#include "Node.h"

#include <vector>

TNode::TNode(std::uint8_t kind) : Kind(kind) { SetText(std::string()); }

TNode::~TNode() {
  // Tears the subtree down without recursion and without allocating (a
  // destructor must not fail). While the top node has a Left child, a right
  // rotation makes that child the top; a top without Left is freed and its
  // Right becomes the top. A rotation adds one node to the right path from the
  // top, and a node leaves that path only when it is freed, so there are
  // fewer rotations than nodes. Raw pointers keep each step to a few moves.
  TNode* top = Left.release();
  TNode* rest = Right.release();
  for (;;) {
    if (!top) {
      if (!rest) return;
      top = rest;
      rest = nullptr;
    }
    if (TNode* left = top->Left.release()) {
      top->Left.reset(left->Right.release());
      left->Right.reset(top);
      top = left;
    } else {
      TNode* right = top->Right.release();
      delete top;  // childless: its destructor does nothing more
      top = right;
    }
  }
}

void TNode::SetText(const std::string& text) {
  Text = text;
  DisplayText = Text;
  if (Text.size() != 1) return;
  switch (Text[0]) {
    case '*':
      DisplayText = "\u00D7";
      break;
    case '+':
      DisplayText = "\uFF0B";
      break;
    case '-':
    case '_':
      DisplayText = "\uFF0D";
      break;
    case '=':
      DisplayText = "\uFF1D";
      break;
    default:
      break;
  }
}

bool IsAdditive(const TNode* node) {
  return node && (node->Kind == nkAdd || node->Kind == nkSubtract);
}

bool IsOperator(const TNode* node) { return node && node->Kind >= nkAdd && node->Kind <= nkPower; }

void FillEmptyChildren(TNode* node) {
  std::vector<TNode*> pending{node};
  while (!pending.empty()) {
    TNode* n = pending.back();
    pending.pop_back();
    // Right is pushed first so that Left's subtree is completed first, the
    // order the recursive definition visits; the result is the same either way.
    if (!n->Right) {
      n->Right = std::make_unique<TNode>(nkEmpty);
    } else {
      pending.push_back(n->Right.get());
    }
    if (!n->Left) {
      n->Left = std::make_unique<TNode>(nkEmpty);
    } else {
      pending.push_back(n->Left.get());
    }
  }
}
