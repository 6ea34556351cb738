#pragma once

// Compact notation of expression trees for tests: a kind name followed by its
// children in parentheses, Left first ("Subtract(a,Negate(b))"); an operand is
// its Text, a placeholder is "Empty", a missing child "none". By default the
// placeholders that carry nothing are left out: both children of an operand or
// ")" leaf and the Right of a prefix sign. Works on trees of any depth.

#include <string>
#include <utility>
#include <vector>

#include "Node.h"

namespace quorvel_test {

inline const char* KindName(unsigned Kind) {
  static const char* const Names[] = {"Operand",  "OpenParen", "CloseParen", "Add",    "Subtract",
                                      "Multiply", "Divide",    "Power",      "Negate", "UnaryPlus",
                                      "Root",     "Equals",    "Empty"};
  return Kind <= nkEmpty ? Names[Kind] : "Kind?";
}

// A child that carries nothing: none, or a placeholder without children.
inline bool IsBlank(const TNode* Node) {
  return !Node || (Node->Kind == nkEmpty && !Node->Left && !Node->Right);
}

// `Full` shows every child, placeholders included.
inline std::string TreeNotation(const TNode* Root, bool Full = false) {
  std::string Out;
  // Each entry is a node still to print, or a piece of punctuation.
  struct TItem {
    const TNode* Node;
    const char* Piece;
  };
  std::vector<TItem> Todo{{Root, nullptr}};
  while (!Todo.empty()) {
    TItem Item = Todo.back();
    Todo.pop_back();
    if (Item.Piece) {
      Out += Item.Piece;
      continue;
    }
    const TNode* Current = Item.Node;
    if (!Current) {
      Out += "none";
      continue;
    }
    const bool Leaf = Current->Kind == nkOperand || Current->Kind == nkCloseParen ||
                      Current->Kind == nkOpenParen || Current->Kind == nkEmpty;
    const bool Prefix =
        Current->Kind == nkNegate || Current->Kind == nkUnaryPlus || Current->Kind == nkRoot;
    Out += Current->Kind == nkOperand ? Current->Text : KindName(Current->Kind);
    bool ShowLeft = true, ShowRight = true;
    if (!Full && Leaf && IsBlank(Current->Left.get()) && IsBlank(Current->Right.get())) {
      ShowLeft = ShowRight = false;
    }
    if (!Full && Prefix && IsBlank(Current->Right.get())) ShowRight = false;
    if (Current->Kind == nkEmpty && !Current->Left && !Current->Right) ShowLeft = ShowRight = false;
    if (!ShowLeft && !ShowRight) continue;
    Todo.push_back({nullptr, ")"});
    if (ShowRight) {
      Todo.push_back({Current->Right.get(), nullptr});
      Todo.push_back({nullptr, ","});
    }
    Todo.push_back({Current->Left.get(), nullptr});
    Todo.push_back({nullptr, "("});
  }
  return Out;
}

// Every node other than a placeholder has both children; placeholders have none.
inline bool IsCompleteTree(const TNode* Root) {
  std::vector<const TNode*> Todo{Root};
  while (!Todo.empty()) {
    const TNode* Current = Todo.back();
    Todo.pop_back();
    if (!Current) return false;
    if (Current->Kind == nkEmpty) {
      if (Current->Left || Current->Right) return false;
      continue;
    }
    Todo.push_back(Current->Left.get());
    Todo.push_back(Current->Right.get());
  }
  return true;
}

}  // namespace quorvel_test
