#include "Draw.h"

#include <algorithm>
#include <vector>

#include "Graph.h"
#include "Saturate.h"

void DrawParen(const TRect& Rect, ParenSide Side) {
  if (!CurrentCanvas) return;
  const TPoint points[4] = {
      Side == psOpen ? RectTopRight(Rect) : RectTopLeft(Rect),
      Side == psOpen ? RectTopLeft(Rect) : RectTopRight(Rect),
      Side == psOpen ? RectBottomLeft(Rect) : RectBottomRight(Rect),
      Side == psOpen ? RectBottomRight(Rect) : RectBottomLeft(Rect),
  };
  CurrentCanvas->PolyBezier(points);
}

namespace {

// One step of drawing, with canvas coordinates: drawing a node queues its steps
// in their order, so that the walk needs no recursion however deep the tree is.
struct TStep {
  enum TKind : std::uint8_t { Child, Text, Line, Paren };
  TKind Kind = Child;
  ParenSide Side = psOpen;
  std::int32_t Index = 0;  // Child: the entry to draw
  TRect Box;               // Child, Text: top-left; Line: from-to; Paren: its rectangle
  const std::string* S = nullptr;
};

// The steps of one node at origin (X, Y), in drawing order.
class TNodeSteps {
 public:
  TNodeSteps(const TLayoutTree& tree, const TLayoutTree::TEntry& e, std::int64_t X, std::int64_t Y,
             std::vector<TStep>& out)
      : Tree(tree), E(e), X(X), Y(Y), Out(out) {}

  void ChildAt(std::int32_t index, std::int64_t dx, std::int64_t dy) {
    // A placeholder (or a missing child) draws nothing.
    if (index < 0 || Tree.Entries()[index].Node->Kind == nkEmpty) return;
    Out.push_back({TStep::Child, psOpen, index, Point(dx, dy), nullptr});
  }
  void TextAt(std::int64_t dx, std::int64_t dy) {
    Out.push_back({TStep::Text, psOpen, 0, Point(dx, dy), &E.Node->DisplayText});
  }
  void LineAt(std::int64_t px, std::int64_t py, std::int64_t qx, std::int64_t qy) {
    Out.push_back({TStep::Line, psOpen, 0,
                   TRect{SaturateInt32(X + px), SaturateInt32(Y + py), SaturateInt32(X + qx),
                         SaturateInt32(Y + qy)},
                   nullptr});
  }
  // A parenthesis ParenWidth wide and `height` high with its top-left at (dx, dy).
  void ParenAt(std::int64_t dx, std::int64_t dy, std::int64_t height, ParenSide side) {
    const std::int32_t left = SaturateInt32(X + dx);
    const std::int32_t top = SaturateInt32(Y + dy);
    Out.push_back({TStep::Paren, side, 0,
                   TRect{left, top, SaturateInt32(std::int64_t{left} + LayoutParams.ParenWidth),
                         SaturateInt32(std::int64_t{top} + height)},
                   nullptr});
  }

