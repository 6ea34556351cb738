// Feeds arbitrary bytes, as one formula line, through the formula language:
// tokenize, parse, print, free. Short lines are also checked against the
// plain recursive definitions.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "LinearText.h"
#include "ReferenceGrammar.h"
#include "Tokenizer.h"
#include "TreeNotation.h"

namespace {

// The reference definitions recurse once per level; keep them to lines
// whose nesting the fuzzer's stack holds with ease.
constexpr std::size_t kReferenceBytes = 2000;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "formula invariant broken: %s\n", what);
    std::abort();
  }
}

// Every token is one token byte with its kind, or an operand that starts with
// no blank, holds no token byte, and is drawn as typed.
void CheckToken(const TNode& t) {
  Check(!t.Text.empty() && !t.Left && !t.Right, "token is a childless node with text");
  const auto at = quorvel_test::kTokenBytes.find(t.Text[0]);
  if (t.Kind == nkOperand) {
    Check(t.Text[0] != ' ' && at == std::string::npos, "operand starts with an operand byte");
    Check(t.Text.find_first_of(quorvel_test::kTokenBytes) == std::string::npos,
          "operand holds no token byte");
    Check(t.DisplayText == t.Text, "operand is drawn as typed");
  } else {
    Check(t.Text.size() == 1 && at != std::string::npos && quorvel_test::kTokenKinds[at] == t.Kind,
          "token byte has its kind");
  }
}

void CheckTokens(const std::string& line) {
  TTokenizer tokens(line);
  quorvel_test::TByteTokenizer reference(line);
  const bool compare = line.size() <= kReferenceBytes;
  for (;;) {
    auto t = tokens.NextToken();
    Check(tokens.Position >= 1, "Position moves on every read");
    if (compare) {
      auto r = reference.NextToken();
      Check(tokens.Position == reference.Position, "Position as byte by byte");
      Check((t == nullptr) == (r == nullptr), "end of line as byte by byte");
      if (t) Check(t->Text == r->Text && t->Kind == r->Kind, "token as byte by byte");
    }
    if (!t) break;
    CheckToken(*t);
  }
  Check(tokens.NextToken() == nullptr, "the end stays the end");
}

// A parsed tree is complete, holds no "(" and only tokens and placeholders.
void CheckTree(const TNode* root) {
  Check(quorvel_test::IsCompleteTree(root), "tree is complete");
  std::vector<const TNode*> todo{root};
  while (!todo.empty()) {
    const TNode* n = todo.back();
    todo.pop_back();
    Check(n->Kind <= nkEmpty && n->Kind != nkOpenParen, "tree holds no parenthesis token");
    if (n->Kind == nkEmpty) {
      Check(n->Text.empty() && n->DisplayText.empty(), "placeholder has no text");
      continue;
    }
    TNode plain(n->Kind);
    plain.SetText(n->Text);
    Check(plain.DisplayText == n->DisplayText, "node is drawn with its glyph");
    todo.push_back(n->Left.get());
    todo.push_back(n->Right.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const bool compare = size <= kReferenceBytes;

  // 1. Tokenize the whole line.
  CheckTokens(line);

  // 2. Parse it; at most the token that ended the formula waits.
  TTokenizer tokens(line);
  std::unique_ptr<TNode> root = tokens.Parse();
  if (root) CheckTree(root.get());
  if (compare) {
    TTokenizer again(line);
    std::unique_ptr<TNode> expected = quorvel_test::ReferenceExpression(again);
    if (expected) FillEmptyChildren(expected.get());
    Check(quorvel_test::TreeNotation(root.get(), true) ==
              quorvel_test::TreeNotation(expected.get(), true),
          "tree as by recursive descent");
    Check(tokens.Position == again.Position, "formula ends where recursive descent ends it");
  }

  // 3. Print it.
  if (root) {
    const std::string text = NodeToText(root.get());
    Check(!text.empty(), "a tree has a text");
    if (compare) Check(text == quorvel_test::ReferenceText(root.get()), "text as defined");
    // The text is a formula line too.
    TTokenizer reread(text);
    std::unique_ptr<TNode> back = reread.Parse();
    Check(back != nullptr, "printed text reads back as a tree");
  }

  // 4. Free the tree, then the tokenizer with its pending token.
  root.reset();
  return 0;
}
