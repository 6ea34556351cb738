/*
 * Three separate pieces work on TNode trees: a splitter of a string into tokens, a parser and a
 * printer. The parser draws from a TTokenizer, not from TByteTokenizer, so the two can be checked
 * independently. ReferenceExpression calls ReferenceTerm, which calls ReferencePrimary, which goes
 * back to ReferenceExpression for a parenthesis; each loop pushes back the one token it cannot use
 * for its caller to read. ReferenceText turns a tree into text again, adding parentheses where the
 * parser's left-to-right grouping would otherwise change the tree.
 */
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
inline const std::string TokenBytes = "()*+-/=^_|";
// Looked up by the index of the byte in TokenBytes, so both must change together: '-' at index 4
// gives nkSubtract, '_' at index 8 gives nkNegate.
inline const std::uint8_t TokenKinds[] = {nkOpenParen, nkCloseParen, nkMultiply, nkAdd,
                                          nkSubtract,  nkDivide,     nkEquals,   nkPower,
                                          nkNegate,    nkRoot};

class TByteTokenizer {
 public:
  explicit TByteTokenizer(std::string Source) : Source(std::move(Source)) {}

  // Skips spaces only ahead of a token; those inside or after an operand stay in its text, so "a b
  // +c" gives "a b ", "+" and "c". Returns null at the end of the source.
  std::unique_ptr<TNode> NextToken() {
    const auto Length = static_cast<std::int32_t>(Source.size());
    ++Position;
    while (Position <= Length && At(Position) == ' ') ++Position;
    if (Position > Length) return nullptr;
    const char Byte = At(Position);
    if (auto At = TokenBytes.find(Byte); At != std::string::npos) {
      auto Token = std::make_unique<TNode>(TokenKinds[At]);
      Token->SetText(std::string(1, Byte));
      return Token;
    }
    auto Token = std::make_unique<TNode>(nkOperand);
    for (;;) {
      Token->SetText(Token->Text + At(Position));
      ++Position;
      if (Position > Length) break;
      if (TokenBytes.find(At(Position)) != std::string::npos) {
        // Steps back because the next call advances before it reads; otherwise the operator after
        // the operand would be lost.
        --Position;
        break;
      }
    }
    return Token;
  }

  // Counted from 1: the last byte consumed, 0 before the first call and beyond the length once the
  // source is used up.
  std::int32_t Position = 0;

 private:
  char At(std::int32_t Position) const { return Source[static_cast<std::size_t>(Position - 1)]; }
  std::string Source;
};

inline std::unique_ptr<TNode> ReferenceExpression(TTokenizer& Tokens);

inline std::unique_ptr<TNode> ReferencePrimary(TTokenizer& Tokens) {
  std::unique_ptr<TNode> Token = Tokens.NextToken();
  if (!Token) return nullptr;
  switch (Token->Kind) {
    case nkOpenParen: {
      Token.reset();
      std::unique_ptr<TNode> Inner = ReferenceExpression(Tokens);
      // Drops the token that ended the inner expression whatever its kind; at the end of the input
      // there is none.
      Tokens.NextToken().reset();
      return Inner;
    }
    case nkSubtract:
      Token->Kind = nkNegate;
      // Binds tighter than any binary operator: "-a^b" becomes (-a)^b.
      Token->Left = ReferencePrimary(Tokens);
      return Token;
    case nkAdd:
      Token->Kind = nkUnaryPlus;
      Token->Left = ReferencePrimary(Tokens);
      return Token;
    case nkRoot:
      Token->Left = ReferencePrimary(Tokens);
      return Token;
    default:
      return Token;
  }
}

// The three operators share one level and group to the left, so "a*b^c" is (a*b)^c. With nothing
// after the operator, Right stays null.
inline std::unique_ptr<TNode> ReferenceTerm(TTokenizer& Tokens) {
  std::unique_ptr<TNode> Left = ReferencePrimary(Tokens);
  for (;;) {
    std::unique_ptr<TNode> Token = Tokens.NextToken();
    if (!Token) return Left;
    if (Token->Kind != nkMultiply && Token->Kind != nkDivide && Token->Kind != nkPower) {
      Tokens.PushBack(std::move(Token));
      return Left;
    }
    Token->Left = std::move(Left);
    Token->Right = ReferencePrimary(Tokens);
    Left = std::move(Token);
  }
}

inline std::unique_ptr<TNode> ReferenceExpression(TTokenizer& Tokens) {
  std::unique_ptr<TNode> Left = ReferenceTerm(Tokens);
  for (;;) {
    std::unique_ptr<TNode> Token = Tokens.NextToken();
    if (!Token) return Left;
    if (Token->Kind != nkAdd && Token->Kind != nkSubtract && Token->Kind != nkEquals) {
      Tokens.PushBack(std::move(Token));
      return Left;
    }
    Token->Left = std::move(Left);
    Token->Right = ReferenceTerm(Tokens);
    Left = std::move(Token);
  }
}

inline std::string ReferenceText(const TNode* Node);

inline std::string ReferenceParenIfAdditive(const TNode* Node) {
  return IsAdditive(Node) ? "(" + ReferenceText(Node) + ")" : ReferenceText(Node);
}

// For right operands and the operand of a sign or root: a*(b/c) keeps its parentheses, since
// "a*b/c" would parse as (a*b)/c.
inline std::string ReferenceParenIfOperator(const TNode* Node) {
  return IsOperator(Node) ? "(" + ReferenceText(Node) + ")" : ReferenceText(Node);
}

inline std::string ReferenceText(const TNode* Node) {
  if (!Node) return "?";
  switch (Node->Kind) {
    case nkOperand:
      return Node->Text;
    case nkAdd:
    case nkSubtract:
    case nkEquals:
      return ReferenceText(Node->Left.get()) + Node->Text +
             ReferenceParenIfAdditive(Node->Right.get());
    case nkMultiply:
    case nkDivide:
    case nkPower:
      return ReferenceParenIfAdditive(Node->Left.get()) + Node->Text +
             ReferenceParenIfOperator(Node->Right.get());
    case nkNegate:
    case nkUnaryPlus:
    case nkRoot:
      return Node->Text + ReferenceParenIfOperator(Node->Left.get());
    default:
      return "?";
  }
}

}  // namespace quorvel_test