 private:
  TRect Point(std::int64_t dx, std::int64_t dy) const {
    return TRect{SaturateInt32(X + dx), SaturateInt32(Y + dy), 0, 0};
  }
  const TLayoutTree& Tree;
  const TLayoutTree::TEntry& E;
  const std::int64_t X, Y;
  std::vector<TStep>& Out;
};

// Appends the steps of entry `e` at (X, Y) to `out`, in drawing order.
void NodeSteps(const TLayoutTree& tree, const TLayoutTree::TEntry& e, std::int32_t X,
               std::int32_t Y, std::vector<TStep>& out) {
  const TLayoutParams& p = LayoutParams;
  const TNode& n = *e.Node;
  const TNode* L = n.Left.get();
  const TNode* R = n.Right.get();
  const std::int64_t hL = tree.HeightOf(e.Left), wL = tree.WidthOf(e.Left);
  const std::int64_t hR = tree.HeightOf(e.Right), wR = tree.WidthOf(e.Right);
  const std::int64_t tw = e.TextWidth;
  const std::int64_t H = std::max(hL, hR);
  const std::int64_t PW = p.ParenWidth, GY = p.ParenGapY;
  const std::int64_t A = ParenAllowance();
  TNodeSteps s(tree, e, X, Y, out);
  std::int64_t x = 0;
  switch (n.Kind) {
    case nkOperand:
      s.TextAt(0, 0);
      break;
    case nkAdd:
    case nkSubtract:
    case nkEquals: {
      const std::int64_t th = CanvasTextHeight(n.DisplayText);
      s.ChildAt(e.Left, 0, (H - hL) / 2);
      x = wL + p.OperatorGap;
      s.TextAt(x, (H - th) / 2);
      x += tw + p.OperatorGap;
      const std::int64_t yR = (H - hR) / 2;
      // The parentheses touch the enclosed operand: the two ParenGapY that the
      // width allows for stay blank at the node's right end.
      if (IsAdditive(R)) {
        s.ParenAt(x, yR, hR, psOpen);
        x += PW;
      }
      s.ChildAt(e.Right, x, yR);
      x += wR;
      if (IsAdditive(R)) s.ParenAt(x, yR, hR, psClose);
      break;
    }
    case nkMultiply: {
      const std::int64_t th = CanvasTextHeight(n.DisplayText);
      const std::int64_t yL = (H - hL) / 2;
      if (IsAdditive(L)) {
        s.ParenAt(0, yL, hL, psOpen);
        x = PW + GY;
      }
      s.ChildAt(e.Left, x, yL);
      x += wL;
      if (IsAdditive(L)) {
        x += GY;
        s.ParenAt(x, yL, hL, psClose);
        x += PW;
      }
      x += p.OperatorGap;
      s.TextAt(x, (H - th) / 2);
      x += tw + p.OperatorGap;
      const std::int64_t yR = (H - hR) / 2;
      if (IsOperator(R)) {
        s.ParenAt(x, yR, hR, psOpen);
        x += PW + GY;
      }
      s.ChildAt(e.Right, x, yR);
      x += wR;
      if (IsOperator(R)) {
        x += GY;
        s.ParenAt(x, yR, hR, psClose);
      }
      break;
    }
    case nkDivide: {
      const std::int64_t wL1 = wL + (IsOperator(L) ? A : 0);
      const std::int64_t wR1 = wR + (IsOperator(R) ? A : 0);
      const std::int64_t W = e.Width;
      x = (W - wL1) / 2;
      if (IsOperator(L)) {
        s.ParenAt(x, 0, hL, psOpen);
        x += PW + GY;
      }
      s.ChildAt(e.Left, x, 0);
      x += wL;
      if (IsOperator(L)) {
        x += GY;
        s.ParenAt(x, 0, hL, psClose);
      }
      x = (W - wR1) / 2;
      const std::int64_t yR = hL + 2 * std::int64_t{p.FractionGap};
      if (IsOperator(R)) {
        s.ParenAt(x, yR, hR, psOpen);
        x += PW + GY;
      }
      s.ChildAt(e.Right, x, yR);
      x += wR;
      if (IsOperator(R)) {
        x += GY;
        s.ParenAt(x, yR, hR, psClose);
      }
      // Without its end pixel the bar covers columns 0 to W - 1.
      s.LineAt(0, hL + p.FractionGap, W, hL + p.FractionGap);
      break;
    }
    case nkPower: {
      const std::int64_t yB = hR / 2;
      if (IsAdditive(L)) {
        s.ParenAt(0, yB, hL, psOpen);
        x = PW + GY;
      }
      s.ChildAt(e.Left, x, yB);
      x += wL;
      if (IsAdditive(L)) {
        x += GY;
        s.ParenAt(x, yB, hL, psClose);
        x += PW;
      }
      if (IsOperator(R)) {
        s.ParenAt(x, 0, hR, psOpen);
        x += PW + GY;
      }
      s.ChildAt(e.Right, x, 0);
      x += wR;
      if (IsOperator(R)) {
        x += GY;
        s.ParenAt(x, 0, hR, psClose);
      }
      break;
    }
    case nkNegate:
    case nkUnaryPlus: {
      const std::int64_t th = CanvasTextHeight(n.DisplayText);
      s.TextAt(0, (H - th) / 2);
      x = tw + p.OperatorGap;
      const std::int64_t yL = (H - hL) / 2;
      if (IsOperator(L)) {
        // Both parentheses start at the node's top, not at yL.
        s.ParenAt(x, 0, hL, psOpen);
        x += PW + GY;
        s.ChildAt(e.Left, x, yL);
        x += wL + GY;
        s.ParenAt(x, 0, hL, psClose);
      } else {
        s.ChildAt(e.Left, x, yL);
      }
      break;
    }
    case nkRoot: {
      const std::int64_t Hr = e.Height;
      const std::int64_t tick = p.RootTick, gap = p.RootGap;
      s.LineAt(0, Hr - tick, tick, Hr);
      s.LineAt(tick, 0, tick, Hr);
      s.LineAt(tick, 0, tick + wL + 2 * gap, 0);
      s.ChildAt(e.Left, tick + gap, gap);
      break;
    }
    default:
      // A stray parenthesis leaves its box blank; a code no tokenizer makes
      // draws nothing either.
      break;
  }
}

}  // namespace

void DrawLayout(const TLayoutTree& Tree, std::int32_t X, std::int32_t Y) {
  if (!CurrentCanvas) return;
  const TLayoutTree::TEntry& root = Tree.Entries()[0];
  if (!root.Node || root.Node->Kind == nkEmpty) return;
  std::vector<TStep> pending{{TStep::Child, psOpen, 0, TRect{X, Y, 0, 0}, nullptr}};
  std::vector<TStep> steps;
  while (!pending.empty()) {
    const TStep step = pending.back();
    pending.pop_back();
    switch (step.Kind) {
      case TStep::Child:
        steps.clear();
        NodeSteps(Tree, Tree.Entries()[step.Index], step.Box.Left, step.Box.Top, steps);
        pending.insert(pending.end(), steps.rbegin(), steps.rend());
        break;
      case TStep::Text:
        CurrentCanvas->TextOut(step.Box.Left, step.Box.Top, *step.S);
        break;
      case TStep::Line:
        DrawSegment(*CurrentCanvas, TPoint{step.Box.Left, step.Box.Top},
                    TPoint{step.Box.Right, step.Box.Bottom});
        break;
      case TStep::Paren:
        DrawParen(step.Box, step.Side);
        break;
    }
  }
}

void DrawNode(const TNode* Node, std::int32_t X, std::int32_t Y) {
  if (!Node || Node->Kind == nkEmpty) return;
  DrawLayout(TLayoutTree(Node), X, Y);
}
