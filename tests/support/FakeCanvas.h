#pragma once

// A TCanvas with fixed metrics that records every mark it is asked for, with
// exact coordinates. Needs neither Qt nor GoogleTest (the fuzz target uses it).

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Saturate.h"

// The metrics of TFakeCanvas, for the tests' expectations: a text is CharWidth
// per byte wide and Height high unless a test sets it otherwise.
struct TFakeMetrics {
  static constexpr std::int32_t CharWidth = 7;
  static constexpr std::int32_t Height = 16;
  // The texts formulas draw, in UTF-8: a one-byte text ("a", "2", "?"), the
  // three-byte signs "＋", "－", "＝" and the two-byte "×".
  static constexpr std::int32_t Byte = CharWidth;
  static constexpr std::int32_t Sign = 3 * CharWidth;
  static constexpr std::int32_t Times = 2 * CharWidth;
};

struct TFakeOp {
  enum TKind { Text, Line, Bezier, Fill, Copy };
  TKind Kind = Text;
  // Text: the cell's top-left (X1, Y1) and S. Line: from (X1, Y1) to (X2, Y2).
  // Bezier: the four points. Fill: the rectangle (X1, Y1)-(X2, Y2).
  // Copy: destination (X1, Y1)-(X2, Y2), source (X3, Y3)-(X4, Y4).
  std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;
  std::string S;
  friend bool operator==(const TFakeOp&, const TFakeOp&) = default;
};

inline TFakeOp FakeText(std::int32_t X, std::int32_t Y, std::string Text) {
  return {TFakeOp::Text, X, Y, 0, 0, 0, 0, 0, 0, std::move(Text)};
}
inline TFakeOp FakeLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
  return {TFakeOp::Line, X1, Y1, X2, Y2, 0, 0, 0, 0, {}};
}
// The Bezier that a parenthesis in `Rect` is drawn with.
inline TFakeOp FakeParen(const TRect& Rect, bool Open) {
  const TRect& R = Rect;
  return Open ? TFakeOp{TFakeOp::Bezier, R.Right,  R.Top,   R.Left,   R.Top,
                        R.Left,          R.Bottom, R.Right, R.Bottom, {}}
              : TFakeOp{TFakeOp::Bezier, R.Left,   R.Top,  R.Right,  R.Top,
                        R.Right,         R.Bottom, R.Left, R.Bottom, {}};
}

inline std::ostream& operator<<(std::ostream& Out, const TFakeOp& Op) {
  static const char* const Names[] = {"text", "line", "bezier", "fill", "copy"};
  Out << Names[Op.Kind] << ' ' << Op.X1 << ' ' << Op.Y1;
  if (Op.Kind == TFakeOp::Text) return Out << " \"" << Op.S << '"';
  Out << ' ' << Op.X2 << ' ' << Op.Y2;
  if (Op.Kind == TFakeOp::Bezier || Op.Kind == TFakeOp::Copy) {
    Out << ' ' << Op.X3 << ' ' << Op.Y3 << ' ' << Op.X4 << ' ' << Op.Y4;
  }
  return Out;
}

class TFakeCanvas : public TCanvas {
 public:
  // A text not in Widths is CharWidth per byte wide; one not in Heights is
  // Height high.
  std::int32_t CharWidth = TFakeMetrics::CharWidth;
  std::int32_t Height = TFakeMetrics::Height;
  std::map<std::string, std::int32_t> Widths;
  std::map<std::string, std::int32_t> Heights;
  bool Recording = true;
  std::optional<TRect> Limits;  // what Bounds answers

  std::vector<TFakeOp> Ops;
  std::int64_t Measures = 0;  // text measures asked for
  TPoint Pen;

  std::int32_t TextWidth(const std::string& Text) override {
    ++Measures;
    const auto Found = Widths.find(Text);
    if (Found != Widths.end()) return Found->second;
    return SaturateInt32(std::int64_t{CharWidth} * static_cast<std::int64_t>(Text.size()));
  }
  std::int32_t TextHeight(const std::string& Text) override {
    ++Measures;
    const auto Found = Heights.find(Text);
    return Found != Heights.end() ? Found->second : Height;
  }
  void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override {
    if (Recording) Ops.push_back(FakeText(X, Y, Text));
  }
  void MoveTo(std::int32_t X, std::int32_t Y) override { Pen = {X, Y}; }
  void LineTo(std::int32_t X, std::int32_t Y) override {
    if (Recording) Ops.push_back(FakeLine(Pen.X, Pen.Y, X, Y));
    Pen = {X, Y};
  }
  void PolyBezier(const TPoint (&P)[4]) override {
    if (Recording) {
      Ops.push_back(
          {TFakeOp::Bezier, P[0].X, P[0].Y, P[1].X, P[1].Y, P[2].X, P[2].Y, P[3].X, P[3].Y, {}});
    }
  }
  void FillRect(const TRect& R) override {
    if (Recording) Ops.push_back({TFakeOp::Fill, R.Left, R.Top, R.Right, R.Bottom, 0, 0, 0, 0, {}});
  }
  std::optional<TRect> Bounds() const override { return Limits; }
  void CopyRect(const TRect& Dest, TCanvas&, const TRect& Source) override {
    if (Recording) {
      Ops.push_back({TFakeOp::Copy,
                     Dest.Left,
                     Dest.Top,
                     Dest.Right,
                     Dest.Bottom,
                     Source.Left,
                     Source.Top,
                     Source.Right,
                     Source.Bottom,
                     {}});
    }
  }
};
