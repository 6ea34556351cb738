#pragma once

// The formula language written the plain way: a tokenizer that appends an
// operand byte by byte, and a parser and a printer that recurse once per
// level of nesting. They are the definitions the real ones must match, for
// tests and fuzzing on short lines only (they use the call stack).

#include <cstdint>
#include <memory>
#include <string>

#include "Node.h"
#include "Tokenizer.h"

namespace quorvel_test {

// The ten bytes that make tokens, with their kinds in the same order.
inline const std::string kTokenBytes = "()*+-/=^_|";
inline const std::uint8_t kTokenKinds[] = {nkOpenParen, nkCloseParen, nkMultiply, nkAdd,
                                           nkSubtract,  nkDivide,     nkEquals,   nkPower,
                                           nkNegate,    nkRoot};

class TByteTokenizer {
 public:
  explicit TByteTokenizer(std::string source) : Source(std::move(source)) {}

  std::unique_ptr<TNode> NextToken() {
    const auto length = static_cast<std::int32_t>(Source.size());
    ++Position;
    while (Position <= length && At(Position) == ' ') ++Position;
    if (Position > length) return nullptr;
    const char c = At(Position);
    if (auto at = kTokenBytes.find(c); at != std::string::npos) {
      auto t = std::make_unique<TNode>(kTokenKinds[at]);
      t->SetText(std::string(1, c));
      return t;
    }
    auto t = std::make_unique<TNode>(nkOperand);
    for (;;) {
      t->SetText(t->Text + At(Position));
      ++Position;
      if (Position > length) break;
      if (kTokenBytes.find(At(Position)) != std::string::npos) {
        --Position;
        break;
      }
    }
    return t;
  }

  std::int32_t Position = 0;

 private:
  char At(std::int32_t position) const { return Source[static_cast<std::size_t>(position - 1)]; }
  std::string Source;
};

inline std::unique_ptr<TNode> ReferenceExpression(TTokenizer& tokens);

inline std::unique_ptr<TNode> ReferencePrimary(TTokenizer& tokens) {
  std::unique_ptr<TNode> t = tokens.NextToken();
  if (!t) return nullptr;
  switch (t->Kind) {
    case nkOpenParen: {
      t.reset();
      std::unique_ptr<TNode> e = ReferenceExpression(tokens);
      tokens.NextToken().reset();
      return e;
    }
    case nkSubtract:
      t->Kind = nkNegate;
      t->Left = ReferencePrimary(tokens);
      return t;
    case nkAdd:
      t->Kind = nkUnaryPlus;
      t->Left = ReferencePrimary(tokens);
      return t;
    case nkRoot:
      t->Left = ReferencePrimary(tokens);
      return t;
    default:
      return t;
  }
}

inline std::unique_ptr<TNode> ReferenceTerm(TTokenizer& tokens) {
  std::unique_ptr<TNode> left = ReferencePrimary(tokens);
  for (;;) {
    std::unique_ptr<TNode> t = tokens.NextToken();
    if (!t) return left;
    if (t->Kind != nkMultiply && t->Kind != nkDivide && t->Kind != nkPower) {
      tokens.PushBack(std::move(t));
      return left;
    }
    t->Left = std::move(left);
    t->Right = ReferencePrimary(tokens);
    left = std::move(t);
  }
}

inline std::unique_ptr<TNode> ReferenceExpression(TTokenizer& tokens) {
  std::unique_ptr<TNode> left = ReferenceTerm(tokens);
  for (;;) {
    std::unique_ptr<TNode> t = tokens.NextToken();
    if (!t) return left;
    if (t->Kind != nkAdd && t->Kind != nkSubtract && t->Kind != nkEquals) {
      tokens.PushBack(std::move(t));
      return left;
    }
    t->Left = std::move(left);
    t->Right = ReferenceTerm(tokens);
    left = std::move(t);
  }
}

inline std::string ReferenceText(const TNode* node);

inline std::string ReferenceParenIfAdditive(const TNode* node) {
  return IsAdditive(node) ? "(" + ReferenceText(node) + ")" : ReferenceText(node);
}

inline std::string ReferenceParenIfOperator(const TNode* node) {
  return IsOperator(node) ? "(" + ReferenceText(node) + ")" : ReferenceText(node);
}

inline std::string ReferenceText(const TNode* node) {
  if (!node) return "?";
  switch (node->Kind) {
    case nkOperand:
      return node->Text;
    case nkAdd:
    case nkSubtract:
    case nkEquals:
      return ReferenceText(node->Left.get()) + node->Text +
             ReferenceParenIfAdditive(node->Right.get());
    case nkMultiply:
    case nkDivide:
    case nkPower:
      return ReferenceParenIfAdditive(node->Left.get()) + node->Text +
             ReferenceParenIfOperator(node->Right.get());
    case nkNegate:
    case nkUnaryPlus:
    case nkRoot:
      return node->Text + ReferenceParenIfOperator(node->Left.get());
    default:
      return "?";
  }
}

}  // namespace quorvel_test
