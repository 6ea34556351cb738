#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "KindTable.h"

class TNode;

// The drawn text of a node: the node's Text itself, or the glyph SetText puts
// for a sign. It reads as the string it stands for and takes one byte.
class TDisplayText {
 public:
  TDisplayText() = default;
  TDisplayText(const TDisplayText&) = delete;
  TDisplayText& operator=(const TDisplayText&) = delete;

  operator const std::string&() const { return String(); }
  inline const std::string& String() const;
  bool empty() const { return String().empty(); }
  std::size_t size() const { return String().size(); }
  const char* data() const { return String().data(); }

  friend bool operator==(const TDisplayText& A, const TDisplayText& B) {
    return A.String() == B.String();
  }
  friend bool operator==(const TDisplayText& A, const std::string& B) { return A.String() == B; }
  friend bool operator==(const TDisplayText& A, const char* B) { return A.String() == B; }
  friend std::ostream& operator<<(std::ostream& Out, const TDisplayText& Text) {
    return Out << Text.String();
  }

 private:
  friend class TNode;
  // The glyph SetText put; 0 for the node's Text.
  static const std::string& Glyph(std::uint8_t Code);
  std::uint8_t FGlyph = 0;
};

// The fields of a TNode but its children, apart so that they have a standard
// layout: DisplayText finds its Text at a fixed distance, and Kind and
// DisplayText share one word, so that a node takes 64 bytes.
struct TNodeFields {
  explicit TNodeFields(std::uint8_t Kind) : Kind(Kind) {}
  std::uint8_t Kind;
  TDisplayText DisplayText;
  std::string Text;
};

const std::string& TDisplayText::String() const {
  if (FGlyph != 0) return Glyph(FGlyph);
  const char* Fields = reinterpret_cast<const char*>(this) - offsetof(TNodeFields, DisplayText);
  return reinterpret_cast<const TNodeFields*>(Fields)->Text;
}

// One node of an expression tree: a token of the formula line, or a placeholder.
// Owns its two children; destroying a node destroys its subtree without recursion.
class TNode : public TNodeFields {
 public:
  explicit TNode(std::uint8_t Kind);
  virtual ~TNode();
  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;

  // Nodes come from chunks that are kept for the next tree once freed, so that
  // a render neither returns its nodes' memory to the system nor faults it in
  // again. A class derived from TNode is allocated as usual.
  static void* operator new(std::size_t Size);
  static void operator delete(void* Node, std::size_t Size) noexcept;
  // How many nodes allocated with new are alive.
  static std::size_t LiveNodes();

  // Sets Text and derives DisplayText: the five one-byte texts "*", "+", "-",
  // "=" and "_" are drawn as the glyphs "×", "＋", "－", "＝" and "－".
  void SetText(std::string_view Value);

  std::unique_ptr<TNode> Left;
  std::unique_ptr<TNode> Right;
};

// nkAdd or nkSubtract. A missing node is neither.
inline bool IsAdditive(const TNode* Node) { return Node && KindBitsOf(Node->Kind).Additive; }
// nkAdd, nkSubtract, nkMultiply, nkDivide or nkPower. A missing node is none.
inline bool IsOperator(const TNode* Node) { return Node && KindBitsOf(Node->Kind).Operator; }

// Whether an operand goes in parentheses under Parens.
inline bool NeedsParens(const TNode* Operand, TParens Parens) {
  switch (Parens) {
    case TParens::IfAdditive:
      return IsAdditive(Operand);
    case TParens::IfOperator:
      return IsOperator(Operand);
    case TParens::Never:
      break;
  }
  return false;
}

// Gives every missing child of every node under `Node` an nkEmpty placeholder;
// placeholders made here stay childless. `Node` must be present.
void FillEmptyChildren(TNode* Node);
