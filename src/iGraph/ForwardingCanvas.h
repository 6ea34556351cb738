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

// The style a forwarding canvas lends with one mark. Font stays as it is until
// the mark returns.
struct TLentStyle {
  const TFont& Font;
  std::uint32_t PenColor;
  std::int32_t PenWidth;
  std::uint32_t BrushColor;
};

// A canvas that hands every measure on to one target and every mark to another
// (the same one unless two are given). In its own style, a measure lends its
// target this Font, a mark its target MarkStyle(), for that one call; the target
// has its own style again when the call returns (or throws), so no trace of this
// style is left on it. A derived canvas overrides what it changes.
class TForwardingCanvas : public TCanvas {
 public:
  // Target stays the caller's and must outlive this canvas. Inline, as every
  // layout makes one.
  explicit TForwardingCanvas(TCanvas& Target, TForwardedStyle Style = TForwardedStyle::Own)
      : TForwardingCanvas(Target, Target, Style) {}
  // Measures go to Measures, marks to Marks; in its own style the canvas starts
  // in Marks's. Both stay the caller's and must outlive this canvas.
  TForwardingCanvas(TCanvas& Measures, TCanvas& Marks, TForwardedStyle Style)
      : FMeasureOn(Measures), FMarkOn(Marks), FLends(Style == TForwardedStyle::Own) {
    if (FLends) TakeTargetsStyle();
  }
  // No copies: a canvas that derives from this one is a target, never a copy.
  TForwardingCanvas(const TForwardingCanvas&) = delete;
  TForwardingCanvas& operator=(const TForwardingCanvas&) = delete;

  // Inline: a layout asks for many measures.
  std::int32_t TextWidth(const std::string& Text) override {
    return FLends ? LentWidth(Text) : FMeasureOn.TextWidth(Text);
  }
  std::int32_t TextHeight(const std::string& Text) override {
    return FLends ? LentHeight(Text) : FMeasureOn.TextHeight(Text);
  }
  void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override;
  void MoveTo(std::int32_t X, std::int32_t Y) override;
  void LineTo(std::int32_t X, std::int32_t Y) override;
  void PolyBezier(const TPoint (&Points)[4]) override;
  void FillRect(const TRect& Rect) override;
  void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) override;
  // The marks' target's: a mark outside them leaves no trace on it.
  std::optional<TRect> Bounds() const override { return FMarkOn.Bounds(); }

 protected:
  // The style a mark lends: this canvas's own, unless a derived canvas draws in
  // one it makes from it.
  virtual TLentStyle MarkStyle() { return {Font, PenColor, PenWidth, BrushColor}; }

 private:
  void TakeTargetsStyle();
  std::int32_t LentWidth(const std::string& Text);
  std::int32_t LentHeight(const std::string& Text);

  TCanvas& FMeasureOn;
  TCanvas& FMarkOn;
  const bool FLends;  // in its own style
};

// Hands the measures on to Target and drops every mark.
using TMeasuringCanvas = TMarksDropped<TForwardingCanvas>;
