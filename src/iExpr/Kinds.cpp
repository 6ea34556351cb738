#include "Kinds.h"

#include <algorithm>
#include <array>

#include "KindTable.h"
#include "Saturate.h"

// Defined here, where every use is, so that they are inlined.
std::int32_t TLayoutTree::TEntry::Right() const {
  return Children >= 0 && KindBitsOf(Node->Kind).UsesRight && Node->Right ? Children : -1;
}

std::int32_t TLayoutTree::TEntry::Left() const {
  if (Children < 0 || !KindBitsOf(Node->Kind).UsesLeft || !Node->Left) return -1;
  return Right() < 0 ? Children : Children + 1;
}

std::int32_t TLayoutTree::WidthOf(std::int32_t Index) const {
  return Index < 0 ? FParams.ParenWidth : (*FEntries)[Index].Width;
}

std::int32_t TLayoutTree::HeightOf(std::int32_t Index) const {
  return Index < 0 ? FParams.ParenWidth : (*FEntries)[Index].Height;
}

// Layout arithmetic runs in 64 bits; results are saturated where they are kept.
using TInt = std::int64_t;

// A node as its kind's rules see it: the parameters, the node, its children's
// measures (ParenWidth for a placeholder or a child the kind does not use) and
// whether the drawn-parenthesis table encloses each child.
struct TNodeView {
  TNodeView(const TLayoutTree& Tree, const TLayoutTree::TEntry& Entry, const TKind& Kind)
      : TNodeView(Tree, Entry, Kind.UsesLeft ? Entry.Node->Left.get() : nullptr,
                  Kind.UsesRight ? Entry.Node->Right.get() : nullptr, Kind.Parens.Drawn) {}
  // Left and Right: the children the kind uses, null for none; their entries
  // follow Entry.Children, the right one first.
  TNodeView(const TLayoutTree& Tree, const TLayoutTree::TEntry& Entry, const TNode* Left,
            const TNode* Right, TOperandParens Drawn)
      : TNodeView(Tree, Entry, Left ? Entry.Children + (Right ? 1 : 0) : -1,
                  Right ? Entry.Children : -1, Drawn) {}
  TNodeView(const TLayoutTree& Tree, const TLayoutTree::TEntry& Entry, std::int32_t Left,
            std::int32_t Right, TOperandParens Drawn)
      : P(Tree.Params()),
        Node(*Entry.Node),
        LeftIndex(Left),
        RightIndex(Right),
        WL(Tree.WidthOf(Left)),
        HL(Tree.HeightOf(Left)),
        WR(Tree.WidthOf(Right)),
        HR(Tree.HeightOf(Right)),
        EncloseLeft(NeedsParens(Node.Left.get(), Drawn.Left)),
        EncloseRight(NeedsParens(Node.Right.get(), Drawn.Right)) {}

  // The width the parentheses add around an operand the table encloses.
  TInt LeftAllowance() const { return EncloseLeft ? ParenAllowance(P) : 0; }
  TInt RightAllowance() const { return EncloseRight ? ParenAllowance(P) : 0; }

  const TLayoutParams& P;
  const TNode& Node;
  const std::int32_t LeftIndex, RightIndex;  // entries of the children, -1 for none
  const TInt WL, HL, WR, HR;
  const bool EncloseLeft, EncloseRight;
};

struct TBox {
  TInt Width;
  TInt Height;
};

// What a measuring rule sees: the node, and its texts' measures on the canvas.
class TMeasuring : public TNodeView {
 public:
  TMeasuring(const TLayoutTree& Tree, TLayoutTree::TEntry& Entry, const TKind& Kind,
             TCanvas& Canvas)
      : TNodeView(Tree, Entry, Kind), FEntry(Entry), FCanvas(Canvas) {}
  // The width of DisplayText, kept for the drawing.
  TInt DisplayWidth() { return FEntry.TextWidth = FCanvas.TextWidth(Node.DisplayText); }
  TInt TextHeight() { return FCanvas.TextHeight(Node.Text); }
  TInt EmptyTextWidth() { return FCanvas.TextWidth(std::string()); }
  TInt EmptyTextHeight() { return FCanvas.TextHeight(std::string()); }

