#pragma once

#include <cstdint>

#include "Node.h"

// When an operand goes in parentheses.
enum class TParens : std::uint8_t {
  Never,
  IfAdditive,  // when it is nkAdd or nkSubtract
  IfOperator,  // when it is one of nkAdd to nkPower
};

constexpr bool NeedsParens(const TNode* Operand, TParens Parens) {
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

struct TOperandParens {
  TParens Left = TParens::Never;
  TParens Right = TParens::Never;
};

// The parentheses of each kind's operands: printed in the linear text, drawn
// in the picture (measuring and drawing share the drawn column). The two
// columns differ in two rows only, on purpose: a fraction draws any operator
// above or below its bar in parentheses, while the linear text needs them only
// where "/" would otherwise group differently; the radical's overbar shows
// how far the radicand reaches, while the linear "|" binds tighter than any
// operator. Kinds without operands (and codes above nkEmpty) enclose nothing.
struct TParenRule {
  TOperandParens Printed;
  TOperandParens Drawn;
};

constexpr TParenRule ParenRule(std::uint8_t Kind) {
  using enum TParens;
  // clang-format off
  switch (Kind) {
    //                                  printed: Left, Right        drawn: Left, Right
    case nkAdd: case nkSubtract:
    case nkEquals:                return {{Never,      IfAdditive}, {Never,      IfAdditive}};
    case nkMultiply: case nkPower: return {{IfAdditive, IfOperator}, {IfAdditive, IfOperator}};
    case nkDivide:                return {{IfAdditive, IfOperator}, {IfOperator, IfOperator}};
    case nkNegate:
    case nkUnaryPlus:             return {{IfOperator, Never},      {IfOperator, Never}};
    case nkRoot:                  return {{IfOperator, Never},      {Never,      Never}};
    default:                      return {};
  }
  // clang-format on
}
