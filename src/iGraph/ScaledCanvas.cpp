/*
 * Multiplies a mark's coordinates by FScale, rounds them to 32 bits and passes the call on to the
 * same method of TForwardingCanvas. The style travels separately: MarkStyle builds the scaled font
 * and pen to lend for a mark. Measures are not overridden here, so a layout keeps its unscaled
 * units.
 */
#include "ScaledCanvas.h"

#include <algorithm>
#include <cmath>

#include "Saturate.h"

namespace {

std::int32_t RoundToInt32(double Value) {
  // Negated so that a NaN also ends here instead of reaching llround.
  if (!(Value < 2147483647.0)) return 2147483647;
  if (!(Value > -2147483648.0)) return -2147483647 - 1;
  return SaturateInt32(std::llround(Value));
}

}  // namespace

TScaledCanvas::TScaledCanvas(TCanvas& Measure, TCanvas& Device, double Scale)
    : TForwardingCanvas(Measure, Device, TForwardedStyle::Own), FScale(Scale) {}

std::int32_t TScaledCanvas::Scaled(std::int32_t Value) const {
  return FScale == 1 ? Value : RoundToInt32(Value * FScale);
}

TRect TScaledCanvas::ScaledRect(const TRect& Rect) const {
  // Edges are scaled, not sizes, so neighbours still meet: at 1.5, 0-1 and 1-2 become 0-2 and 2-3.
  return TRect{Scaled(Rect.Left), Scaled(Rect.Top), Scaled(Rect.Right), Scaled(Rect.Bottom)};
}

TLentStyle TScaledCanvas::MarkStyle() {
  FScaledFont = Font;
  FScaledFont.Height = std::max(1, Scaled(Font.Height));
  // A pen width of 0 counts as 1 before scaling: at 2.5 it gives 3.
  return {FScaledFont, PenColor, std::max(1, RoundToInt32(std::max(PenWidth, 1) * FScale)),
          BrushColor};
}

void TScaledCanvas::TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) {
  TForwardingCanvas::TextOut(Scaled(X), Scaled(Y), Text);
}

void TScaledCanvas::MoveTo(std::int32_t X, std::int32_t Y) {
  TForwardingCanvas::MoveTo(Scaled(X), Scaled(Y));
}

void TScaledCanvas::LineTo(std::int32_t X, std::int32_t Y) {
  TForwardingCanvas::LineTo(Scaled(X), Scaled(Y));
}

void TScaledCanvas::PolyBezier(const TPoint (&Points)[4]) {
  TPoint P[4];
  for (int I = 0; I < 4; ++I) P[I] = TPoint{Scaled(Points[I].X), Scaled(Points[I].Y)};
  TForwardingCanvas::PolyBezier(P);
}

void TScaledCanvas::FillRect(const TRect& Rect) { TForwardingCanvas::FillRect(ScaledRect(Rect)); }

void TScaledCanvas::CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) {
  TForwardingCanvas::CopyRect(ScaledRect(Dest), Source, ScaledRect(SourceRect));
}
