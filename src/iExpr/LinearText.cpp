#include "LinearText.h"

#include <cstddef>
#include <exception>
#include <vector>

#include "Node.h"
#include "Scratch.h"

namespace {

// Prints a tree into one string without recursion: one frame per node whose
// text is being built, from the root down to the node being printed. A frame
// remembers where its node's text begins, so that when building it fails
// (memory runs out, or the text would outgrow a string) the node's text can
// be replaced by "?" and the printing of the nodes around it goes on.
class TPrinter {
 public:
  explicit TPrinter(std::string& Out) : FOut(Out) {}

  void Print(const TNode* Root, TParens Parens) {
    const bool Enclose = NeedsParens(Root, Parens);
    if (Enclose) FOut += '(';
    Open(Root);
    while (!FFrames.empty()) {
      try {
        Step();
      } catch (const std::exception&) {
        GiveUpInnermost();
      }
    }
    if (Enclose) FOut += ')';
  }

 private:
  struct TFrame {
    const TNode* Node;
    std::size_t Start;  // where the node's text begins in FOut
    std::uint8_t Done;  // pieces of the node already printed
    bool Enclosed;      // whether the operand being printed is in parentheses
  };

  void Open(const TNode* Node) { FFrames.push_back({Node, FOut.size(), 0, false}); }

  // Prints the next piece of the innermost node, or opens its next operand.
  void Step() {
    TFrame& Frame = FFrames.back();
    const TNode* Node = Frame.Node;
    const std::uint8_t Piece = Frame.Done++;
    // A missing node prints as a placeholder does, as "?".
    const TKindBits Kind = KindBitsOf(Node ? Node->Kind : std::uint8_t{nkEmpty});
    switch (Kind.Printed) {
      case TPrintedShape::Unprintable:
        FOut += '?';
        FFrames.pop_back();
        return;
      case TPrintedShape::Leaf:
        FOut += Node->Text;
        FFrames.pop_back();
        return;
      case TPrintedShape::Prefix: {
        const TParens Left = Kind.PrintedLeft;
        if (Piece == 0) {
          FOut += Node->Text;
          OpenOperand(Frame, Node->Left.get(), Left);
        } else {
          CloseOperand(Frame);
          FFrames.pop_back();
        }
        return;
      }
      case TPrintedShape::Infix: {
        const TOperandParens Parens = {Kind.PrintedLeft, Kind.PrintedRight};
        if (Piece == 0) {
          OpenOperand(Frame, Node->Left.get(), Parens.Left);
        } else if (Piece == 1) {
          CloseOperand(Frame);
          FOut += Node->Text;
          OpenOperand(Frame, Node->Right.get(), Parens.Right);
        } else {
          CloseOperand(Frame);
          FFrames.pop_back();
        }
        return;
      }
    }
  }

  // Frame: the innermost frame, whose operand this is; it is no longer the
  // innermost afterwards.
  void OpenOperand(TFrame& Frame, const TNode* Operand, TParens Parens) {
    Frame.Enclosed = NeedsParens(Operand, Parens);
    if (Frame.Enclosed) FOut += '(';
    Open(Operand);
  }

  void CloseOperand(const TFrame& Frame) {
    if (Frame.Enclosed) FOut += ')';
  }

  // The innermost node's text could not be built: it becomes "?". If even
  // that cannot be printed, the node around it fails in turn.
  void GiveUpInnermost() {
    for (;;) {
      const std::size_t Start = FFrames.back().Start;
      FFrames.pop_back();
      FOut.resize(Start);
      try {
        FOut += '?';
        return;
      } catch (const std::exception&) {
        if (FFrames.empty()) throw;
      }
    }
  }

  std::string& FOut;
  TScratch<TFrame> FFramesKept;
  TScratchVector<TFrame>& FFrames = *FFramesKept;
};

void PrintOrMark(const TNode* Node, TParens Parens, std::string& Out) {
  Out.clear();
  try {
    TPrinter(Out).Print(Node, Parens);
  } catch (const std::exception&) {
    Out.assign(1, '?');
  }
}

std::string PrintOrMark(const TNode* Node, TParens Parens) {
  std::string Out;
  PrintOrMark(Node, Parens, Out);
  return Out;
}

}  // namespace

std::string NodeToText(const TNode* Node) { return PrintOrMark(Node, TParens::Never); }

void NodeToText(const TNode* Node, std::string& Out) { PrintOrMark(Node, TParens::Never, Out); }

std::string ParenIfAdditive(const TNode* Node) { return PrintOrMark(Node, TParens::IfAdditive); }

std::string ParenIfOperator(const TNode* Node) { return PrintOrMark(Node, TParens::IfOperator); }
