#include "PdfPicture.h"

#include <QBuffer>
#include <QColor>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "ForwardingCanvas.h"
#include "GlyphCache.h"
#include "Graph.h"
#include "PdfText.h"
#include "QtFont.h"

namespace {

QColor ToQColor(std::uint32_t Rgb) {
  return QColor((Rgb >> 16) & 0xFF, (Rgb >> 8) & 0xFF, Rgb & 0xFF);
}

// TCanvas that keeps the marks as vector drawing on a QPainter, at the places the
// bitmap canvas sets them and as the SVG canvas draws them: texts as the bitmap's
// glyph runs; lines as rectangles (axis-aligned) or strokes along the centres of
// the pixels they cover; curves as the same cubic Beziers. Texts are measured on
// Measure, which keeps its own style.
class TPdfCanvas : public TForwardingCanvas {
 public:
  // The picture at Scale: texts drawn as the bitmap at Scale draws them, from their
  // scaled places in the font of the scaled height. Starts in Measure's style.
  TPdfCanvas(TCanvas& Measure, double Scale) : TForwardingCanvas(Measure), FScale(Scale) {}

  // Whether a text first fills its cell with the brush, as the bitmap's texts do.
  bool OpaqueText = true;

  void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override {
    const std::int32_t Width = TextWidth(Text);
    const std::int32_t Height = TextHeight(Text);
    if (OpaqueText && Width > 0 && Height > 0) Fill(QRectF(X, Y, Width, Height), BrushColor);
    if (Text.empty()) return;
    if (!FShapedFor || !(*FShapedFor == Font)) {
      FShapedFor = Font;
      FQFont = ToQFont(ScaledFont(Font, FScale));
      FGlyphs.Reset(FQFont);
      FAscent = QFontMetrics(FQFont).ascent();
    }
    const QColor Colour = ToQColor(Font.Color);
    // In device pixels, drawn at 1 / Scale of the layout's pixel.
    const QPointF Origin(static_cast<double>(ScaledLength(X, FScale)),
                         static_cast<double>(ScaledLength(Y, FScale) + FAscent));
    const double Shrink = 1 / FScale;
    const TGlyphCache::TShaped& Shaped = FGlyphs.Shape(Text);
    if (!Shaped.Plain) {
      FMarks.push_back([Colour, Origin, Shrink, Face = FQFont,
                        String = QString::fromStdString(Text)](QPainter& Painter) {
        Painter.save();
        Painter.scale(Shrink, Shrink);
        Painter.setFont(Face);
        Painter.setPen(Colour);
        Painter.drawText(Origin, String);
        Painter.restore();
      });
      return;
    }
    QList<QGlyphRun> Runs = Shaped.Runs;
    for (QGlyphRun& Run : Runs) {
      Run.setUnderline(Font.Underline);
      Run.setStrikeOut(Font.StrikeOut);
    }
    FMarks.push_back([Colour, Origin, Shrink, Runs](QPainter& Painter) {
      Painter.save();
      Painter.scale(Shrink, Shrink);
      Painter.setPen(Colour);
      for (const QGlyphRun& Run : Runs) Painter.drawGlyphRun(Origin, Run);
      Painter.restore();
    });
  }

  void MoveTo(std::int32_t X, std::int32_t Y) override { FPen = TPoint{X, Y}; }

