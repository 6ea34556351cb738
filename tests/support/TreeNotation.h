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

inline const char* KindName(unsigned kind) {
  static const char* const names[] = {"Operand",  "OpenParen", "CloseParen", "Add",    "Subtract",
                                      "Multiply", "Divide",    "Power",      "Negate", "UnaryPlus",
                                      "Root",     "Equals",    "Empty"};
  return kind <= nkEmpty ? names[kind] : "Kind?";
}

// A child that carries nothing: none, or a placeholder without children.
inline bool IsBlank(const TNode* node) {
  return !node || (node->Kind == nkEmpty && !node->Left && !node->Right);
}

// `full` shows every child, placeholders included.
inline std::string TreeNotation(const TNode* root, bool full = false) {
  std::string out;
  // Each entry is a node still to print, or a piece of punctuation.
  struct TItem {
    const TNode* Node;
    const char* Piece;
  };
  std::vector<TItem> todo{{root, nullptr}};
  while (!todo.empty()) {
    TItem item = todo.back();
    todo.pop_back();
    if (item.Piece) {
      out += item.Piece;
      continue;
    }
    const TNode* n = item.Node;
    if (!n) {
      out += "none";
      continue;
    }
    const bool leaf = n->Kind == nkOperand || n->Kind == nkCloseParen || n->Kind == nkOpenParen ||
                      n->Kind == nkEmpty;
    const bool prefix = n->Kind == nkNegate || n->Kind == nkUnaryPlus || n->Kind == nkRoot;
    out += n->Kind == nkOperand ? n->Text : KindName(n->Kind);
    bool showLeft = true, showRight = true;
    if (!full && leaf && IsBlank(n->Left.get()) && IsBlank(n->Right.get())) {
      showLeft = showRight = false;
    }
    if (!full && prefix && IsBlank(n->Right.get())) showRight = false;
    if (n->Kind == nkEmpty && !n->Left && !n->Right) showLeft = showRight = false;
    if (!showLeft && !showRight) continue;
    todo.push_back({nullptr, ")"});
    if (showRight) {
      todo.push_back({n->Right.get(), nullptr});
      todo.push_back({nullptr, ","});
    }
    todo.push_back({n->Left.get(), nullptr});
    todo.push_back({nullptr, "("});
  }
  return out;
}

// Every node other than a placeholder has both children; placeholders have none.
inline bool IsCompleteTree(const TNode* root) {
  std::vector<const TNode*> todo{root};
  while (!todo.empty()) {
    const TNode* n = todo.back();
    todo.pop_back();
    if (!n) return false;
    if (n->Kind == nkEmpty) {
      if (n->Left || n->Right) return false;
      continue;
    }
    todo.push_back(n->Left.get());
    todo.push_back(n->Right.get());
  }
  return true;
}

}  // namespace quorvel_test
