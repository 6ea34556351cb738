#pragma once

// What each kind of node is, in one table that the linear text, the markups
// and the typesetter all read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Parens.h"

// Kind codes of a TNode. Stored as a byte, so a node may carry a code above 12;
// such a node prints as "?" and is measured like an operand without text.
enum TNodeKind : std::uint8_t {
  nkOperand = 0,
  nkOpenParen = 1,
  nkCloseParen = 2,
  nkAdd = 3,
  nkSubtract = 4,
  nkMultiply = 5,
  nkDivide = 6,
  nkPower = 7,
  nkNegate = 8,
  nkUnaryPlus = 9,
  nkRoot = 10,
  nkEquals = 11,
  nkEmpty = 12,
};

// How the picture shows a node. Blank: the empty place of a placeholder or a
// stray parenthesis leaf (and of a missing child); Nothing: a code no
// tokenizer makes.
enum class TDrawnShape : std::uint8_t {
  Operand,
  Blank,
  Nothing,
  Infix,
  Fraction,
  Power,
  Prefix,
  Root
};

// How the linear text prints a node, its operands under the printed column:
// Leaf its Text; Infix Left, Text, Right; Prefix Text, Left; Unprintable "?".
enum class TPrintedShape : std::uint8_t { Leaf, Infix, Prefix, Unprintable };

// What a markup writes around a node: Open before its first part, Middle
// between the operands of a fraction or a power, Close after its last part.
// An infix node has its sign between its operands, a prefix node before its
// operand; an operand writes its text. Resized: the operands that the markup's
// readers draw smaller unless asked for the size around them, where the
// picture keeps one size.
struct TMarkupPieces {
  std::string_view Open = {}, Middle = {}, Close = {};
  struct {
    bool Left = false, Right = false;
  } Resized = {};
};

// A kind's measuring and drawing rules (Kinds.cpp).
struct TBox;
class TMeasuring;
class TDrawing;
TBox MeasureOperand(TMeasuring& M);
TBox MeasureInfix(TMeasuring& M);
TBox MeasureFraction(TMeasuring& M);
TBox MeasurePower(TMeasuring& M);
TBox MeasurePrefix(TMeasuring& M);
TBox MeasureRoot(TMeasuring& M);
TBox MeasureBlank(TMeasuring& M);
TBox MeasureUnknown(TMeasuring& M);
void DrawOperand(TDrawing& D);
void DrawInfix(TDrawing& D);
void DrawFraction(TDrawing& D);
void DrawPower(TDrawing& D);
void DrawPrefix(TDrawing& D);
void DrawRoot(TDrawing& D);
void DrawNothing(TDrawing& D);

struct TKind {
  TDrawnShape Shape;
  TPrintedShape Printed;
  // Whether the measure and the drawing read the node's Left and its Right
  // child (the printers read what Printed names).
  bool UsesLeft, UsesRight;
  // What the parenthesis rules test an operand for: IfAdditive encloses an
  // additive one, IfOperator an operator.
  bool Additive, Operator;
  TParenRule Parens;
  TBox (*Measure)(TMeasuring&);
  void (*Draw)(TDrawing&);
  TMarkupPieces Latex, MathML;
};

