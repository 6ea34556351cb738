#include "Node.h"

#include <vector>

TNode::TNode(std::uint8_t Kind) : Kind(Kind) { SetText(std::string()); }

TNode::~TNode() {
  // Tears the subtree down without recursion and without allocating (a
  // destructor must not fail). While the top node has a Left child, a right
  // rotation makes that child the top; a top without Left is freed and its
  // Right becomes the top. A rotation adds one node to the right path from the
  // top, and a node leaves that path only when it is freed, so there are
  // fewer rotations than nodes. Raw pointers keep each step to a few moves.
  TNode* Top = Left.release();
  TNode* Rest = Right.release();
  for (;;) {
    if (!Top) {
      if (!Rest) return;
      Top = Rest;
      Rest = nullptr;
    }
    if (TNode* Below = Top->Left.release()) {
      Top->Left.reset(Below->Right.release());
      Below->Right.reset(Top);
      Top = Below;
    } else {
      TNode* Next = Top->Right.release();
      delete Top;  // childless: its destructor does nothing more
      Top = Next;
    }
  }
}

void TNode::SetText(const std::string& Value) {
  Text = Value;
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

bool IsAdditive(const TNode* Node) {
  return Node && (Node->Kind == nkAdd || Node->Kind == nkSubtract);
}

bool IsOperator(const TNode* Node) { return Node && Node->Kind >= nkAdd && Node->Kind <= nkPower; }

void FillEmptyChildren(TNode* Node) {
  std::vector<TNode*> Pending{Node};
  while (!Pending.empty()) {
    TNode* Next = Pending.back();
    Pending.pop_back();
    // Right is pushed first so that Left's subtree is completed first, the
    // order the recursive definition visits; the result is the same either way.
    if (!Next->Right) {
      Next->Right = std::make_unique<TNode>(nkEmpty);
    } else {
      Pending.push_back(Next->Right.get());
    }
    if (!Next->Left) {
      Next->Left = std::make_unique<TNode>(nkEmpty);
    } else {
      Pending.push_back(Next->Left.get());
    }
  }
}
