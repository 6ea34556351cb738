// The scaled canvas and the SVG canvas, on the recording canvas.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeCanvas.h"
#include "ScaledCanvas.h"
#include "SvgCanvas.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Records the font height and pen width each mark reached the device with.
class TStyleCanvas : public TFakeCanvas {
 public:
  // Read from the device's own fields before the base call, so they hold the lent, scaled style. A
  // Bezier curve leaves no entry in either.
  std::vector<std::int32_t> FontHeights, PenWidths;
  void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override {
    FontHeights.push_back(Font.Height);
    TFakeCanvas::TextOut(X, Y, Text);
  }
  void LineTo(std::int32_t X, std::int32_t Y) override {
    PenWidths.push_back(PenWidth);
    TFakeCanvas::LineTo(X, Y);
  }
};

TEST(TScaledCanvasTest, MeasuresAt1xAndDrawsEveryPlaceScaled) {
  TFakeCanvas Measure;
  TStyleCanvas Device;
  Measure.CharWidth = 7;
  Device.CharWidth = 1000;  // the device's own measures never reach the layout
  for (const double Scale : {2.0, 3.0, 1.5}) {
    // The marks start afresh for each scale; the heights and widths pile up, so only their last
    // entry is checked.
    Device.Marks.clear();
    TScaledCanvas Canvas(Measure, Device, Scale);
    Canvas.Font.Height = 13;
    EXPECT_EQ(Canvas.TextWidth("ab"), 14) << Scale;
    EXPECT_EQ(Canvas.TextHeight("ab"), 16) << Scale;
    Canvas.TextOut(3, 5, "ab");
    Canvas.MoveTo(1, 2);
    Canvas.LineTo(11, 2);
    Canvas.PolyBezier({{10, 0}, {0, 0}, {0, 16}, {10, 16}});
    Canvas.FillRect(TRect{1, 1, 3, 5});
    // Halves round away from zero: at 1.5 the x of 3 becomes 4.5 and then 5, and the font height
    // 13 becomes 19.5 and then 20.
    const auto S = [&](double V) { return static_cast<std::int32_t>(std::llround(V * Scale)); };
    const std::vector<TFakeOp> Want{FakeText(S(3), S(5), "ab"),
                                    FakeLine(S(1), S(2), S(11), S(2)),
                                    {TFakeOp::Bezier, S(10), 0, 0, 0, 0, S(16), S(10), S(16), {}},
                                    {TFakeOp::Fill, S(1), S(1), S(3), S(5), 0, 0, 0, 0, {}}};
    EXPECT_EQ(Device.Marks, Want) << Scale;
    EXPECT_EQ(Device.FontHeights.back(), S(13)) << Scale;
    EXPECT_EQ(Device.PenWidths.back(), S(1)) << Scale;
  }
}

TEST(TScaledCanvasTest, MeasureAndDeviceKeepTheirOwnStyle) {
  TFakeCanvas Measure;
  TStyleCanvas Device;
  Device.Font.Height = 11;
  Device.PenColor = 0x123456;
  // Set so that the missing bounds checked at the end are the scaled canvas's own answer, not a
  // lack of bounds on the device.
  Device.Limits = TRect{0, 0, 4, 4};
  TScaledCanvas Canvas(Measure, Device, 2);
  EXPECT_EQ(Canvas.Font, Device.Font);
  EXPECT_EQ(Canvas.PenColor, 0x123456u);
  Canvas.Font.Height = 13;
  Canvas.PenColor = 0xFF0000;
  Canvas.PenWidth = 2;
  Canvas.BrushColor = 0x00FF00;
  // The result is of no interest; the call lends Measure the layout's font, so that the check at
  // the end can tell whether Measure got its own back.
  Canvas.TextWidth("ab");
  Canvas.TextOut(3, 5, "ab");
  Canvas.MoveTo(1, 2);
  Canvas.LineTo(11, 2);
  EXPECT_EQ(Device.FontHeights, std::vector<std::int32_t>{26});
  EXPECT_EQ(Device.PenWidths, std::vector<std::int32_t>{4});
  const TCanvas& DeviceStyle = Device;
  EXPECT_EQ(DeviceStyle.Font.Height, 11);
  EXPECT_EQ(DeviceStyle.PenColor, 0x123456u);
  EXPECT_EQ(DeviceStyle.PenWidth, 1);
  EXPECT_EQ(DeviceStyle.BrushColor, 0xFFFFFFu);
  EXPECT_EQ(Measure.Font, TFont{});
  // The device's bounds are in its own pixels: every mark of the layout goes on.
  EXPECT_EQ(Canvas.Bounds(), std::nullopt);
}

