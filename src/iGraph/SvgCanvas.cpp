/*
 * Builds an SVG picture as text. The mark methods append elements to FBody in call order, with the
 * style the canvas has at that moment, so later marks paint over earlier ones; a line starts at
 * FPen, which MoveTo and LineTo leave behind. Document wraps the body so far in a header, a
 * viewBox and an optional background, and stores the formula, escaped by XmlText, between two
 * fixed markers. SvgFormula finds the same markers and undoes the escapes.
 */
#include "SvgCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Saturate.h"
#include "Utils.h"

namespace {

// Document writes these markers and SvgFormula searches for them byte for byte, so a change here
// makes formulas in documents already saved unreadable.
constexpr const char* DescOpen = "<desc id=\"quorvel-formula\">";
constexpr const char* DescClose = "</desc>";
constexpr const char* Replacement = "\xEF\xBF\xBD";

std::string Colour(std::uint32_t Rgb) {
  char Text[8];
  std::snprintf(Text, sizeof Text, "#%06x", static_cast<unsigned>(Rgb & 0xFFFFFF));
  return Text;
}

// A number as SVG writes it: at most four decimals, no trailing zeros.
std::string Number(double Value) {
  // Whole numbers take the integer route, which is exact; the limit keeps the cast within 64 bits.
  if (Value == std::floor(Value) && std::fabs(Value) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(Value));
  }
  char Text[40];
  // 2.5 becomes "2.5000" and is cut to "2.5"; -0.00001 becomes "-0.0000", then "-0", and is
  // returned as "0".
  std::snprintf(Text, sizeof Text, "%.4f", Value);
  std::string S = Text;
  while (S.back() == '0') S.pop_back();
  if (S.back() == '.') S.pop_back();
  return S == "-0" ? "0" : S;
}

}  // namespace

std::string XmlText(const std::string& Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size();) {
    const TUtf8Char Char = DecodeUtf8(Text, I);
    if (Char.Length == 0 || !IsXmlChar(Char.Code)) {
      Out += Replacement;  // for each byte of it
      ++I;
      continue;
    }
    // Escaped for an attribute even in element content, because the result is used in both places:
    // font-family as well as text and the formula.
    AppendXmlChar(Out, Char.Code, TXmlPlace::Attribute);
    I += Char.Length;
  }
  return Out;
}

// Decodes in one pass, so an escaped ampersand is not read twice: "&amp;lt;" gives "&lt;", not
// "<". Any entity outside the list, a stray "<" or a missing end marker gives no formula rather
// than a partial one.
std::optional<std::string> SvgFormula(const std::string& Document) {
  const std::size_t Open = Document.find(DescOpen);
  if (Open == std::string::npos) return std::nullopt;
  const std::size_t Start = Open + std::string(DescOpen).size();
  const std::size_t Close = Document.find(DescClose, Start);
  if (Close == std::string::npos) return std::nullopt;
  std::string Out;
  for (std::size_t I = Start; I < Close; ++I) {
    if (Document[I] != '&') {
      if (Document[I] == '<') return std::nullopt;
      Out += Document[I];
      continue;
    }
    const std::size_t Semi = Document.find(';', I);
    // The entity has to end before the closing marker; a semicolon found later belongs to other
    // content.
    if (Semi == std::string::npos || Semi > Close) return std::nullopt;
    const std::string Name = Document.substr(I + 1, Semi - I - 1);
    if (Name == "amp")
      Out += '&';
    else if (Name == "lt")
      Out += '<';
    else if (Name == "gt")
      Out += '>';
    else if (Name == "quot")
      Out += '"';
    else if (Name == "apos")
      Out += '\'';
    else if (Name == "#9")
      Out += '\t';
    else
      return std::nullopt;
    // Stands on the semicolon; the loop's own step moves past it.
    I = Semi;
  }
  return Out;
}

TSvgCanvas::TSvgCanvas(TCanvas& Measure, std::function<TSvgFace(const TFont&)> Face,
                       TSvgGlyphs Glyphs)
    : TForwardingCanvas(Measure), FFace(std::move(Face)), FGlyphs(std::move(Glyphs)) {}

