#pragma once

#include <cstdint>

#include "Canvas.h"

// Draws a layout measured at 1x on Device at Scale device pixels per layout pixel:
// every position and size multiplied by Scale (rounded half away from zero), the
// pen Scale pixels wide, texts at Scale times the font's pixel height. Texts are
// measured on Measure in the 1x font, so the layout is the 1x layout. Font (its
// height scaled), PenColor, PenWidth (scaled) and BrushColor are handed to Device
// with each mark.
class TScaledCanvas : public TCanvas {
 public:
  // Scale > 0. Measure and Device stay the caller's and must outlive this canvas.
  TScaledCanvas(TCanvas& Measure, TCanvas& Device, double Scale);

  // A layout coordinate on Device.
  std::int32_t Scaled(std::int32_t Value) const;

  std::int32_t TextWidth(const std::string& Text) override;
  std::int32_t TextHeight(const std::string& Text) override;
  void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override;
  void MoveTo(std::int32_t X, std::int32_t Y) override;
  void LineTo(std::int32_t X, std::int32_t Y) override;
  void PolyBezier(const TPoint (&Points)[4]) override;
  void FillRect(const TRect& Rect) override;
  void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) override;

 private:
  TCanvas& Sync();
  TRect ScaledRect(const TRect& Rect) const;

  TCanvas& FMeasure;
  TCanvas& FDevice;
  double FScale;
};