 private:
  TLayoutTree::TEntry& FEntry;
  TCanvas& FCanvas;
};

enum class TOperand : std::uint8_t { Left, Right };

// What a drawing rule sees: the node with its own measures, and the steps it
// appends at the node's origin (X, Y). Positions (DX, DY) are relative to it.
class TDrawing : public TNodeView {
 public:
  TDrawing(const TLayoutTree& Tree, const TLayoutTree::TEntry& Entry, const TKind& Kind,
           TCanvas& Canvas, TInt X, TInt Y, const std::optional<TRect>& Bounds,
           TScratchVector<TStep>& Steps)
      : TNodeView(Tree, Entry, Kind),
        Width(Entry.Width),
        Height(Entry.Height),
        TW(Entry.TextWidth),
        FTree(Tree),
        FCanvas(Canvas),
        FX(X),
        FY(Y),
        FBounds(Bounds),
        FSteps(Steps) {}

  // The height of DisplayText, which a sign is centred by.
  TInt DisplayHeight() { return FCanvas.TextHeight(Node.DisplayText); }

  void TextAt(TInt DX, TInt DY) {
    FSteps.push_back({TStep::Text, psOpen, 0, PointAt(DX, DY), &Node.DisplayText.String()});
  }
  void LineAt(TInt PX, TInt PY, TInt QX, TInt QY) {
    FSteps.push_back({TStep::Line, psOpen, 0,
                      TRect{SaturateInt32(FX + PX), SaturateInt32(FY + PY), SaturateInt32(FX + QX),
                            SaturateInt32(FY + QY)},
                      nullptr});
  }
  // The operand at (DX, DY); a placeholder draws nothing.
  void OperandAt(TOperand Side, TInt DX, TInt DY) {
    const std::int32_t Index = Side == TOperand::Left ? LeftIndex : RightIndex;
    if (Index < 0) return;
    const TLayoutTree::TEntry& Child = FTree.Entries()[Index];
    switch (Child.Node->Kind) {
      case nkEmpty:
        return;
      case nkOperand: {
        const TRect At = PointAt(DX, DY);
        if (OutsideBounds(FBounds, At.Left, Child.Width)) return;
        FSteps.push_back({TStep::Text, psOpen, 0, At, &Child.Node->DisplayText.String()});
        return;
      }
      default:
        FSteps.push_back({TStep::Child, psOpen, Index, PointAt(DX, DY), nullptr});
        return;
    }
  }
  // The operand at (DX, DY) and, where the table encloses it, a parenthesis as
  // tall as the operand on each side with `Gap` between it and the operand,
  // the parentheses' tops at ParenTop. Returns the x just after the last part.
  TInt EnclosedAt(TOperand Side, TInt DX, TInt DY, TInt Gap, TInt ParenTop) {
    const bool Left = Side == TOperand::Left;
    const TInt W = Left ? WL : WR;
    const TInt H = Left ? HL : HR;
    if (!(Left ? EncloseLeft : EncloseRight)) {
      OperandAt(Side, DX, DY);
      return DX + W;
    }
    ParenAt(DX, ParenTop, H, psOpen);
    DX += P.ParenWidth + Gap;
    OperandAt(Side, DX, DY);
    DX += W + Gap;
    ParenAt(DX, ParenTop, H, psClose);
    return DX + P.ParenWidth;
  }
  TInt EnclosedAt(TOperand Side, TInt DX, TInt DY, TInt Gap) {
    return EnclosedAt(Side, DX, DY, Gap, DY);
  }

  const TInt Width, Height;  // the node's own measures
  const TInt TW;             // the width of DisplayText

