#pragma once

// A mark recorder with fixed metrics. Needs neither Qt nor GoogleTest (the fuzz
// target uses it).

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "MarkRecorder.h"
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

// The marks the tests expect, as TFakeCanvas records them.
using TFakeOp = TMark;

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

class TFakeCanvas : public TMarkRecorder {
 public:
  // A text not in Widths is CharWidth per byte wide; one not in Heights is
  // Height high.
  std::int32_t CharWidth = TFakeMetrics::CharWidth;
  std::int32_t Height = TFakeMetrics::Height;
  std::map<std::string, std::int32_t> Widths;
  std::map<std::string, std::int32_t> Heights;
  std::optional<TRect> Limits;  // what Bounds answers
  std::int64_t Measures = 0;    // text measures asked for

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
  std::optional<TRect> Bounds() const override { return Limits; }
};
