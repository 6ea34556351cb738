#include "Node.h"

#include <vector>

TNode::TNode(std::uint8_t kind) : Kind(kind) { SetText(std::string()); }

TNode::~TNode() {
  // Tears the subtree down without recursion and without allocating (a
  // destructor must not fail): every node with a Left child is rotated so that
  // the child becomes the top and the node its Right; a node without Left is
  // freed and its Right taken next. Each rotation moves one node off the left
  // spine for good, so the work is linear in the size of the subtree.
  std::unique_ptr<TNode> top = std::move(Left);
  std::unique_ptr<TNode> rest = std::move(Right);
  for (;;) {
    if (!top) {
      if (!rest) return;
      top = std::move(rest);
    }
    if (top->Left) {
      std::unique_ptr<TNode> left = std::move(top->Left);
      top->Left = std::move(left->Right);
      left->Right = std::move(top);
      top = std::move(left);
    } else {
      std::unique_ptr<TNode> right = std::move(top->Right);
      top.reset();
      top = std::move(right);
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