TEST(TScaledCanvasTest, OneIsTheLayoutItself) {
  TFakeCanvas Measure;
  TStyleCanvas Device;
  TScaledCanvas Canvas(Measure, Device, 1);
  Canvas.Font.Height = 13;
  Canvas.TextOut(-7, 2147483647, "x");
  Canvas.MoveTo(0, 0);
  Canvas.LineTo(5, 5);
  EXPECT_EQ(Device.Marks,
            (std::vector<TFakeOp>{FakeText(-7, 2147483647, "x"), FakeLine(0, 0, 5, 5)}));
  EXPECT_EQ(Device.FontHeights, std::vector<std::int32_t>{13});
  EXPECT_EQ(Device.PenWidths, std::vector<std::int32_t>{1});
  // Far places saturate rather than wrap.
  TScaledCanvas Big(Measure, Device, 8);
  Big.TextOut(-2147483647, 2147483647, "x");
  // The lowest 32-bit value, written as a difference because 2147483648 does not fit an int and so
  // cannot simply be negated.
  EXPECT_EQ(Device.Marks.back(), FakeText(-2147483647 - 1, 2147483647, "x"));
}

// Draws with a fixed face and font height 13, then returns the document for a box of 40 by 20. The
// face's 11 is the distance from a text's top to its baseline: a text at y 4 is written at y 15.
std::string SvgOf(const std::function<void(TSvgCanvas&)>& Draw, const TSvgStyle& Style = {}) {
  TFakeCanvas Measure;
  TSvgCanvas Canvas(Measure, [](const TFont&) { return TSvgFace{"'Face'", 11}; });
  Canvas.Font.Height = 13;
  Draw(Canvas);
  return Canvas.Document(TRect{0, 0, 40, 20}, Style);
}

TEST(TSvgCanvasTest, MarksAtTheBitmapsPlaces) {
  const std::string Svg = SvgOf([](TSvgCanvas& C) {
    C.TextOut(3, 4, "ab");
    C.MoveTo(0, 5);
    C.LineTo(20, 5);  // the pixels 0..19 of row 5
    C.MoveTo(20, 9);
    C.LineTo(10, 9);  // the pixels 11..20 of row 9
    C.MoveTo(5, 0);
    C.LineTo(5, 15);
    C.MoveTo(0, 10);
    C.LineTo(5, 15);
    C.PolyBezier({{10, 0}, {0, 0}, {0, 16}, {10, 16}});
  });
  // The text's cell in the brush, then the text on the baseline, stretched to the
  // layout's width.
  EXPECT_THAT(Svg, HasSubstr("<rect x=\"3\" y=\"4\" width=\"14\" height=\"16\" fill=\"#ffffff\"/>\n"
                             "<text x=\"3\" y=\"15\" font-family=\"'Face'\" font-size=\"13\" "
                             "textLength=\"14\" lengthAdjust=\"spacingAndGlyphs\" "
                             "fill=\"#000000\">ab</text>"));
  // A level line runs along the middle of its pixel row, 5.5, with its ends on pixel edges: 0 to
  // 20 covers the pixels 0 to 19.
  EXPECT_THAT(Svg, HasSubstr("d=\"M0 5.5H20\""));
  // Going left, the start pixel 20 is covered and the end pixel 10 is not, so the path goes from
  // the far edge 21 to 11.
  EXPECT_THAT(Svg, HasSubstr("d=\"M21 9.5H11\""));
  EXPECT_THAT(Svg, HasSubstr("d=\"M5.5 0V15\""));
  // A slanted line goes from pixel centre to pixel centre, so both coordinates of both ends gain
  // 0.5; the curve's four points do the same.
  EXPECT_THAT(Svg, HasSubstr("d=\"M0.5 10.5L5.5 15.5\""));
  EXPECT_THAT(Svg, HasSubstr("d=\"M10.5 0.5C0.5 0.5 0.5 16.5 10.5 16.5\""));
}

