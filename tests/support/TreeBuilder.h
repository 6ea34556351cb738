#pragma once

// Builds expression trees by hand, as the parser would leave them, for tests
// that must not depend on the parser.

#include <memory>
#include <string>

#include "Node.h"

inline std::unique_ptr<TNode> Leaf(const std::string& Text, std::uint8_t Kind = nkOperand) {
  auto Node = std::make_unique<TNode>(Kind);
  Node->SetText(Text);
  return Node;
}

// An infix node; a null operand is left for Finish to fill with a placeholder.
inline std::unique_ptr<TNode> Infix(std::uint8_t Kind, const std::string& Text,
                                    std::unique_ptr<TNode> Left, std::unique_ptr<TNode> Right) {
  auto Node = Leaf(Text, Kind);
  Node->Left = std::move(Left);
  Node->Right = std::move(Right);
  return Node;
}

inline std::unique_ptr<TNode> Prefix(std::uint8_t Kind, const std::string& Text,
                                     std::unique_ptr<TNode> Operand) {
  return Infix(Kind, Text, std::move(Operand), nullptr);
}

inline std::unique_ptr<TNode> Add(std::unique_ptr<TNode> Left, std::unique_ptr<TNode> Right) {
  return Infix(nkAdd, "+", std::move(Left), std::move(Right));
}
inline std::unique_ptr<TNode> Sub(std::unique_ptr<TNode> Left, std::unique_ptr<TNode> Right) {
  return Infix(nkSubtract, "-", std::move(Left), std::move(Right));
}
inline std::unique_ptr<TNode> Mul(std::unique_ptr<TNode> Left, std::unique_ptr<TNode> Right) {
  return Infix(nkMultiply, "*", std::move(Left), std::move(Right));
}
inline std::unique_ptr<TNode> Div(std::unique_ptr<TNode> Left, std::unique_ptr<TNode> Right) {
  return Infix(nkDivide, "/", std::move(Left), std::move(Right));
}
inline std::unique_ptr<TNode> Pow(std::unique_ptr<TNode> Left, std::unique_ptr<TNode> Right) {
  return Infix(nkPower, "^", std::move(Left), std::move(Right));
}
inline std::unique_ptr<TNode> Eq(std::unique_ptr<TNode> Left, std::unique_ptr<TNode> Right) {
  return Infix(nkEquals, "=", std::move(Left), std::move(Right));
}
inline std::unique_ptr<TNode> Neg(std::unique_ptr<TNode> Operand) {
  return Prefix(nkNegate, "-", std::move(Operand));
}
inline std::unique_ptr<TNode> Plus(std::unique_ptr<TNode> Operand) {
  return Prefix(nkUnaryPlus, "+", std::move(Operand));
}
inline std::unique_ptr<TNode> Root(std::unique_ptr<TNode> Operand) {
  return Prefix(nkRoot, "|", std::move(Operand));
}

// Fills every missing child with a placeholder, as the parser does.
inline std::unique_ptr<TNode> Finish(std::unique_ptr<TNode> Tree) {
  FillEmptyChildren(Tree.get());
  return Tree;
}
