#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left and Top inclusive, Right and Bottom exclusive; Y grows downwards.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A font as the program keeps it: face name and character height in pixels.
struct TFont {
  std::string Name = "\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";  // "ＭＳ ゴシック"
  std::int32_t Height = 13;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  std::uint32_t Color = 0x000000;  // 0xRRGGBB
  friend bool operator==(const TFont&, const TFont&) = default;
};

// The drawing surface that measuring and drawing talk to. Texts are 8-bit strings
// (UTF-8 here); every coordinate is a canvas pixel.
class TCanvas {
 public:
  virtual ~TCanvas() = default;

  TFont Font;
  std::uint32_t PenColor = 0x000000;  // 0xRRGGBB
  // A pen W > 1 pixels wide sets, for each pixel of the one-pixel mark, the W x W
  // square whose top-left corner that pixel is; a line then stops W - 1 pixels
  // short along its longer axis, so that its squares end where the one-pixel line
  // ends. Values below 1 are 1.
  std::int32_t PenWidth = 1;
  std::uint32_t BrushColor = 0xFFFFFF;  // 0xRRGGBB, solid

  // Advance width and cell height of Text in Font.
  virtual std::int32_t TextWidth(const std::string& Text) = 0;
  virtual std::int32_t TextHeight(const std::string& Text) = 0;
  // Opaque text: fills the cell (TextWidth x TextHeight at (X, Y)) with the brush,
  // then draws the text in Font's colour.
  virtual void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) = 0;
  virtual void MoveTo(std::int32_t X, std::int32_t Y) = 0;
  // Draws from the pen position to (X, Y) without the end pixel; the pen stays there.
  virtual void LineTo(std::int32_t X, std::int32_t Y) = 0;
  // One cubic Bezier: start, two control points, end.
  virtual void PolyBezier(const TPoint (&Points)[4]) = 0;
  virtual void FillRect(const TRect& Rect) = 0;
  // Copies the pixels of SourceRect of Source to Dest (same size) on this canvas.
  virtual void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) = 0;
  // The rectangle outside which nothing drawn leaves a trace (a text whose cell,
  // a line or curve whose pixels lie wholly outside it are dropped), so that a
  // drawing may leave such marks out; none for a canvas that keeps every mark.
  virtual std::optional<TRect> Bounds() const { return std::nullopt; }
};

// Base with every mark dropped; the measures are Base's, or what derives from it
// gives.
template <class TBase>
class TMarksDropped : public TBase {
 public:
  using TBase::TBase;
  void TextOut(std::int32_t, std::int32_t, const std::string&) override {}
  void MoveTo(std::int32_t, std::int32_t) override {}
  void LineTo(std::int32_t, std::int32_t) override {}
  void PolyBezier(const TPoint (&)[4]) override {}
  void FillRect(const TRect&) override {}
  void CopyRect(const TRect&, TCanvas&, const TRect&) override {}
};

// The canvas of no surface: every text measures 0 and every mark is dropped.
class TBlankCanvas : public TMarksDropped<TCanvas> {
 public:
  std::int32_t TextWidth(const std::string&) override { return 0; }
  std::int32_t TextHeight(const std::string&) override { return 0; }
};