TEST(TSvgCanvasTest, EachGlyphClusterAtItsOwnPlace) {
  TFakeCanvas Measure;
  // Clusters of "ae\u0301<x" (an e with a combining accent) at
  // 0, 6.5 and 13.25 from the text's left end.
  const TSvgGlyphs Glyphs = [](const TFont&, const std::string& Text) {
    // Each pair holds the byte where a cluster starts and its offset from the text's left end. The
    // accented e takes the bytes 1 to 3, so the next cluster starts at 4 and holds both < and x.
    // The empty list sends the one-letter text down the fitted path.
    return Text.size() < 2 ? std::vector<TSvgGlyph>{}
                           : std::vector<TSvgGlyph>{{0, 0}, {1, 6.5}, {4, 13.25}};
  };
  TSvgCanvas Canvas(
      Measure,
      [](const TFont&) {
        return TSvgFace{"'Face'", 11};
      },
      Glyphs);
  Canvas.Font.Height = 13;
  Canvas.TextOut(3, 4, "ae\xCC\x81<x");
  Canvas.TextOut(3, 20, "b");
  const std::string Svg = Canvas.Document(TRect{0, 0, 40, 40}, {});
  // Placed glyph by glyph, nothing stretched.
  EXPECT_THAT(Svg, HasSubstr("<text x=\"3\" y=\"15\" font-family=\"'Face'\" font-size=\"13\" "
                             "fill=\"#000000\"><tspan x=\"3\">a</tspan><tspan x=\"9.5\">"
                             "e\xCC\x81</tspan><tspan x=\"16.25\">&lt;x</tspan></text>\n"));
  // Without clusters the text is fitted to its width.
  EXPECT_THAT(Svg, HasSubstr("textLength=\"7\" lengthAdjust=\"spacingAndGlyphs\" "
                             "fill=\"#000000\">b</text>"));
}

TEST(TSvgCanvasTest, DocumentBoxScaleBackgroundAndFormula) {
  TSvgStyle Style;
  Style.Scale = 2.5;
  Style.Background = 0x102030;
  Style.Formula = "a<b & \"c\"";
  std::string Svg = SvgOf([](TSvgCanvas&) {}, Style);
  // Only the outer size scales, 40 * 2.5 = 100 and 20 * 2.5 = 50; the viewBox keeps the layout's
  // units.
  EXPECT_THAT(Svg, HasSubstr("width=\"100\" height=\"50\" viewBox=\"0 0 40 20\""));
  EXPECT_THAT(Svg,
              HasSubstr("<rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" fill=\"#102030\"/>"));
  EXPECT_EQ(SvgFormula(Svg), Style.Formula);
  // Transparent: no background and no text cells.
  Style.Background.reset();
  Svg = SvgOf(
      [](TSvgCanvas& C) {
        // The text cells have a switch of their own on the canvas; a rect of either kind would
        // fail the check below.
        C.OpaqueText = false;
        C.TextOut(0, 0, "x");
      },
      Style);
  EXPECT_THAT(Svg, Not(HasSubstr("<rect")));
  EXPECT_THAT(Svg, HasSubstr(">x</text>"));
}

TEST(TSvgCanvasTest, TextsXmlCannotHoldAreReplaced) {
  const std::string R = "\xEF\xBF\xBD";  // U+FFFD
  // Each byte that is no part of a valid character gives one replacement, so the three-byte
  // surrogate gives three. The literals are split where a letter would otherwise be read as part
  // of the hex escape.
  const struct {
    std::string In, Xml;
  } Cases[] = {
      {"a+b", "a+b"},
      {"<&>\"", "&lt;&amp;&gt;&quot;"},
      {"\xE2\x88\x9Ax", "\xE2\x88\x9Ax"},  // √x stays
      {std::string("a\x01"
                   "b"),
       "a" + R + "b"},  // a control byte
      {"\xFF"
       "a",
       R + "a"},                    // not UTF-8
      {"\xC0\xAF", R + R},          // an overlong form
      {"\xED\xA0\x80", R + R + R},  // a surrogate
      {"\xE2\x82", R + R},          // cut short
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(XmlText(Case.In), Case.Xml) << Case.In;
    TSvgStyle Style;
    Style.Formula = Case.In;
    const std::optional<std::string> Back = SvgFormula(SvgOf([](TSvgCanvas&) {}, Style));
    ASSERT_TRUE(Back) << Case.In;
    // A replaced byte comes back as U+FFFD, so the formula read back is compared in its escaped
    // form and not with the input.
    EXPECT_EQ(XmlText(*Back), Case.Xml) << Case.In;
  }
  // No formula is found without the id, with an unknown entity or without the closing tag.
  EXPECT_EQ(SvgFormula("<svg><desc>a</desc></svg>"), std::nullopt);
  EXPECT_EQ(SvgFormula("<desc id=\"quorvel-formula\">a&bogus;</desc>"), std::nullopt);
  EXPECT_EQ(SvgFormula("<desc id=\"quorvel-formula\">a"), std::nullopt);
}

}  // namespace
