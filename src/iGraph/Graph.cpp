/*
 * Works out sizes, corners and shifted positions of rectangles and hands the results to a TCanvas,
 * widening sums to 64 bits before narrowing so that extreme coordinates don't wrap.
 */
#include "Graph.h"

#include "Saturate.h"

std::int32_t RectWidth(const TRect& R) { return SaturateInt32(std::int64_t{R.Right} - R.Left); }

std::int32_t RectHeight(const TRect& R) { return SaturateInt32(std::int64_t{R.Bottom} - R.Top); }

TPoint RectTopLeft(const TRect& R) { return {R.Left, R.Top}; }
// Right is exclusive, so this corner lies one column past the rectangle's last pixels.
TPoint RectTopRight(const TRect& R) { return {R.Right, R.Top}; }
TPoint RectBottomLeft(const TRect& R) { return {R.Left, R.Bottom}; }
TPoint RectBottomRight(const TRect& R) { return {R.Right, R.Bottom}; }

void DrawSegment(TCanvas& Canvas, TPoint A, TPoint B) {
  Canvas.MoveTo(A.X, A.Y);
  Canvas.LineTo(B.X, B.Y);
}

void ClearCanvasRect(TCanvas& Canvas, const TRect& R) {
  Canvas.FillRect(TRect{0, 0, RectWidth(R), RectHeight(R)});
}

void CopyCanvasRect(TCanvas& Source, TCanvas& Dest, const TRect& R, std::int32_t DX,
                    std::int32_t DY) {
  const std::int32_t Width = RectWidth(R);
  const std::int32_t Height = RectHeight(R);
  const std::int32_t Left = SaturateInt32(std::int64_t{R.Left} + DX);
  const std::int32_t Top = SaturateInt32(std::int64_t{R.Top} + DY);
  // R = {10, 20, 110, 70} with DX = 5, DY = -5 gives Block {15, 15, 115, 65}, filled from Source's
  // {0, 0, 100, 50}.
  const TRect Block{Left, Top, SaturateInt32(std::int64_t{Left} + Width),
                    SaturateInt32(std::int64_t{Top} + Height)};
  Dest.CopyRect(Block, Source, TRect{0, 0, Width, Height});
}
