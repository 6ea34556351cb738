#include "Node.h"

#include <vector>

TNode::TNode(std::uint8_t kind) : Kind(kind) { SetText(std::string()); }

TNode::~TNode() {
  // Detach the subtree onto an explicit stack so that no destructor below
  // this one recurses: a line of a million "(" nests a million deep.
  std::vector<std::unique_ptr<TNode>> pending;
  if (Left) pending.push_back(std::move(Left));
  if (Right) pending.push_back(std::move(Right));
  while (!pending.empty()) {
    std::unique_ptr<TNode> node = std::move(pending.back());
    pending.pop_back();
    if (node->Left) pending.push_back(std::move(node->Left));
    if (node->Right) pending.push_back(std::move(node->Right));
  }
}

void TNode::SetText(const std::string& text) {
  Text = text;
  DisplayText = Text;
  if (Text.size() != 1) return;
  switch (Text[0]) {
    case '*': DisplayText = "\u00D7"; break;
    case '+': DisplayText = "\uFF0B"; break;
    case '-':
    case '_': DisplayText = "\uFF0D"; break;
    case '=': DisplayText = "\uFF1D"; break;
    default: break;
  }
}

bool IsAdditive(const TNode* node) {
  return node && (node->Kind == nkAdd || node->Kind == nkSubtract);
}

bool IsOperator(const TNode* node) {
  return node && node->Kind >= nkAdd && node->Kind <= nkPower;
}

void FillEmptyChildren(TNode* node) {
  std::vector<TNode*> pending{node};
  while (!pending.empty()) {
    TNode* n = pending.back();
    pending.pop_back();
    // Right is pushed first so that Left's subtree is completed first, the
    // order the recursive definition visits; the result is the same either way.
    if (!n->Right) n->Right = std::make_unique<TNode>(nkEmpty);
    else pending.push_back(n->Right.get());
    if (!n->Left) n->Left = std::make_unique<TNode>(nkEmpty);
    else pending.push_back(n->Left.get());
  }
}
