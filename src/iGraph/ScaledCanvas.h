#pragma once

#include <cstdint>
#include <optional>

#include "Canvas.h"
#include "ForwardingCanvas.h"

// Draws a layout measured at 1x on Device at Scale device pixels per layout pixel:
// every position and size multiplied by Scale (rounded half away from zero), the
// pen Scale pixels wide, texts at Scale times the font's pixel height. Texts are
// measured on Measure in the 1x font, so the layout is the 1x layout. Each mark
// lends Device this canvas's style scaled (Font with its height scaled, PenColor,
// PenWidth scaled, BrushColor); Measure and Device keep their own styles.
class TScaledCanvas : public TForwardingCanvas {
 public:
  // Scale > 0. Measure and Device stay the caller's and must outlive this canvas.
  // The canvas starts in Device's style.
  TScaledCanvas(TCanvas& Measure, TCanvas& Device, double Scale);

  // A layout coordinate on Device.
  std::int32_t Scaled(std::int32_t Value) const;

  void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override;
  void MoveTo(std::int32_t X, std::int32_t Y) override;
  void LineTo(std::int32_t X, std::int32_t Y) override;
  void PolyBezier(const TPoint (&Points)[4]) override;
  void FillRect(const TRect& Rect) override;
  void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) override;
  // None: Device's bounds are in its own pixels, not the layout's.
  std::optional<TRect> Bounds() const override { return std::nullopt; }

 protected:
  TLentStyle MarkStyle() override;

 private:
  TRect ScaledRect(const TRect& Rect) const;

  double FScale;
  TFont FScaledFont;  // Font at Scale, for the mark being drawn
};