 private:
  TRect PointAt(TInt DX, TInt DY) const {
    return TRect{SaturateInt32(FX + DX), SaturateInt32(FY + DY), 0, 0};
  }
  // A parenthesis ParenWidth wide and `H` high with its top-left at (DX, DY).
  void ParenAt(TInt DX, TInt DY, TInt H, ParenSide Side) {
    const std::int32_t Left = SaturateInt32(FX + DX);
    const std::int32_t Top = SaturateInt32(FY + DY);
    FSteps.push_back({TStep::Paren, Side, 0,
                      TRect{Left, Top, SaturateInt32(std::int64_t{Left} + P.ParenWidth),
                            SaturateInt32(std::int64_t{Top} + H)},
                      nullptr});
  }

  const TLayoutTree& FTree;
  TCanvas& FCanvas;
  const TInt FX, FY;
  const std::optional<TRect>& FBounds;
  TScratchVector<TStep>& FSteps;
};

// The rules of each kind: how it is measured, and how it is drawn across exactly
// that box (the exceptions are named where they occur). Steps are drawn in the
// order given, later marks over earlier ones.

// nkOperand: its text.
TBox MeasureOperand(TMeasuring& M) { return {M.DisplayWidth(), M.TextHeight()}; }

void DrawOperand(TDrawing& D) { D.TextAt(0, 0); }

// nkAdd, nkSubtract, nkEquals, nkMultiply: left operand, sign, right operand,
// OperatorGap on each side of the sign, each part centred in the taller
// operand's height. The parentheses around the right operand of "+", "-" and
// "=" touch it: the two ParenGapY that the width allows for stay blank at the
// node's right end.
static TInt RightParenGap(const TNodeView& V) {
  return V.Node.Kind == nkMultiply ? V.P.ParenGapY : 0;
}

TBox MeasureInfix(TMeasuring& M) {
  return {M.WL + M.LeftAllowance() + M.P.OperatorGap + M.DisplayWidth() + M.P.OperatorGap + M.WR +
              M.RightAllowance(),
          std::max(M.HL, M.HR)};
}

void DrawInfix(TDrawing& D) {
  const TInt H = std::max(D.HL, D.HR);
  TInt X = D.EnclosedAt(TOperand::Left, 0, (H - D.HL) / 2, D.P.ParenGapY);
  X += D.P.OperatorGap;
  D.TextAt(X, (H - D.DisplayHeight()) / 2);
  X += D.TW + D.P.OperatorGap;
  D.EnclosedAt(TOperand::Right, X, (H - D.HR) / 2, RightParenGap(D));
}

// nkDivide: numerator over denominator, each with its parentheses centred in
// the width; the bar between them runs the whole width, FractionOverhang beyond
// the wider part on each side. The sign is not drawn.
TBox MeasureFraction(TMeasuring& M) {
  return {std::max(M.WL + M.LeftAllowance(), M.WR + M.RightAllowance()) +
              2 * TInt{M.P.FractionOverhang},
          M.HL + M.HR + 2 * TInt{M.P.FractionGap}};
}

void DrawFraction(TDrawing& D) {
  const TInt W = D.Width;
  D.EnclosedAt(TOperand::Left, (W - (D.WL + D.LeftAllowance())) / 2, 0, D.P.ParenGapY);
  D.EnclosedAt(TOperand::Right, (W - (D.WR + D.RightAllowance())) / 2,
               D.HL + 2 * TInt{D.P.FractionGap}, D.P.ParenGapY);
  // Without its end pixel the bar covers columns 0 to W - 1.
  const TInt Bar = D.HL + D.P.FractionGap;
  D.LineAt(0, Bar, W, Bar);
}

// nkPower: the base lowered by half the exponent's height, the exponent raised
// at its right in the same font; no sign, no gap. An exponent more than twice
// as tall as its base reaches below the box.
TBox MeasurePower(TMeasuring& M) {
  return {M.WL + M.LeftAllowance() + M.WR + M.RightAllowance(), M.HL + M.HR / 2};
}