void TSvgCanvas::TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) {
  const std::int32_t Width = TextWidth(Text);
  const std::int32_t Height = TextHeight(Text);
  // The background goes out before the text element so that it lies beneath the glyphs.
  if (OpaqueText && Width > 0 && Height > 0) {
    FBody += "<rect x=\"" + Number(X) + "\" y=\"" + Number(Y) + "\" width=\"" + Number(Width) +
             "\" height=\"" + Number(Height) + "\" fill=\"" + Colour(BrushColor) + "\"/>\n";
  }
  if (Text.empty()) return;
  const TSvgFace Face = FFace(Font);
  // SVG places text by its baseline, while Y is the cell's top: Y 10 with Ascent 12 is written as
  // y 22.
  FBody += "<text x=\"" + Number(X) + "\" y=\"" + Number(std::int64_t{Y} + Face.Ascent) +
           "\" font-family=\"" + XmlText(Face.Families) + "\" font-size=\"" + Number(Font.Height) +
           "\"";
  if (Font.Bold) FBody += " font-weight=\"bold\"";
  if (Font.Italic) FBody += " font-style=\"italic\"";
  if (Font.Underline || Font.StrikeOut) {
    FBody += " text-decoration=\"";
    FBody +=
        Font.Underline ? (Font.StrikeOut ? "underline line-through" : "underline") : "line-through";
    FBody += "\"";
  }
  std::vector<TSvgGlyph> Glyphs;
  if (FGlyphs) Glyphs = FGlyphs(Font, Text);
  // One cluster or none gives nothing to place separately, so the text is stretched to the
  // measured width. A measured width of 0 leaves textLength out.
  if (Glyphs.size() < 2) {
    if (Width > 0) {
      FBody += " textLength=\"" + Number(Width) + "\" lengthAdjust=\"spacingAndGlyphs\"";
    }
    FBody += " fill=\"" + Colour(Font.Color) + "\">" + XmlText(Text) + "</text>\n";
    return;
  }
  // Each cluster's first character placed on its own; the rest of a cluster
  // (marks, a surrogate's second half) follows it as the reader shapes it.
  FBody += " fill=\"" + Colour(Font.Color) + "\">";
  for (std::size_t I = 0; I < Glyphs.size(); ++I) {
    // The first piece starts at byte 0 and the last runs to the end, so no text is lost at either
    // side. The clamp keeps substr from throwing on an offset past the end.
    const std::size_t From = I == 0 ? 0 : std::min(Glyphs[I].Byte, Text.size());
    const std::size_t To =
        I + 1 < Glyphs.size() ? std::min(Glyphs[I + 1].Byte, Text.size()) : Text.size();
    // Clusters that share a byte give an empty piece: "abc" with offsets 0, 1, 1 is written as "a"
    // and "bc".
    if (To <= From) continue;
    FBody += "<tspan x=\"" + Number(X + Glyphs[I].X) + "\">" +
             XmlText(Text.substr(From, To - From)) + "</tspan>";
  }
  FBody += "</text>\n";
}

void TSvgCanvas::MoveTo(std::int32_t X, std::int32_t Y) { FPen = TPoint{X, Y}; }

void TSvgCanvas::LineTo(std::int32_t X, std::int32_t Y) {
  const TPoint A = FPen, B{X, Y};
  FPen = B;
  // The pen is already at B; a line without length leaves no mark.
  if (A == B) return;
  const std::string Stroke = "\" fill=\"none\" stroke=\"" + Colour(PenColor) +
                             "\" stroke-width=\"" + Number(std::int64_t{std::max(PenWidth, 1)});
  const double W = std::max(PenWidth, 1) / 2.0;  // the stroke's centre below or right of A
  // The one-pixel line covers the pixels from A towards B, B left out.
  if (A.Y == B.Y) {
    // Going left, both ends shift by one so that A's pixel is covered and B's is not: 5 to 2 spans
    // 6 to 3, the pixels 5, 4 and 3. Going right, 2 to 5 spans 2 to 5, the pixels 2, 3 and 4.
    const std::int64_t From = A.X < B.X ? A.X : std::int64_t{A.X} + 1;
    const std::int64_t To = A.X < B.X ? B.X : std::int64_t{B.X} + 1;
    FBody += "<path d=\"M" + Number(From) + " " + Number(A.Y + W) + "H" + Number(To) + Stroke +
             "\" shape-rendering=\"crispEdges\"/>\n";
  } else if (A.X == B.X) {
    // The same shift for a line going up.
    const std::int64_t From = A.Y < B.Y ? A.Y : std::int64_t{A.Y} + 1;
    const std::int64_t To = A.Y < B.Y ? B.Y : std::int64_t{B.Y} + 1;
    FBody += "<path d=\"M" + Number(A.X + W) + " " + Number(From) + "V" + Number(To) + Stroke +
             "\" shape-rendering=\"crispEdges\"/>\n";
  } else {
    FBody += "<path d=\"M" + Number(A.X + W) + " " + Number(A.Y + W) + "L" + Number(B.X + W) + " " +
             Number(B.Y + W) + Stroke + "\"/>\n";
  }
}

