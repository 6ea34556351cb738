#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "ForwardingCanvas.h"

// One mark as a drawing asked for it, in canvas pixels.
struct TMark {
  enum TKind { Text, Line, Bezier, Fill, Copy };
  TKind Kind = Text;
  // Text: the cell's top-left (X1, Y1) and S. Line: from (X1, Y1) to (X2, Y2).
  // Bezier: the four points. Fill: the rectangle (X1, Y1)-(X2, Y2).
  // Copy: destination (X1, Y1)-(X2, Y2), source (X3, Y3)-(X4, Y4).
  std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;
  std::string S;
  friend bool operator==(const TMark&, const TMark&) = default;
};

// Keeps every mark asked of it, in order and with exact coordinates, also those
// outside any surface, and draws none. The measures are Target's, in this
// canvas's font; without a Target every text measures 0.
class TMarkRecorder : public TForwardingCanvas {
 public:
  TMarkRecorder();
  explicit TMarkRecorder(TCanvas& Target);

  bool Recording = true;  // false: marks are asked for and dropped
  std::vector<TMark> Marks;
  TPoint Pen;  // where MoveTo and LineTo left the pen

  void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override;
  void MoveTo(std::int32_t X, std::int32_t Y) override;
  void LineTo(std::int32_t X, std::int32_t Y) override;
  void PolyBezier(const TPoint (&Points)[4]) override;
  void FillRect(const TRect& Rect) override;
  void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) override;
  // None: every mark is kept.
  std::optional<TRect> Bounds() const override { return std::nullopt; }

 protected:
  // Takes each mark while Recording, this canvas's style as it was at the mark;
  // the recorder's keeps it in Marks.
  virtual void Record(TMark&& Mark);
};
