#include "LinearText.h"

#include <cstddef>
#include <exception>
#include <vector>

namespace {

enum class TParens : std::uint8_t { None, IfAdditive, IfOperator };

bool NeedsParens(const TNode* node, TParens parens) {
  switch (parens) {
    case TParens::IfAdditive:
      return IsAdditive(node);
    case TParens::IfOperator:
      return IsOperator(node);
    case TParens::None:
      break;
  }
  return false;
}

// How a node of each kind prints: its Left operand under the Left test, then
// Text, then its Right operand under the Right test.
//
//   nkOperand                    Text
//   nkAdd, nkSubtract, nkEquals  Left, Text, Right if additive in parentheses
//   nkMultiply, nkDivide,        Left if additive in parentheses, Text,
//     nkPower                      Right if an operator in parentheses
//   nkNegate, nkUnaryPlus,       Text, Left if an operator in parentheses
//     nkRoot
//   anything else, or missing    "?"
enum class TShape : std::uint8_t { Leaf, Infix, Prefix, Unprintable };

struct TForm {
  TShape Shape;
  TParens Left;
  TParens Right;
};

TForm FormOf(const TNode* node) {
  if (!node) return {TShape::Unprintable, TParens::None, TParens::None};
  switch (node->Kind) {
    case nkOperand:
      return {TShape::Leaf, TParens::None, TParens::None};
    case nkAdd:
    case nkSubtract:
    case nkEquals:
      return {TShape::Infix, TParens::None, TParens::IfAdditive};
    case nkMultiply:
    case nkDivide:
    case nkPower:
      return {TShape::Infix, TParens::IfAdditive, TParens::IfOperator};
    case nkNegate:
    case nkUnaryPlus:
    case nkRoot:
      return {TShape::Prefix, TParens::IfOperator, TParens::None};
    default:
      return {TShape::Unprintable, TParens::None, TParens::None};
  }
}

// Prints a tree into one string without recursion: one frame per node whose
// text is being built, from the root down to the node being printed. A frame
// remembers where its node's text begins, so that when building it fails
// (memory runs out, or the text would outgrow a string) the node's text can
// be replaced by "?" and the printing of the nodes around it goes on.
class TPrinter {
 public:
  std::string Print(const TNode* root, TParens parens) {
    const bool enclose = NeedsParens(root, parens);
    if (enclose) Out += '(';
    Open(root);
    while (!Frames.empty()) {
      try {
        Step();
      } catch (const std::exception&) {
        GiveUpInnermost();
      }
    }
    if (enclose) Out += ')';
    return std::move(Out);
  }

 private:
  struct TFrame {
    const TNode* Node;
    std::size_t Start;  // where the node's text begins in Out
    std::uint8_t Done;  // pieces of the node already printed
  };

  void Open(const TNode* node) { Frames.push_back({node, Out.size(), 0}); }

  // Prints the next piece of the innermost node, or opens its next operand.
  void Step() {
    TFrame& frame = Frames.back();
    const TNode* node = frame.Node;
    const TForm form = FormOf(node);
    const std::uint8_t piece = frame.Done++;
    switch (form.Shape) {
      case TShape::Unprintable:
        Out += '?';
        Frames.pop_back();
        return;
      case TShape::Leaf:
        Out += node->Text;
        Frames.pop_back();
        return;
      case TShape::Prefix:
        if (piece == 0) {
          Out += node->Text;
          OpenOperand(node->Left.get(), form.Left);
        } else {
          CloseOperand(node->Left.get(), form.Left);
          Frames.pop_back();
        }
        return;
      case TShape::Infix:
        if (piece == 0) {
          OpenOperand(node->Left.get(), form.Left);
        } else if (piece == 1) {
          CloseOperand(node->Left.get(), form.Left);
          Out += node->Text;
          OpenOperand(node->Right.get(), form.Right);
        } else {
          CloseOperand(node->Right.get(), form.Right);
          Frames.pop_back();
        }
        return;
    }
  }

  void OpenOperand(const TNode* operand, TParens parens) {
    if (NeedsParens(operand, parens)) Out += '(';
    Open(operand);
  }

  void CloseOperand(const TNode* operand, TParens parens) {
    if (NeedsParens(operand, parens)) Out += ')';
  }

  // The innermost node's text could not be built: it becomes "?". If even
  // that cannot be printed, the node around it fails in turn.
  void GiveUpInnermost() {
    for (;;) {
      const std::size_t start = Frames.back().Start;
      Frames.pop_back();
      Out.resize(start);
      try {
        Out += '?';
        return;
      } catch (const std::exception&) {
        if (Frames.empty()) throw;
      }
    }
  }

  std::string Out;
  std::vector<TFrame> Frames;
};

std::string PrintOrMark(const TNode* node, TParens parens) {
  try {
    return TPrinter().Print(node, parens);
  } catch (const std::exception&) {
    return "?";
  }
}

}  // namespace

std::string NodeToText(const TNode* node) { return PrintOrMark(node, TParens::None); }

std::string ParenIfAdditive(const TNode* node) { return PrintOrMark(node, TParens::IfAdditive); }

std::string ParenIfOperator(const TNode* node) { return PrintOrMark(node, TParens::IfOperator); }
