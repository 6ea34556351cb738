#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Canvas.h"

// A canvas that hands every measure and mark on to Target in this canvas's
// style: a measure lends Target this Font, a mark this Font, PenColor, PenWidth
// and BrushColor, for that one call; Target has its own style again when the
// call returns (or throws). So a forwarding canvas leaves no trace of its style
// on Target, and what a caller sets here reaches Target with each call. The
// style starts as Target's. A derived canvas overrides what it changes.
class TForwardingCanvas : public TCanvas {
 public:
  // Target stays the caller's and must outlive this canvas.
  explicit TForwardingCanvas(TCanvas& Target);

  std::int32_t TextWidth(const std::string& Text) override;
  std::int32_t TextHeight(const std::string& Text) override;
  void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override;
  void MoveTo(std::int32_t X, std::int32_t Y) override;
  void LineTo(std::int32_t X, std::int32_t Y) override;
  void PolyBezier(const TPoint (&Points)[4]) override;
  void FillRect(const TRect& Rect) override;
  void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) override;
  // Target's: a mark outside them leaves no trace on Target.
  std::optional<TRect> Bounds() const override;

 private:
  TCanvas& FTarget;
};

// Hands the measures on to Target, in its own font, and drops every mark.
class TMeasuringCanvas : public TForwardingCanvas {
 public:
  using TForwardingCanvas::TForwardingCanvas;
  void TextOut(std::int32_t, std::int32_t, const std::string&) override {}
  void MoveTo(std::int32_t, std::int32_t) override {}
  void LineTo(std::int32_t, std::int32_t) override {}
  void PolyBezier(const TPoint (&)[4]) override {}
  void FillRect(const TRect&) override {}
  void CopyRect(const TRect&, TCanvas&, const TRect&) override {}
};