namespace KindRows {
using enum TDrawnShape;
using enum TParens;
constexpr TPrintedShape Leaf = TPrintedShape::Leaf, In = TPrintedShape::Infix,
                        Pre = TPrintedShape::Prefix, None = TPrintedShape::Unprintable;
// The rows of the parenthesis table (Parens.h says why its columns differ).
constexpr TParenRule Sum = {{Never, IfAdditive}, {Never, IfAdditive}};
constexpr TParenRule Product = {{IfAdditive, IfOperator}, {IfAdditive, IfOperator}};
constexpr TParenRule Quotient = {{IfAdditive, IfOperator}, {IfOperator, IfOperator}};
constexpr TParenRule Sign = {{IfOperator, Never}, {IfOperator, Never}};
constexpr TParenRule Radical = {{IfOperator, Never}, {Never, Never}};
constexpr TMarkupPieces Bare = {}, MathRow = {"<mrow>", "", "</mrow>"};
constexpr TMarkupPieces BlankLatex = {"\\square"}, BlankMathML = {"<mi>\u25A1</mi>"};
constexpr TMarkupPieces NothingLatex = {"{}"}, NothingMathML = {"<mrow></mrow>"};
constexpr TMarkupPieces FracLatex = {"\\frac{", "}{", "}"};
constexpr TMarkupPieces FracMathML = {"<mfrac>", "", "</mfrac>", {true, true}};
constexpr TMarkupPieces PowerLatex = {"{", "}^{", "}"};
constexpr TMarkupPieces PowerMathML = {"<msup>", "", "</msup>", {false, true}};
constexpr TMarkupPieces RootLatex = {"\\sqrt{", "", "}"}, RootMathML = {"<msqrt>", "", "</msqrt>"};

// Indexed by kind code; the codes above nkEmpty share the last row. The table,
// KindOf and the bits below belong to each file that includes them (internal
// linkage), so that a row is read where it lies, not through the dynamic
// linker's address table as a shared symbol would be.
// clang-format off
constexpr std::array<TKind, nkEmpty + 2> Table = {{
  // shape    printed uses: left right  additive operator parens
  //  measure          draw           LaTeX         MathML
  {Operand,   Leaf,   false, false,     false,   false,   {},        // nkOperand
   MeasureOperand,  DrawOperand,   Bare,         Bare},
  {Blank,     None,   false, false,     false,   false,   {},        // nkOpenParen
   MeasureBlank,    DrawNothing,   BlankLatex,   BlankMathML},
  {Blank,     None,   false, false,     false,   false,   {},        // nkCloseParen
   MeasureBlank,    DrawNothing,   BlankLatex,   BlankMathML},
  {Infix,     In,     true,  true,      true,    true,    Sum,       // nkAdd
   MeasureInfix,    DrawInfix,     Bare,         MathRow},
  {Infix,     In,     true,  true,      true,    true,    Sum,       // nkSubtract
   MeasureInfix,    DrawInfix,     Bare,         MathRow},
  {Infix,     In,     true,  true,      false,   true,    Product,   // nkMultiply
   MeasureInfix,    DrawInfix,     Bare,         MathRow},
  {Fraction,  In,     true,  true,      false,   true,    Quotient,  // nkDivide
   MeasureFraction, DrawFraction,  FracLatex,    FracMathML},
  {Power,     In,     true,  true,      false,   true,    Product,   // nkPower
   MeasurePower,    DrawPower,     PowerLatex,   PowerMathML},
  {Prefix,    Pre,    true,  true,      false,   false,   Sign,      // nkNegate
   MeasurePrefix,   DrawPrefix,    Bare,         MathRow},
  {Prefix,    Pre,    true,  true,      false,   false,   Sign,      // nkUnaryPlus
   MeasurePrefix,   DrawPrefix,    Bare,         MathRow},
  {Root,      Pre,    true,  false,     false,   false,   Radical,   // nkRoot
   MeasureRoot,     DrawRoot,      RootLatex,    RootMathML},
  {Infix,     In,     true,  true,      false,   false,   Sum,       // nkEquals
   MeasureInfix,    DrawInfix,     Bare,         MathRow},
  {Blank,     None,   false, false,     false,   false,   {},        // nkEmpty
   MeasureBlank,    DrawNothing,   BlankLatex,   BlankMathML},
  {Nothing,   None,   false, false,     false,   false,   {},        // any other code
   MeasureUnknown,  DrawNothing,   NothingLatex, NothingMathML},
}};
// clang-format on
}  // namespace KindRows

static constexpr const TKind& KindOf(std::uint8_t Kind) {
  return KindRows::Table[Kind < nkEmpty + 1 ? Kind : nkEmpty + 1];
}

// The table's small columns for each of the 256 codes a node may carry (those
// above nkEmpty as the last row), two bytes a code, so that the inner loops of
// the layout and the printers read a kind in one load without a bound.
struct TKindBits {
  bool UsesLeft : 1, UsesRight : 1, Additive : 1, Operator : 1;
  TPrintedShape Printed : 2;
  TParens PrintedLeft : 2, PrintedRight : 2;
};
static constexpr std::array<TKindBits, 256> KindBitsOfCode = [] {
  std::array<TKindBits, 256> Bits{};
  for (std::size_t Code = 0; Code < Bits.size(); ++Code) {
    const TKind& Kind = KindOf(static_cast<std::uint8_t>(Code));
    TKindBits& Row = Bits[Code];
    Row.UsesLeft = Kind.UsesLeft;
    Row.UsesRight = Kind.UsesRight;
    Row.Additive = Kind.Additive;
    Row.Operator = Kind.Operator;
    Row.Printed = Kind.Printed;
    Row.PrintedLeft = Kind.Parens.Printed.Left;
    Row.PrintedRight = Kind.Parens.Printed.Right;
  }
  return Bits;
}();
static constexpr TKindBits KindBitsOf(std::uint8_t Kind) { return KindBitsOfCode[Kind]; }
