#pragma once

// Builds expression trees by hand, as the parser would leave them, for tests
// that must not depend on the parser.

#include <memory>
#include <string>

#include "Node.h"

inline std::unique_ptr<TNode> Leaf(const std::string& text, std::uint8_t kind = nkOperand) {
  auto node = std::make_unique<TNode>(kind);
  node->SetText(text);
  return node;
}

// An infix node; a null operand is left for Finish to fill with a placeholder.
inline std::unique_ptr<TNode> Infix(std::uint8_t kind, const std::string& text,
                                    std::unique_ptr<TNode> left, std::unique_ptr<TNode> right) {
  auto node = Leaf(text, kind);
  node->Left = std::move(left);
  node->Right = std::move(right);
  return node;
}

inline std::unique_ptr<TNode> Prefix(std::uint8_t kind, const std::string& text,
                                     std::unique_ptr<TNode> operand) {
  return Infix(kind, text, std::move(operand), nullptr);
}

inline std::unique_ptr<TNode> Add(std::unique_ptr<TNode> l, std::unique_ptr<TNode> r) {
  return Infix(nkAdd, "+", std::move(l), std::move(r));
}
inline std::unique_ptr<TNode> Sub(std::unique_ptr<TNode> l, std::unique_ptr<TNode> r) {
  return Infix(nkSubtract, "-", std::move(l), std::move(r));
}
inline std::unique_ptr<TNode> Mul(std::unique_ptr<TNode> l, std::unique_ptr<TNode> r) {
  return Infix(nkMultiply, "*", std::move(l), std::move(r));
}
inline std::unique_ptr<TNode> Div(std::unique_ptr<TNode> l, std::unique_ptr<TNode> r) {
  return Infix(nkDivide, "/", std::move(l), std::move(r));
}
inline std::unique_ptr<TNode> Pow(std::unique_ptr<TNode> l, std::unique_ptr<TNode> r) {
  return Infix(nkPower, "^", std::move(l), std::move(r));
}
inline std::unique_ptr<TNode> Eq(std::unique_ptr<TNode> l, std::unique_ptr<TNode> r) {
  return Infix(nkEquals, "=", std::move(l), std::move(r));
}
inline std::unique_ptr<TNode> Neg(std::unique_ptr<TNode> operand) {
  return Prefix(nkNegate, "-", std::move(operand));
}
inline std::unique_ptr<TNode> Plus(std::unique_ptr<TNode> operand) {
  return Prefix(nkUnaryPlus, "+", std::move(operand));
}
inline std::unique_ptr<TNode> Root(std::unique_ptr<TNode> operand) {
  return Prefix(nkRoot, "|", std::move(operand));
}

// Fills every missing child with a placeholder, as the parser does.
inline std::unique_ptr<TNode> Finish(std::unique_ptr<TNode> tree) {
  FillEmptyChildren(tree.get());
  return tree;
}
