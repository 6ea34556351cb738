#include "Graph.h"

#include "Saturate.h"

std::int32_t RectWidth(const TRect& R) { return SaturateInt32(std::int64_t{R.Right} - R.Left); }

std::int32_t RectHeight(const TRect& R) { return SaturateInt32(std::int64_t{R.Bottom} - R.Top); }

TPoint RectTopLeft(const TRect& R) { return {R.Left, R.Top}; }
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
  const std::int32_t width = RectWidth(R);
  const std::int32_t height = RectHeight(R);
  const std::int32_t left = SaturateInt32(std::int64_t{R.Left} + DX);
  const std::int32_t top = SaturateInt32(std::int64_t{R.Top} + DY);
  const TRect dest{left, top, SaturateInt32(std::int64_t{left} + width),
                   SaturateInt32(std::int64_t{top} + height)};
  Dest.CopyRect(dest, Source, TRect{0, 0, width, height});
}
