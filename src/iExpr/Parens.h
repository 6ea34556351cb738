#pragma once

#include <cstdint>

// When an operand goes in parentheses.
enum class TParens : std::uint8_t {
  Never,
  IfAdditive,  // when it is nkAdd or nkSubtract
  IfOperator,  // when it is one of nkAdd to nkPower
};

struct TOperandParens {
  TParens Left = TParens::Never;
  TParens Right = TParens::Never;
};

// The parentheses of a kind's operands (its row of the kind table): printed in
// the linear text, drawn in the picture (measuring, drawing and the markups
// share the drawn column). The two columns differ in two rows only, on
// purpose: a fraction draws any operator above or below its bar in
// parentheses, while the linear text needs them only where "/" would
// otherwise group differently; the radical's overbar shows how far the
// radicand reaches, while the linear "|" binds tighter than any operator.
// Kinds without operands (and codes above nkEmpty) enclose nothing.
struct TParenRule {
  TOperandParens Printed;
  TOperandParens Drawn;
};
