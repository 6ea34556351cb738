/*
 * Draws a measured layout tree with an explicit stack of steps instead of recursion. A Child step
 * is replaced by the steps of its node, while text, line and parenthesis steps go straight to the
 * canvas.
 */
#include "Draw.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Graph.h"
#include "Kinds.h"

// The curve starts and ends on one side of Rect, and the corners opposite are its control points,
// so it bows across only three quarters of the width: for "(" with Left 0 and Right 8, the middle
// lies at x = (8 + 0 + 0 + 8) / 8 = 2.
void DrawParen(TCanvas& Canvas, const TRect& Rect, ParenSide Side) {
  const bool Open = Side == psOpen;
  const TPoint Points[4] = {
      Open ? RectTopRight(Rect) : RectTopLeft(Rect),
      Open ? RectTopLeft(Rect) : RectTopRight(Rect),
      Open ? RectBottomLeft(Rect) : RectBottomRight(Rect),
      Open ? RectBottomRight(Rect) : RectBottomLeft(Rect),
  };
  Canvas.PolyBezier(Points);
}

void DrawLayout(const TLayoutTree& Tree, TCanvas& Canvas, std::int32_t X, std::int32_t Y) {
  // Entry 0 is read before any check, so the tree must have one even when there is nothing to
  // draw.
  const TLayoutTree::TEntry& Root = Tree.Entries()[0];
  if (!Root.Node || Root.Node->Kind == nkEmpty) return;
  // A subtree whose marks all fall left or right of the canvas's bounds is left
  // out: it would leave no trace.
  const std::optional<TRect> Bounds = Tree.MarksWithinWidths() ? Canvas.Bounds() : std::nullopt;
  TScratch<TStep> Pending;
  Pending->push_back({TStep::Child, psOpen, 0, TRect{X, Y, 0, 0}, nullptr});
  while (!Pending->empty()) {
    // Copied, since the pop and later pushes would invalidate a reference.
    const TStep Step = Pending->back();
    Pending->pop_back();
    switch (Step.Kind) {
      case TStep::Child: {
        if (OutsideBounds(Bounds, Step.Box.Left, Tree.Entries()[Step.Index].Width)) break;
        // The node's steps take the place of its Child step, the first on top.
        const std::size_t First = Pending->size();
        AppendSteps(Tree, Tree.Entries()[Step.Index], Canvas, Step.Box.Left, Step.Box.Top, Bounds,
                    *Pending);
        // The stack pops from its end: steps A, B, C become C, B, A, so A and its whole subtree
        // are drawn before B.
        std::reverse(Pending->begin() + static_cast<std::ptrdiff_t>(First), Pending->end());
        break;
      }
      case TStep::Text:
        Canvas.TextOut(Step.Box.Left, Step.Box.Top, *Step.S);
        break;
      case TStep::Line:
        DrawSegment(Canvas, TPoint{Step.Box.Left, Step.Box.Top},
                    TPoint{Step.Box.Right, Step.Box.Bottom});
        break;
      case TStep::Paren:
        DrawParen(Canvas, Step.Box, Step.Side);
        break;
    }
  }
}
