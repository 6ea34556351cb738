#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Canvas.h"

// Whose style a forwarding canvas measures and draws in.
enum class TForwardedStyle {
  // Its own: what a caller sets on the forwarding canvas reaches Target with
  // each call, and Target keeps its own style. Starts as Target's.
  Own,
  // Target's as it is: the calls are Target's own, and the forwarding canvas's
  // style is neither kept nor read (it holds TCanvas's defaults).
  Targets,
};

// A canvas that hands every measure and mark on to Target. In its own style, a
// measure lends Target this Font, a mark this Font, PenColor, PenWidth and
// BrushColor, for that one call; Target has its own style again when the call
// returns (or throws), so no trace of this style is left on it. A derived
// canvas overrides what it changes.
class TForwardingCanvas : public TCanvas {
 public:
  // Target stays the caller's and must outlive this canvas. Inline, as every
  // layout makes one.
  explicit TForwardingCanvas(TCanvas& Target, TForwardedStyle Style = TForwardedStyle::Own)
      : FTarget(Target), FLends(Style == TForwardedStyle::Own) {
    if (FLends) TakeTargetsStyle();
  }
  // No copies: a canvas that derives from this one is a target, never a copy.
  TForwardingCanvas(const TForwardingCanvas&) = delete;
  TForwardingCanvas& operator=(const TForwardingCanvas&) = delete;

  // Inline: a layout asks for many measures.
  std::int32_t TextWidth(const std::string& Text) override {
    return FLends ? LentWidth(Text) : FTarget.TextWidth(Text);
  }
  std::int32_t TextHeight(const std::string& Text) override {
    return FLends ? LentHeight(Text) : FTarget.TextHeight(Text);
  }
  void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override;
  void MoveTo(std::int32_t X, std::int32_t Y) override;
  void LineTo(std::int32_t X, std::int32_t Y) override;
  void PolyBezier(const TPoint (&Points)[4]) override;
  void FillRect(const TRect& Rect) override;
  void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) override;
  // Target's: a mark outside them leaves no trace on Target.
  std::optional<TRect> Bounds() const override { return FTarget.Bounds(); }

 private:
  void TakeTargetsStyle();
  std::int32_t LentWidth(const std::string& Text);
  std::int32_t LentHeight(const std::string& Text);

  TCanvas& FTarget;
  const bool FLends;  // in its own style
};

// Hands the measures on to Target and drops every mark.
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
