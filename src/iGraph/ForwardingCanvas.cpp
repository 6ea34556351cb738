/*
 * Passes each measure and mark to a target canvas, either directly or with the forwarding canvas's
 * style put on the target for the length of one call. Measures and marks share one helper, which
 * swaps in what differs, runs the call and restores the target on return or exception.
 */
#include "ForwardingCanvas.h"

#include <type_traits>
#include <utility>

namespace {

// Runs Call on Target in Font (and, for a Mark, its pen and brush), and gives
// Target its own back afterwards. Nothing is lent when Target has the style
// already, as it has in most calls.
template <class TCall>
decltype(auto) Lent(TCanvas& Target, const TFont& Font, const TLentStyle* Mark, TCall&& Call) {
  const bool SameFont = Target.Font == Font;
  // A measure passes no Mark and counts as having the same pen, so a differing pen or brush alone
  // never makes it lend anything.
  const bool SamePen =
      !Mark || (Target.PenColor == Mark->PenColor && Target.PenWidth == Mark->PenWidth &&
                Target.BrushColor == Mark->BrushColor);
  if (SameFont && SamePen) return Call();
  // Stays empty when the fonts match, which tells GiveBack to leave the target's font alone.
  std::optional<TFont> OwnFont;
  if (!SameFont) OwnFont = std::exchange(Target.Font, Font);
  const std::uint32_t OwnPenColor = Target.PenColor;
  const std::int32_t OwnPenWidth = Target.PenWidth;
  const std::uint32_t OwnBrushColor = Target.BrushColor;
  if (!SamePen) {
    Target.PenColor = Mark->PenColor;
    Target.PenWidth = Mark->PenWidth;
    Target.BrushColor = Mark->BrushColor;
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
      // Held in a local so that the target has its style back before the caller gets the measure.
      decltype(auto) Result = Call();
      GiveBack();
      return Result;
    }
  } catch (...) {
    GiveBack();
    throw;
  }
}

// Runs Call on Target in Style, a mark's font, pen and brush.
template <class TCall>
void LentMark(TCanvas& Target, const TLentStyle& Style, TCall&& Call) {
  Lent(Target, Style.Font, &Style, std::forward<TCall>(Call));
}

}  // namespace

void TForwardingCanvas::TakeTargetsStyle() {
  Font = FMarkOn.Font;
  PenColor = FMarkOn.PenColor;
  PenWidth = FMarkOn.PenWidth;
  BrushColor = FMarkOn.BrushColor;
}

std::int32_t TForwardingCanvas::LentWidth(const std::string& Text) {
  // With Height 20 here and 13 on the target, the text is measured at 20 and the target then holds
  // 13 again.
  return Lent(FMeasureOn, Font, nullptr, [&] { return FMeasureOn.TextWidth(Text); });
}

std::int32_t TForwardingCanvas::LentHeight(const std::string& Text) {
  return Lent(FMeasureOn, Font, nullptr, [&] { return FMeasureOn.TextHeight(Text); });
}

void TForwardingCanvas::TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) {
  if (!FLends) return FMarkOn.TextOut(X, Y, Text);
  LentMark(FMarkOn, MarkStyle(), [&] { FMarkOn.TextOut(X, Y, Text); });
}

void TForwardingCanvas::MoveTo(std::int32_t X, std::int32_t Y) {
  if (!FLends) return FMarkOn.MoveTo(X, Y);
  // Only the style is given back: the pen position set here stays on the target, where the next
  // LineTo starts.
  LentMark(FMarkOn, MarkStyle(), [&] { FMarkOn.MoveTo(X, Y); });
}

void TForwardingCanvas::LineTo(std::int32_t X, std::int32_t Y) {
  if (!FLends) return FMarkOn.LineTo(X, Y);
  LentMark(FMarkOn, MarkStyle(), [&] { FMarkOn.LineTo(X, Y); });
}

void TForwardingCanvas::PolyBezier(const TPoint (&Points)[4]) {
  if (!FLends) return FMarkOn.PolyBezier(Points);
  LentMark(FMarkOn, MarkStyle(), [&] { FMarkOn.PolyBezier(Points); });
}

void TForwardingCanvas::FillRect(const TRect& Rect) {
  if (!FLends) return FMarkOn.FillRect(Rect);
  LentMark(FMarkOn, MarkStyle(), [&] { FMarkOn.FillRect(Rect); });
}

void TForwardingCanvas::CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) {
  if (!FLends) return FMarkOn.CopyRect(Dest, Source, SourceRect);
  // The style is lent to the receiving canvas alone; Source is passed through as it is.
  LentMark(FMarkOn, MarkStyle(), [&] { FMarkOn.CopyRect(Dest, Source, SourceRect); });
}