void DrawPower(TDrawing& D) {
  const TInt X = D.EnclosedAt(TOperand::Left, 0, D.HR / 2, D.P.ParenGapY);
  D.EnclosedAt(TOperand::Right, X, 0, D.P.ParenGapY);
}

// nkNegate, nkUnaryPlus: the sign, OperatorGap, the operand; sign and operand
// centred in the taller of the operand and the placeholder Right, while the
// parentheses start at the node's top. With ParenWidth taller than the operand
// both reach below the box, which is the operand's height.
TBox MeasurePrefix(TMeasuring& M) {
  return {M.DisplayWidth() + M.P.OperatorGap + M.WL + M.LeftAllowance(), M.HL};
}

void DrawPrefix(TDrawing& D) {
  const TInt H = std::max(D.HL, D.HR);
  D.TextAt(0, (H - D.DisplayHeight()) / 2);
  D.EnclosedAt(TOperand::Left, D.TW + D.P.OperatorGap, (H - D.HL) / 2, D.P.ParenGapY, 0);
}

// nkRoot: a tick from RootTick above the bottom down to the foot of a stroke
// at x = RootTick over the full height, an overbar along the top to the right
// edge, and the radicand inside with RootGap all round, never in parentheses.
TBox MeasureRoot(TMeasuring& M) {
  return {TInt{M.P.RootTick} + M.P.RootGap + M.WL + M.P.RootGap, M.HL + 2 * TInt{M.P.RootGap}};
}

void DrawRoot(TDrawing& D) {
  const TInt H = D.Height, Tick = D.P.RootTick, Gap = D.P.RootGap;
  D.LineAt(0, H - Tick, Tick, H);
  D.LineAt(Tick, 0, Tick, H);
  D.LineAt(Tick, 0, Tick + D.WL + 2 * Gap, 0);
  D.OperandAt(TOperand::Left, Tick + Gap, Gap);
}

// nkEmpty, and a stray nkOpenParen or nkCloseParen: a blank ParenWidth square.
TBox MeasureBlank(TMeasuring& M) { return {M.P.ParenWidth, M.P.ParenWidth}; }

// A stray parenthesis and a placeholder draw nothing.
void DrawNothing(TDrawing&) {}

// A code no tokenizer makes: an operand without text, drawn as nothing.
TBox MeasureUnknown(TMeasuring& M) { return {M.EmptyTextWidth(), M.EmptyTextHeight()}; }

void MeasureEntry(TLayoutTree::TEntry& Entry, const TLayoutTree& Tree, TCanvas& Canvas) {
  // The two kinds most nodes are, measured without a view of their children.
  switch (Entry.Node->Kind) {
    case nkEmpty:
      Entry.Width = Entry.Height = Tree.Params().ParenWidth;
      return;
    case nkOperand:
      Entry.Width = Entry.TextWidth = Canvas.TextWidth(Entry.Node->DisplayText);
      Entry.Height = Canvas.TextHeight(Entry.Node->Text);
      return;
    default:
      break;
  }
  const TKind& Kind = KindOf(Entry.Node->Kind);
  TMeasuring M(Tree, Entry, Kind, Canvas);
  const TBox Box = Kind.Measure(M);
  Entry.Width = SaturateInt32(Box.Width);
  Entry.Height = SaturateInt32(Box.Height);
}

void AppendSteps(const TLayoutTree& Tree, const TLayoutTree::TEntry& Entry, TCanvas& Canvas,
                 std::int32_t X, std::int32_t Y, const std::optional<TRect>& Bounds,
                 TScratchVector<TStep>& Steps) {
  if (Entry.Node->Kind == nkOperand) {
    Steps.push_back({TStep::Text, psOpen, 0, TRect{X, Y, 0, 0}, &Entry.Node->DisplayText.String()});
    return;
  }
  const TKind& Kind = KindOf(Entry.Node->Kind);
  TDrawing D(Tree, Entry, Kind, Canvas, X, Y, Bounds, Steps);
  Kind.Draw(D);
}