  void LineTo(std::int32_t X, std::int32_t Y) override {
    const TPoint A = FPen, B{X, Y};
    FPen = B;
    if (A == B) return;
    const double Wide = std::max(PenWidth, 1);
    // The one-pixel line covers the pixels from A towards B, B left out.
    if (A.Y == B.Y) {
      const double From = A.X < B.X ? A.X : double(A.X) + 1;
      const double To = A.X < B.X ? B.X : double(B.X) + 1;
      Fill(QRectF(std::min(From, To), A.Y, std::abs(To - From), Wide), PenColor);
    } else if (A.X == B.X) {
      const double From = A.Y < B.Y ? A.Y : double(A.Y) + 1;
      const double To = A.Y < B.Y ? B.Y : double(B.Y) + 1;
      Fill(QRectF(A.X, std::min(From, To), Wide, std::abs(To - From)), PenColor);
    } else {
      const double W = Wide / 2;  // the stroke's centre below and right of the pixel's corner
      const QLineF Line(A.X + W, A.Y + W, B.X + W, B.Y + W);
      const QPen Pen(ToQColor(PenColor), Wide, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
      FMarks.push_back([Line, Pen](QPainter& Painter) {
        Painter.setPen(Pen);
        Painter.drawLine(Line);
      });
    }
  }

  void PolyBezier(const TPoint (&Points)[4]) override {
    const double Wide = std::max(PenWidth, 1);
    const double W = Wide / 2;
    const auto At = [&](const TPoint& P) { return QPointF(P.X + W, P.Y + W); };
    QPainterPath Path(At(Points[0]));
    Path.cubicTo(At(Points[1]), At(Points[2]), At(Points[3]));
    const QPen Pen(ToQColor(PenColor), Wide, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    FMarks.push_back([Path, Pen](QPainter& Painter) {
      Painter.setPen(Pen);
      Painter.setBrush(Qt::NoBrush);
      Painter.drawPath(Path);
    });
  }

  void FillRect(const TRect& Rect) override {
    const double Width = double(Rect.Right) - Rect.Left;
    const double Height = double(Rect.Bottom) - Rect.Top;
    if (Width <= 0 || Height <= 0) return;
    Fill(QRectF(Rect.Left, Rect.Top, Width, Height), BrushColor);
  }

  // A PDF holds no pixels to copy: does nothing.
  void CopyRect(const TRect&, TCanvas&, const TRect&) override {}
  // None: every mark is kept.
  std::optional<TRect> Bounds() const override { return std::nullopt; }

  // Draws the marks so far on Painter, in layout pixels.
  void Replay(QPainter& Painter) const {
    for (const auto& Mark : FMarks) Mark(Painter);
  }

 private:
  void Fill(const QRectF& Rect, std::uint32_t Rgb) {
    const QColor Colour = ToQColor(Rgb);
    FMarks.push_back([Rect, Colour](QPainter& Painter) { Painter.fillRect(Rect, Colour); });
  }

  double FScale;
  TPoint FPen;
  std::optional<TFont> FShapedFor;
  QFont FQFont;
  TGlyphCache FGlyphs;
  int FAscent = 0;
  std::vector<std::function<void(QPainter&)>> FMarks;
};

// A length in points as the page box gives it: six decimals, padded with zeros to
// Width characters.
std::string Points(double Value, std::size_t Width) {
  char Text[64];
  std::snprintf(Text, sizeof Text, "%.6f", Value);
  std::string Out = Text;
  if (Out.size() < Width) Out.append(Width - Out.size(), '0');
  return Out;
}

// Puts the exact page size into the page box Qt wrote in whole points, in the same
// number of bytes so that every offset of the file stays. False when the box is
// not the one expected.
bool SetPageBox(std::string& Pdf, double Width, double Height, int WholeWidth, int WholeHeight) {
  const std::string Box =
      "/MediaBox [0 0 " + Points(WholeWidth, 0) + " " + Points(WholeHeight, 0) + "]";
  const std::size_t At = Pdf.find(Box);
  if (At == std::string::npos || Pdf.find(Box, At + 1) != std::string::npos) return false;
  const std::string W = Points(Width, Points(WholeWidth, 0).size());
  const std::string H = Points(Height, Points(WholeHeight, 0).size());
  const std::string Exact = "/MediaBox [0 0 " + W + " " + H + "]";
  if (Exact.size() != Box.size()) return false;
  Pdf.replace(At, Box.size(), Exact);
  return true;
}

}  // namespace

std::optional<std::string> FormulaPdf(const TTypesetLine& Line, const TPictureStyle& Style,
                                      TRect* Box, std::string* Error) {
  const auto Fail = [&](const char* Why) {
    if (Error) *Error = Why;
    return std::nullopt;
  };
  const std::optional<TRect> Typeset = Line.Box();
  if (!Typeset) return Fail("no formula to draw");
  const TRect Rect = *Typeset;
  if (Box) *Box = Rect;
  TBitmap Measure;
  Measure.Canvas().Font = Coloured(Line.Font(), Style);
  TPdfCanvas Canvas(Measure.Canvas(), Style.Scale);
  Canvas.BrushColor = Style.Background.value_or(0xFFFFFF);
  Canvas.OpaqueText = Style.Background.has_value();
  Line.Typeset().Draw(Canvas);
  const double Width = RectWidth(Rect), Height = RectHeight(Rect);
  if (Width <= 0 || Height <= 0) return Fail("the picture is empty");
  // 96 layout pixels an inch at 1x: a pixel is 0.75 points.
  const double PageWidth = 0.75 * Style.Scale * Width;
  const double PageHeight = 0.75 * Style.Scale * Height;

  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  QRect Whole;
  {
    QPdfWriter Writer(&Buffer);
    Writer.setCreator(QStringLiteral("Quorvel"));
    Writer.setTitle(QString::fromStdString(KeptFormulaLine(Line.Text())));
    Writer.setDocumentXmpMetadata(QByteArray::fromStdString(PdfFormulaXmp(Line.Text())));
    // A device unit of a point, so that the one offset below is exact in the file
    // (a third of a pixel is not, and a reader may snap a glyph set a hair off a
    // pixel's edge to the pixel before).
    Writer.setResolution(72);
    // Qt's pages come in whole points; the box is made exact afterwards.
    Writer.setPageLayout(QPageLayout(QPageSize(QSizeF(PageWidth, PageHeight), QPageSize::Point,
                                               QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Point));
    Whole = Writer.pageLayout().fullRectPoints();
    if (Whole.width() <= 0 || Whole.height() <= 0) return Fail("the picture is empty");
    QPainter Painter;
    if (!Painter.begin(&Writer)) return Fail("no PDF could be made");
    // Qt's page hangs from its top edge: the formula's top at the exact page's.
    Painter.translate(0, Whole.height() - PageHeight);
    Painter.scale(0.75 * Style.Scale, 0.75 * Style.Scale);
    Painter.translate(-Rect.Left, -Rect.Top);
    if (Style.Background) {
      Painter.fillRect(QRectF(Rect.Left, Rect.Top, Width, Height), ToQColor(*Style.Background));
    }
    Canvas.Replay(Painter);
    if (!Painter.end()) return Fail("no PDF could be made");
  }
  std::string Pdf = Bytes.toStdString();
  if (!SetPageBox(Pdf, PageWidth, PageHeight, Whole.width(), Whole.height())) {
    return Fail("no PDF could be made");
  }
  return Pdf;
}

std::optional<std::string> FormulaPdf(const std::string& Text, const TFont& Font,
                                      const TPictureStyle& Style, const TLayoutParams& Params,
                                      TRect* Box, std::string* Error) {
  return FormulaPdf(TTypesetLine(Text, Font, Params), Style, Box, Error);
}
