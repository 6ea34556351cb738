#pragma once

// A TCanvas with fixed metrics that records every mark it is asked for, with
// exact coordinates. Needs neither Qt nor GoogleTest (the fuzz target uses it).

#include <cstdint>
#include <map>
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

inline TFakeOp FakeText(std::int32_t x, std::int32_t y, std::string s) {
  return {TFakeOp::Text, x, y, 0, 0, 0, 0, 0, 0, std::move(s)};
}
inline TFakeOp FakeLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return {TFakeOp::Line, x1, y1, x2, y2, 0, 0, 0, 0, {}};
}
// The Bezier that a parenthesis in `r` is drawn with.
inline TFakeOp FakeParen(const TRect& r, bool open) {
  return open ? TFakeOp{TFakeOp::Bezier, r.Right,  r.Top,   r.Left,   r.Top,
                        r.Left,          r.Bottom, r.Right, r.Bottom, {}}
              : TFakeOp{TFakeOp::Bezier, r.Left,   r.Top,  r.Right,  r.Top,
                        r.Right,         r.Bottom, r.Left, r.Bottom, {}};
}

inline std::ostream& operator<<(std::ostream& out, const TFakeOp& op) {
  static const char* const names[] = {"text", "line", "bezier", "fill", "copy"};
  out << names[op.Kind] << ' ' << op.X1 << ' ' << op.Y1;
  if (op.Kind == TFakeOp::Text) return out << " \"" << op.S << '"';
  out << ' ' << op.X2 << ' ' << op.Y2;
  if (op.Kind == TFakeOp::Bezier || op.Kind == TFakeOp::Copy) {
    out << ' ' << op.X3 << ' ' << op.Y3 << ' ' << op.X4 << ' ' << op.Y4;
  }
  return out;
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

  std::vector<TFakeOp> Ops;
  std::int64_t Measures = 0;  // text measures asked for
  TPoint Pen;

  std::int32_t TextWidth(const std::string& text) override {
    ++Measures;
    auto it = Widths.find(text);
    if (it != Widths.end()) return it->second;
    return SaturateInt32(std::int64_t{CharWidth} * static_cast<std::int64_t>(text.size()));
  }
  std::int32_t TextHeight(const std::string& text) override {
    ++Measures;
    auto it = Heights.find(text);
    return it != Heights.end() ? it->second : Height;
  }
  void TextOut(std::int32_t x, std::int32_t y, const std::string& text) override {
    if (Recording) Ops.push_back(FakeText(x, y, text));
  }
  void MoveTo(std::int32_t x, std::int32_t y) override { Pen = {x, y}; }
  void LineTo(std::int32_t x, std::int32_t y) override {
    if (Recording) Ops.push_back(FakeLine(Pen.X, Pen.Y, x, y));
    Pen = {x, y};
  }
  void PolyBezier(const TPoint (&p)[4]) override {
    if (Recording) {
      Ops.push_back(
          {TFakeOp::Bezier, p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y, p[3].X, p[3].Y, {}});
    }
  }
  void FillRect(const TRect& r) override {
    if (Recording) Ops.push_back({TFakeOp::Fill, r.Left, r.Top, r.Right, r.Bottom, 0, 0, 0, 0, {}});
  }
  void CopyRect(const TRect& d, TCanvas&, const TRect& s) override {
    if (Recording) {
      Ops.push_back(
          {TFakeOp::Copy, d.Left, d.Top, d.Right, d.Bottom, s.Left, s.Top, s.Right, s.Bottom, {}});
    }
  }
};
