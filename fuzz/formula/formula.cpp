// Feeds arbitrary bytes, as one formula line, through the formula language:
// tokenize, parse, print, free. Short lines are also checked against the
// plain recursive definitions. Then the line is typeset on the recording
// canvas, at the start parameters and at parameters and metrics taken from
// the input's first bytes, and written as LaTeX and as MathML.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Draw.h"
#include "FakeCanvas.h"
#include "FuzzSupport.h"
#include "Layout.h"
#include "LinearText.h"
#include "MarkupText.h"
#include "ReferenceGrammar.h"
#include "Render.h"
#include "Tokenizer.h"
#include "TreeNotation.h"
#include "Utils.h"

namespace {

// The reference definitions recurse once per level; keep them to lines
// whose nesting the fuzzer's stack holds with ease.
constexpr std::size_t kReferenceBytes = 2000;

constexpr TInvariants Check("formula");

// Every token is one token byte with its kind, or an operand that starts with
// no blank, holds no token byte, and is drawn as typed.
void CheckToken(const TNode& t) {
  Check(!t.Text.empty() && !t.Left && !t.Right, "token is a childless node with text");
  const auto at = quorvel_test::TokenBytes.find(t.Text[0]);
  if (t.Kind == nkOperand) {
    Check(t.Text[0] != ' ' && at == std::string::npos, "operand starts with an operand byte");
    Check(t.Text.find_first_of(quorvel_test::TokenBytes) == std::string::npos,
          "operand holds no token byte");
    Check(t.DisplayText == t.Text, "operand is drawn as typed");
  } else {
    Check(t.Text.size() == 1 && at != std::string::npos && quorvel_test::TokenKinds[at] == t.Kind,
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

// A 32-bit value from four bytes at `at` (zeros past the end).
std::int32_t Int32At(const std::uint8_t* data, std::size_t size, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    v = (v << 8) | (at + k < size ? data[at + k] : 0);
  }
  return static_cast<std::int32_t>(v);
}

// The marks a tree must get: a text per operand and per drawn sign, three
// segments per radical sign and one bar per fraction, a curve per parenthesis
// the parenthesis table asks for.
struct TMarkCount {
  std::size_t Texts = 0, Lines = 0, Curves = 0;
};

TMarkCount ExpectedMarks(const TNode* root) {
  TMarkCount c;
  std::vector<const TNode*> todo{root};
  while (!todo.empty()) {
    const TNode* n = todo.back();
    todo.pop_back();
    const TNode* L = n->Left.get();
    const TNode* R = n->Right.get();
    std::size_t pairs = 0;
    switch (n->Kind) {
      case nkOperand:
        ++c.Texts;
        continue;
      case nkAdd:
      case nkSubtract:
      case nkEquals:
        ++c.Texts;
        pairs = IsAdditive(R);
        break;
      case nkMultiply:
        ++c.Texts;
        pairs = IsAdditive(L) + IsOperator(R);
        break;
      case nkDivide:
        ++c.Lines;
        pairs = IsOperator(L) + IsOperator(R);
        break;
      case nkPower:
        pairs = IsAdditive(L) + IsOperator(R);
        break;
      case nkNegate:
      case nkUnaryPlus:
        ++c.Texts;
        pairs = IsOperator(L);
        break;
      case nkRoot:
        c.Lines += 3;
        todo.push_back(L);
        continue;
      default:
        continue;
    }
    c.Curves += 2 * pairs;
    todo.push_back(L);
    todo.push_back(R);
  }
  return c;
}

std::size_t CountOf(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++n;
  }
  return n;
}

// One line of valid UTF-8 without control characters.
bool IsCleanText(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8CharLength(text, at);
    if (length == 0 || static_cast<unsigned char>(text[at]) < 0x20 || text[at] == 0x7F)
      return false;
    at += length;
  }
  return true;
}

// Braces close in the order they open and every \left has its \right.
bool LatexGroupsNest(const std::string& latex) {
  std::vector<char> open;
  for (std::size_t at = 0; at < latex.size(); ++at) {
    if (latex[at] == '\\') {
      std::size_t end = at + 1;
      while (end < latex.size() && std::isalpha(static_cast<unsigned char>(latex[end]))) ++end;
      if (end == at + 1) end = at + 2;  // a control symbol
      const std::string command = latex.substr(at + 1, end - at - 1);
      if (command == "left") open.push_back('(');
      if (command == "right") {
        if (open.empty() || open.back() != '(') return false;
        open.pop_back();
      }
      at = end - 1 + (command == "left" || command == "right");
    } else if (latex[at] == '{') {
      open.push_back('{');
    } else if (latex[at] == '}') {
      if (open.empty() || open.back() != '{') return false;
      open.pop_back();
    }
  }
  return open.empty();
}

// Tags close in the order they open; "&" only starts the three references.
bool MathMLTagsNest(const std::string& xml) {
  std::vector<std::string> open;
  for (std::size_t at = 0; at < xml.size(); ++at) {
    if (xml[at] == '&') {
      if (xml.compare(at, 5, "&amp;") != 0 && xml.compare(at, 4, "&lt;") != 0 &&
          xml.compare(at, 4, "&gt;") != 0) {
        return false;
      }
    } else if (xml[at] == '>') {
      return false;
    } else if (xml[at] == '<') {
      const std::size_t end = xml.find('>', at);
      if (end == std::string::npos) return false;
      std::string tag = xml.substr(at + 1, end - at - 1);
      if (tag.empty()) return false;
      if (tag[0] == '/') {
        if (open.empty() || open.back() != tag.substr(1)) return false;
        open.pop_back();
      } else {
        open.push_back(tag.substr(0, tag.find(' ')));
      }
      at = end;
    }
  }
  return open.empty();
}

// The LaTeX and the MathML of a tree hold what its picture holds: a pair of
// parentheses per two curves, a bar per fraction, three segments per radical.
void CheckMarkup(const TNode* tree) {
  const std::string latex = NodeToLatex(tree);
  const std::string mathml = NodeToMathML(tree);
  Check(IsCleanText(latex) && IsCleanText(mathml), "markup is one line of clean UTF-8");
  const TMarkCount marks = ExpectedMarks(tree);
  const std::size_t pairs = CountOf(latex, "\\left(");
  const std::size_t fractions = CountOf(latex, "\\frac{"), roots = CountOf(latex, "\\sqrt{");
  Check(2 * pairs == marks.Curves && fractions + 3 * roots == marks.Lines,
        "LaTeX has the picture's parentheses, fractions and radicals");
  Check(LatexGroupsNest(latex), "LaTeX groups nest");
  Check(CountOf(mathml, "<mo stretchy=\"true\">(</mo>") == pairs &&
            CountOf(mathml, "<mfrac") == fractions && CountOf(mathml, "<msqrt") == roots,
        "MathML has the picture's parentheses, fractions and radicals");
  Check(MathMLTagsNest(mathml), "MathML tags nest");
}

void CheckLayout(const std::string& line, const std::uint8_t* data, std::size_t size) {
  std::string source = line;
  if (!source.empty() && (source[0] == '*' || source[0] == '/' || source[0] == '^')) {
    source.insert(source.begin(), '?');
  }
  TTokenizer tokens(source);
  const std::unique_ptr<TNode> tree = source.empty() ? nullptr : tokens.Parse();
  if (tree) CheckMarkup(tree.get());
  Check(LineToLatex(line) == (tree ? NodeToLatex(tree.get()) : std::string()),
        "a line's LaTeX is its tree's");
  for (int round = 0; round < 2; ++round) {
    TFakeCanvas canvas;
    TLayoutParams params;
    if (round == 1) {
      params = {Int32At(data, size, 0),  Int32At(data, size, 4),  Int32At(data, size, 8),
                Int32At(data, size, 12), Int32At(data, size, 16), Int32At(data, size, 20),
                Int32At(data, size, 24), Int32At(data, size, 28)};
      canvas.CharWidth = Int32At(data, size, 32);
      canvas.Height = Int32At(data, size, 36);
      canvas.Heights["\xC3\x97"] = Int32At(data, size, 40);  // "×"
    }
    const TRect preset{-1, -2, -3, -4};
    TRect rect = preset;
    std::string linear = "preset";
    // The entry, at the start parameters it never changes; then with the
    // parameters passed.
    if (round == 0) {
      RenderFormula(line, linear, canvas, rect);
      Check(CurrentCanvas == &canvas, "the canvas becomes CurrentCanvas");
    } else {
      RenderFormula(line, linear, canvas, rect, params);
    }
    if (!tree) {
      Check(rect == preset && linear == "preset", "no tree leaves the outputs");
      Check(canvas.Marks.empty(), "no tree draws nothing");
      continue;
    }
    const TLayoutTree layout(tree.get(), canvas, params);
    Check(linear == NodeToText(tree.get()), "linear text of the tree");
    Check(rect == (TRect{0, 0, layout.Width(), layout.Height()}), "box is the root's measures");
    TMarkCount drawn;
    for (const TFakeOp& op : canvas.Marks) {
      drawn.Texts += op.Kind == TFakeOp::Text;
      drawn.Lines += op.Kind == TFakeOp::Line;
      drawn.Curves += op.Kind == TFakeOp::Bezier;
      Check(op.Kind != TFakeOp::Fill && op.Kind != TFakeOp::Copy, "only texts, lines, curves");
    }
    const TMarkCount expected = ExpectedMarks(tree.get());
    Check(drawn.Texts == expected.Texts && drawn.Lines == expected.Lines &&
              drawn.Curves == expected.Curves,
          "every node drawn with its marks");
    // Measures taken once per render are the measures taken afresh.
    if (size <= 300) {
      for (const TLayoutTree::TEntry& e : layout.Entries()) {
        const TLayoutTree fresh(e.Node, canvas, params);
        Check(e.Width == fresh.Width() && e.Height == fresh.Height(),
              "cached measures equal fresh ones");
      }
    }
    // Drawing is pure: the same marks again.
    const std::vector<TFakeOp> first = canvas.Marks;
    canvas.Marks.clear();
    DrawLayout(layout, canvas, 0, 0);
    Check(canvas.Marks == first, "drawing again gives the same marks");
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

  // 5. Typeset it.
  CheckLayout(line, data, size);
  return 0;
}