void TSvgCanvas::PolyBezier(const TPoint (&Points)[4]) {
  const double W = std::max(PenWidth, 1) / 2.0;
  // Half the pen width moves the points from pixel corners to the stroke's centre: with a
  // one-pixel pen, (3, 4) is written as 3.5 4.5.
  const auto At = [&](const TPoint& P) { return Number(P.X + W) + " " + Number(P.Y + W); };
  FBody += "<path d=\"M" + At(Points[0]) + "C" + At(Points[1]) + " " + At(Points[2]) + " " +
           At(Points[3]) + "\" fill=\"none\" stroke=\"" + Colour(PenColor) + "\" stroke-width=\"" +
           Number(std::int64_t{std::max(PenWidth, 1)}) + "\" stroke-linecap=\"square\"/>\n";
}

void TSvgCanvas::FillRect(const TRect& Rect) {
  // The difference of two 32-bit edges may not fit in 32 bits, so it is taken in 64. Empty and
  // inverted rectangles are dropped below.
  const std::int64_t Width = std::int64_t{Rect.Right} - Rect.Left;
  const std::int64_t Height = std::int64_t{Rect.Bottom} - Rect.Top;
  if (Width <= 0 || Height <= 0) return;
  FBody += "<rect x=\"" + Number(std::int64_t{Rect.Left}) + "\" y=\"" +
           Number(std::int64_t{Rect.Top}) + "\" width=\"" + Number(Width) + "\" height=\"" +
           Number(Height) + "\" fill=\"" + Colour(BrushColor) + "\"/>\n";
}

void TSvgCanvas::CopyRect(const TRect&, TCanvas&, const TRect&) {}

std::string TSvgCanvas::Document(const TRect& Box, const TSvgStyle& Style) const {
  // An inverted box counts as empty, since SVG does not allow a negative width or height.
  const std::int64_t Width = std::max<std::int64_t>(std::int64_t{Box.Right} - Box.Left, 0);
  const std::int64_t Height = std::max<std::int64_t>(std::int64_t{Box.Bottom} - Box.Top, 0);
  // Scale changes the outer size and leaves the coordinates alone: a box 100 wide at Scale 2 gets
  // width 200 and a viewBox 100 wide. Preserved space keeps runs of blanks in the texts.
  std::string Out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
      Number(Width * Style.Scale) + "\" height=\"" + Number(Height * Style.Scale) +
      "\" viewBox=\"" + Number(std::int64_t{Box.Left}) + " " + Number(std::int64_t{Box.Top}) + " " +
      Number(Width) + " " + Number(Height) + "\" xml:space=\"preserve\">\n" + DescOpen +
      XmlText(Style.Formula) + DescClose + "\n";
  if (Style.Background) {
    Out += "<rect x=\"" + Number(std::int64_t{Box.Left}) + "\" y=\"" +
           Number(std::int64_t{Box.Top}) + "\" width=\"" + Number(Width) + "\" height=\"" +
           Number(Height) + "\" fill=\"" + Colour(*Style.Background) + "\"/>\n";
  }
  // FBody is left as it is, so drawing can go on and Document can be called again.
  return Out + FBody + "</svg>\n";
}
