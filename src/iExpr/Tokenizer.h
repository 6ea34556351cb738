#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Node.h"

// Cuts one formula line into tokens, byte by byte, with one token of look-ahead,
// and parses them into an expression tree (the parser's operations are in
// Parser.cpp). Never rejects any input.
class TTokenizer {
 public:
  explicit TTokenizer(const std::string& Source);
  virtual ~TTokenizer();
  TTokenizer(const TTokenizer&) = delete;
  TTokenizer& operator=(const TTokenizer&) = delete;

  // The next token as a new node owned by the caller, or null at the end.
  std::unique_ptr<TNode> NextToken();
  // Gives back the token the last NextToken returned. The slot must be empty.
  void PushBack(std::unique_ptr<TNode> Token);

  // The whole line as a complete tree (placeholders filled in), or null.
  std::unique_ptr<TNode> Parse();
  // One level of the grammar each; results are not yet filled with placeholders.
  std::unique_ptr<TNode> ParseExpression();
  std::unique_ptr<TNode> ParseTerm();
  std::unique_ptr<TNode> ParsePrimary();

  // 1-based index of the last byte consumed; 0 before the first token.
  std::int32_t Position = 0;
  const std::string Source;
  std::unique_ptr<TNode> PushedBack;
};
