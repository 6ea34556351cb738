#include "ForwardingCanvas.h"

#include <type_traits>
#include <utility>

namespace {

// Runs Call on Target with Target's font (and, for a mark, its pen and brush)
// taken from Lender, and gives Target its own back afterwards. Nothing is
// lent when Target has the style already, as it has in most calls.
template <class TCall>
decltype(auto) Lent(TCanvas& Target, const TCanvas& Lender, bool Mark, TCall&& Call) {
  const bool SameFont = Target.Font == Lender.Font;
  const bool SamePen =
      !Mark || (Target.PenColor == Lender.PenColor && Target.PenWidth == Lender.PenWidth &&
                Target.BrushColor == Lender.BrushColor);
  if (SameFont && SamePen) return Call();
  std::optional<TFont> OwnFont;
  if (!SameFont) OwnFont = std::exchange(Target.Font, Lender.Font);
  const std::uint32_t OwnPenColor = Target.PenColor;
  const std::int32_t OwnPenWidth = Target.PenWidth;
  const std::uint32_t OwnBrushColor = Target.BrushColor;
  if (!SamePen) {
    Target.PenColor = Lender.PenColor;
    Target.PenWidth = Lender.PenWidth;
    Target.BrushColor = Lender.BrushColor;
  }
  const auto GiveBack = [&] {
    if (OwnFont) Target.Font = std::move(*OwnFont);
    Target.PenColor = OwnPenColor;
    Target.PenWidth = OwnPenWidth;
    Target.BrushColor = OwnBrushColor;
  };
  try {
    if constexpr (std::is_void_v<decltype(Call())>) {
      Call();
      GiveBack();
    } else {
      decltype(auto) Result = Call();
      GiveBack();
      return Result;
    }
  } catch (...) {
    GiveBack();
    throw;
  }
}

}  // namespace

void TForwardingCanvas::TakeTargetsStyle() {
  Font = FTarget.Font;
  PenColor = FTarget.PenColor;
  PenWidth = FTarget.PenWidth;
  BrushColor = FTarget.BrushColor;
}

std::int32_t TForwardingCanvas::LentWidth(const std::string& Text) {
  return Lent(FTarget, *this, false, [&] { return FTarget.TextWidth(Text); });
}

std::int32_t TForwardingCanvas::LentHeight(const std::string& Text) {
  return Lent(FTarget, *this, false, [&] { return FTarget.TextHeight(Text); });
}

void TForwardingCanvas::TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) {
  if (!FLends) return FTarget.TextOut(X, Y, Text);
  Lent(FTarget, *this, true, [&] { FTarget.TextOut(X, Y, Text); });
}

void TForwardingCanvas::MoveTo(std::int32_t X, std::int32_t Y) {
  if (!FLends) return FTarget.MoveTo(X, Y);
  Lent(FTarget, *this, true, [&] { FTarget.MoveTo(X, Y); });
}

void TForwardingCanvas::LineTo(std::int32_t X, std::int32_t Y) {
  if (!FLends) return FTarget.LineTo(X, Y);
  Lent(FTarget, *this, true, [&] { FTarget.LineTo(X, Y); });
}

void TForwardingCanvas::PolyBezier(const TPoint (&Points)[4]) {
  if (!FLends) return FTarget.PolyBezier(Points);
  Lent(FTarget, *this, true, [&] { FTarget.PolyBezier(Points); });
}

void TForwardingCanvas::FillRect(const TRect& Rect) {
  if (!FLends) return FTarget.FillRect(Rect);
  Lent(FTarget, *this, true, [&] { FTarget.FillRect(Rect); });
}

void TForwardingCanvas::CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) {
  if (!FLends) return FTarget.CopyRect(Dest, Source, SourceRect);
  Lent(FTarget, *this, true, [&] { FTarget.CopyRect(Dest, Source, SourceRect); });
}
