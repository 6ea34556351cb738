#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "ForwardingCanvas.h"

// How an SVG reader is to draw texts of a TFont like the bitmap does.
struct TSvgFace {
  std::string Families;     // the value of font-family
  std::int32_t Ascent = 0;  // the baseline's distance below the text cell's top
};

// Where a glyph cluster of a text stands: its first byte in the text and its
// origin's distance from the text's left end.
struct TSvgGlyph {
  std::size_t Byte = 0;
  double X = 0;
};
// The clusters of Text in Font as the bitmap places them, in the text's order
// from byte 0;
// empty where the text is to be fitted to its width as a whole.
using TSvgGlyphs = std::function<std::vector<TSvgGlyph>(const TFont&, const std::string&)>;

struct TSvgStyle {
  double Scale = 1;  // width and height are Scale times the box; the viewBox is the box
  std::optional<std::uint32_t> Background = 0xFFFFFF;  // 0xRRGGBB; none: transparent
  std::string Formula;  // the formula line kept in the document's <desc>
};

// TCanvas that writes the marks as SVG 1.1, at the places the bitmap canvas sets
// them: texts as <text> in the font's face, size, style and colour, each glyph
// cluster a <tspan> at the bitmap's x (readers' outlines advance differently from
// the bitmap's glyphs), or where Glyphs gives no clusters or one, the text
// stretched to the advance the layout measured; lines as strokes along the centres of the
// pixels they cover (axis-aligned ones exactly on the pixel grid); curves as the
// same cubic Beziers. Texts are measured on Measure, lent this canvas's Font for
// each measure; Measure keeps its own style.
class TSvgCanvas : public TForwardingCanvas {
 public:
  // Measure stays the caller's and must outlive this canvas. The canvas starts in
  // Measure's style.
  TSvgCanvas(TCanvas& Measure, std::function<TSvgFace(const TFont&)> Face, TSvgGlyphs Glyphs = {});

  // Whether a text first fills its cell with the brush, as the bitmap's texts do.
  // Off for a transparent picture.
  bool OpaqueText = true;

  void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override;
  void MoveTo(std::int32_t X, std::int32_t Y) override;
  void LineTo(std::int32_t X, std::int32_t Y) override;
  void PolyBezier(const TPoint (&Points)[4]) override;
  void FillRect(const TRect& Rect) override;
  // An SVG holds no pixels to copy: does nothing.
  void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) override;
  // None: an SVG keeps every mark, wherever it lies.
  std::optional<TRect> Bounds() const override { return std::nullopt; }

  // A standalone SVG 1.1 document of the marks so far, with the viewBox Box.
  std::string Document(const TRect& Box, const TSvgStyle& Style) const;

 private:
  std::function<TSvgFace(const TFont&)> FFace;
  TSvgGlyphs FGlyphs;
  TPoint FPen;
  std::string FBody;
};

// Text as XML character data or attribute value: markup characters escaped; bytes
// that are not valid UTF-8 and characters XML cannot hold become U+FFFD.
std::string XmlText(const std::string& Text);

// The formula kept in a document that Document() wrote, or none.
std::optional<std::string> SvgFormula(const std::string& Document);
