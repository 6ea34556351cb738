// Formulas drawn on a bitmap, which leaves out the subtrees it would not show:
// the same pixels as a drawing of every mark.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Bitmap.h"
#include "Draw.h"
#include "ForwardingCanvas.h"
#include "Graph.h"
#include "Layout.h"
#include "Render.h"

namespace {

// Passes every call on to a bitmap's canvas, but has no bounds: every mark
// reaches the bitmap.
class TUnboundedCanvas : public TForwardingCanvas {
 public:
  using TForwardingCanvas::TForwardingCanvas;
  std::optional<TRect> Bounds() const override { return std::nullopt; }
};

std::string Repeat(const std::string& Piece, int Times) {
  std::string Out;
  for (int I = 0; I < Times; ++I) Out += Piece;
  return Out;
}

// Each line is rendered twice, straight onto a bitmap and through the wrapper without bounds, and
// the two images must be equal in every pixel.
TEST(TDrawingTest, LeftOutSubtreesChangeNoPixel) {
  // Deep nesting of fractions, brackets, bars and powers, and one very long sum, so that much of
  // each formula falls outside 300 by 120 pixels and there is something to leave out.
  const std::string Lines[] = {
      Repeat("1/(1+", 300) + "x", "x1" + Repeat("+x2*(y-3)", 200), Repeat("a-(", 150) + "b",
      Repeat("|", 200) + "x",     "a" + Repeat("^(b+c)", 100),     Repeat("-(", 100) + "q",
  };
  // The second set changes the spacing, so that the skipping is not right for the default
  // distances alone.
  for (const TLayoutParams& Params : {TLayoutParams{}, TLayoutParams{30, 1, 9, 0, 5, 12, 2, 8}}) {
    for (const std::string& Line : Lines) {
      TBitmap Skipping(300, 120), Full(300, 120);
      TUnboundedCanvas Unbounded(Full.Canvas());
      std::string Linear;
      TRect Rect;
      RenderFormula(Line, Linear, Skipping.Canvas(), Rect, Params);
      RenderFormula(Line, Linear, Unbounded, Rect, Params);
      // The lines run from 201 to 1802 characters, so only the start is shown on a failure.
      EXPECT_EQ(Skipping.Image(), Full.Image()) << Line.substr(0, 40);
    }
  }
}

// One bitmap serves all rounds, so whatever a clearing misses stays and spoils the comparison of
// that round.
TEST(TDrawingTest, ClearDrawnLeavesOneColourEverywhere) {
  TBitmap Bitmap(200, 80);
  TFont Font;
  Font.Name = "DejaVu Sans";
  Font.Height = 30;
  Bitmap.Canvas().Font = Font;
  // Compares the whole image with a freshly filled one, so a single pixel left over anywhere
  // counts.
  const auto Uniform = [&](QRgb Color) {
    QImage Expected(Bitmap.Image().size(), QImage::Format_RGB32);
    Expected.fill(Color);
    return Bitmap.Image() == Expected;
  };
  const std::string Lines[] = {"x^(a/b/c/d)", "-" + Repeat("(", 5) + "q", "W+" + Repeat("Wy", 40),
                               "|(a+b)/(c-d)"};
  // When the colour changes, pixels nobody drew on must change too, so repainting only the drawn
  // places is not enough. Four lines per colour and black twice in a row cover clearing to the
  // colour already there.
  for (const std::uint32_t Color : {0xFFFFFFu, 0x000000u, 0x000000u, 0x336699u, 0xFFFFFFu}) {
    for (const std::string& Line : Lines) {
      std::string Linear;
      TRect Rect;
      Bitmap.Canvas().BrushColor = Color;
      RenderFormula(Line, Linear, Bitmap.Canvas(), Rect);
      Bitmap.Canvas().TextOut(-5, 60, "gÅ");  // glyphs beyond the cell and the device
      // Marks far from any text.
      Bitmap.Canvas().PenColor = Color ^ 0xFFFFFF;
      // The pen is the complement of the background, 0xCC9966 on 0x336699, so a remnant would
      // stand out. The segment starts far right of the bitmap and ends in its last row; the
      // bracket starts above the top edge.
      DrawSegment(Bitmap.Canvas(), TPoint{1000, 2}, TPoint{150, 79});
      DrawParen(Bitmap.Canvas(), TRect{170, -40, 199, 79}, psOpen);
      Bitmap.ClearDrawn(Color);
      EXPECT_TRUE(Uniform(qRgb((Color >> 16) & 0xFF, (Color >> 8) & 0xFF, Color & 0xFF)))
          << Line << " " << Color;
    }
  }
}

}  // namespace
