/*
 * Turns one typeset formula line into a bitmap picture, PNG bytes or an SVG document, and gets the
 * formula line back out of such files. Both RenderPicture and FormulaSvg replay the layout held by
 * a TTypesetLine, so the formats share one geometry and differ only in the canvas that takes the
 * marks. A bitmap picture is drawn on the caller's Surface, whose pixels each drawing overwrites,
 * and is copied out before the next one. PngBytes then encodes it, either directly or on
 * TPngEncoder's threads, which share a queue guarded by one mutex. PictureFormula goes the other
 * way and picks its reader by the file's leading bytes.
 */
#include "Picture.h"

#include <QBuffer>
#include <QColor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <system_error>

#include "ForwardingCanvas.h"
#include "GlyphCache.h"
#include "Graph.h"
#include "PdfText.h"
#include "PngText.h"
#include "QtFont.h"
#include "Render.h"
#include "ScaledCanvas.h"
#include "SvgCanvas.h"

namespace {

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters in
// a file name stay as they are.
std::string Lower(std::string Text) {
  for (char& C : Text) C = static_cast<char>(C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C);
  return Text;
}

bool EndsWith(const std::string& Text, const std::string& End) {
  // The size test comes first because the subtraction is unsigned and would wrap for a Text
  // shorter than End.
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

// Bitmap's canvas, in Font.
TCanvas& InFont(TBitmap& Bitmap, const TFont& Font) {
  // Setting the font inside an expression lets TTypesetLine's initializer list do it before
  // FTypeset measures; the constructor's body would be too late.
  Bitmap.Canvas().Font = Font;
  return Bitmap.Canvas();
}

// Draws Line on Surface cleared to Background and copies its picture out of
// Surface's (0, 0); Surface grows first when it is smaller.
bool DrawOn(TBitmap& Surface, const TTypesetLine& Line, const TPictureStyle& Style,
            std::uint32_t Background, TPicture& Picture, QImage& Out) {
  const std::optional<TRect> Box = Line.Box();
  Picture.HasFormula = Box.has_value();
  if (!Picture.HasFormula) {
    Picture.Error = "no formula to draw";
    return false;
  }
  // Set before the size checks, so a picture refused as empty or too large still reports its 1x
  // box.
  Picture.Box = *Box;
  const std::int64_t W = ScaledLength(RectWidth(Picture.Box), Style.Scale);
  const std::int64_t H = ScaledLength(RectHeight(Picture.Box), Style.Scale);
  if (W <= 0 || H <= 0) {
    Picture.Error = "the picture is empty";
    return false;
  }
  // W and H are still 64-bit here; the casts to 32 bits below rely on this check having passed.
  if (!TBitmap::AllowsPicture(W, H)) {
    Picture.Error =
        "the picture is too large (" + std::to_string(W) + " x " + std::to_string(H) + ")";
    return false;
  }
  // Each side grows on its own and neither shrinks: an 800 x 100 surface asked for a 300 x 200
  // picture becomes 800 x 200.
  if (W > Surface.Width() || H > Surface.Height()) {
    // A surface as large as the picture, so that nothing of it is cut off.
    Surface.SetSize(std::max<std::int32_t>(Surface.Width(), static_cast<std::int32_t>(W)),
                    std::max<std::int32_t>(Surface.Height(), static_cast<std::int32_t>(H)));
    if (Surface.Image().isNull()) {
      Picture.Error = "no memory for the picture";
      return false;
    }
  }
  TBitmapCanvas& Canvas = Surface.Canvas();
  Surface.ClearDrawn(Background);
  // The surface keeps its own style: the picture's is lent to it with each mark.
  const auto InPictureStyle = [&](TForwardingCanvas& Drawing) {
    Drawing.Font = Coloured(Line.Font(), Style);
    Drawing.BrushColor = Background;
    Line.Typeset().Draw(Drawing);
  };
  if (Style.Scale == 1) {
    TForwardingCanvas Drawing(Canvas);
    InPictureStyle(Drawing);
  } else {
    // Measure holds the line's font at its unscaled height, while the marks go to Canvas at
    // Style.Scale.
    TBitmap Measure;
    Measure.Canvas().Font = Coloured(Line.Font(), Style);
    TScaledCanvas Drawing(Measure.Canvas(), Canvas, Style.Scale);
    InPictureStyle(Drawing);
  }
  // The surface may be larger than the picture and is cleared again by the next drawing, so the
  // picture gets a bitmap of its own.
  TBitmap Copy(static_cast<std::int32_t>(W), static_cast<std::int32_t>(H));
  if (Copy.Image().isNull()) {
    Picture.Error = "no memory for the picture";
    return false;
  }
  CopyCanvasRect(Canvas, Copy.Canvas(),
                 TRect{0, 0, static_cast<std::int32_t>(W), static_cast<std::int32_t>(H)}, 0, 0);
  Out = Copy.Image();
  return true;
}

// The picture on white and the same on black give each pixel's coverage and colour.
QImage Matte(const QImage& OnWhite, const QImage& OnBlack) {
  // With coverage a from 0 to 1, a channel c gives c*a + 255*(1-a) on white and c*a on black.
  // Their difference is 255*(1-a), which yields the alpha, and the black drawing already is the
  // premultiplied colour. Half-covered red, (255,127,127) on white and (128,0,0) on black, has
  // differences of 127, so alpha is 128 and the result is red at 128.
  QImage Out(OnWhite.size(), QImage::Format_ARGB32_Premultiplied);
  if (Out.isNull()) return Out;
  for (int Y = 0; Y < Out.height(); ++Y) {
    const auto* W = reinterpret_cast<const QRgb*>(OnWhite.constScanLine(Y));
    const auto* B = reinterpret_cast<const QRgb*>(OnBlack.constScanLine(Y));
    auto* O = reinterpret_cast<QRgb*>(Out.scanLine(Y));
    for (int X = 0; X < Out.width(); ++X) {
      // The mean of the three channels' differences; adding 1 before dividing by 3 rounds it to
      // the nearest, so a sum of 5 gives 2 and a sum of 4 gives 1.
      const int Spread = ((qRed(W[X]) - qRed(B[X])) + (qGreen(W[X]) - qGreen(B[X])) +
                          (qBlue(W[X]) - qBlue(B[X])) + 1) /
                         3;
      const int Alpha = std::clamp(255 - Spread, 0, 255);
      // A premultiplied channel may not exceed its alpha, which can happen where the averaged
      // alpha falls below one channel's own value.
      O[X] = qRgba(std::min(qRed(B[X]), Alpha), std::min(qGreen(B[X]), Alpha),
                   std::min(qBlue(B[X]), Alpha), Alpha);
    }
  }
  return Out.convertToFormat(QImage::Format_ARGB32);
}

TSvgFace FaceOf(const TFont& Font) {
  const QFont Q = ToQFont(Font);
  TSvgFace Face;
  // The family Qt resolved to comes first, since the bitmap's glyphs come from it; the requested
  // name follows as a fallback when it differs. A requested name containing an apostrophe is
  // dropped, as it would end the quoted name early.
  const std::string Family = QFontInfo(Q).family().toStdString();
  Face.Families = "'" + Family + "'";
  if (Font.Name != Family && Font.Name.find('\'') == std::string::npos) {
    Face.Families += ", '" + Font.Name + "'";
  }
  Face.Ascent = QFontMetrics(Q).ascent();
  return Face;
}

// The grapheme clusters of Text where the bitmap at Scale sets them, in layout
// pixels from the text's left end: one after the other, each its advance in the
// bitmap's font at Scale (kerning is off, so the line's advances are its clusters'
// own). None for a text the bitmap does not lay out from the left, or that is not
// valid UTF-8.
std::vector<TSvgGlyph> GlyphsOf(const TFont& Font, const std::string& Text, double Scale) {
  const QString String = QString::fromStdString(Text);
  // Decoding replaces invalid bytes with a substitute character, so text that was not valid UTF-8
  // fails to come back equal.
  if (!IsPlainText(String) || String.toStdString() != Text) return {};
  const QFontMetricsF Metrics(ToQFont(ScaledFont(Font, Scale)));
  QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, String);
  std::vector<TSvgGlyph> Glyphs;
  // Byte is the cluster's offset in the UTF-8 Text, not in the UTF-16 String: "aあb" gives 0, 1 and
  // 4.
  std::size_t Byte = 0;
  double X = 0;
  qsizetype From = 0;
  // toNextBoundary gives -1 past the end, which ends the loop; an empty text gives no glyphs.
  for (qsizetype To = Finder.toNextBoundary(); To > From; To = Finder.toNextBoundary()) {
    const QString Cluster = String.mid(From, To - From);
    // X adds up device pixels and is divided only here: at Scale 2 an advance of 25 puts the next
    // cluster at 12.5 layout pixels.
    Glyphs.push_back(TSvgGlyph{Byte, X / Scale});
    X += Metrics.horizontalAdvance(Cluster);
    Byte += static_cast<std::size_t>(Cluster.toUtf8().size());
    From = To;
  }
  return Glyphs;
}

}  // namespace

std::optional<TPictureFormat> PictureFormatNamed(const std::string& Name) {
  // Matches exact lower case, unlike the suffixes in OutputFormat.
  if (Name == "png") return TPictureFormat::Png;
  if (Name == "svg") return TPictureFormat::Svg;
  if (Name == "pdf") return TPictureFormat::Pdf;
  return std::nullopt;
}

std::optional<TPictureFormat> OutputFormat(const std::string& FileName,
                                           std::optional<TPictureFormat> Forced) {
  // A forced format wins over any suffix, so "a.svg" forced to Pdf is a PDF.
  if (Forced) return Forced;
  if (FileName == "-") return TPictureFormat::Png;
  const std::string Name = Lower(FileName);
  if (EndsWith(Name, ".png")) return TPictureFormat::Png;
  if (EndsWith(Name, ".svg")) return TPictureFormat::Svg;
  if (EndsWith(Name, ".pdf")) return TPictureFormat::Pdf;
  return std::nullopt;
}

std::string FormatSuffix(TPictureFormat Format) {
  switch (Format) {
    case TPictureFormat::Png:
      break;
    case TPictureFormat::Svg:
      return ".svg";
    case TPictureFormat::Pdf:
      return ".pdf";
  }
  return ".png";
}

std::optional<std::uint32_t> ParseColour(const std::string& Text) {
  if (Lower(Text) == "transparent") return std::nullopt;
  const bool Hex = !Text.empty() && Text[0] == '#';
  // QColor also reads "#" forms with more digits, including one with alpha; only the lengths of
  // "#rgb" and "#rrggbb" pass.
  if (Hex && Text.size() != 4 && Text.size() != 7) return std::nullopt;
  const QColor Colour = QColor::fromString(QString::fromStdString(Text));
  if (!Colour.isValid() || Colour.alpha() != 255) return std::nullopt;
  // rgb() carries the alpha in its top byte, so "#1a2b3c" arrives as 0xFF1A2B3C and leaves as
  // 0x1A2B3C.
  return static_cast<std::uint32_t>(Colour.rgb() & 0xFFFFFF);
}

std::int64_t ScaledLength(std::int64_t Length, double Scale) {
  // At scale 1 the length skips floating point and stays exact. Otherwise 15 at 1.5 is 22.5 and
  // becomes 23, and -15 becomes -23.
  return Scale == 1 ? Length : std::llround(static_cast<double>(Length) * Scale);
}

TFont Coloured(TFont Font, const TPictureStyle& Style) {
  if (Style.Color) Font.Color = *Style.Color;
  return Font;
}

TFont ScaledFont(TFont Font, double Scale) {
  // The clamp applies at scale 1 too, so a zero or negative height becomes 1, and a huge one stops
  // at INT32_MAX instead of overflowing the cast.
  Font.Height = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(ScaledLength(Font.Height, Scale), 1, INT32_MAX));
  return Font;
}

TTypesetLine::TTypesetLine(const std::string& Text, const TFont& Font, const TLayoutParams& Params,
                           std::string* LinearText)
    : FText(Text), FFont(Font), FTypeset(Text, InFont(FMeasure, Font), Params, LinearText) {}

TPicture RenderPicture(TBitmap& Surface, const TTypesetLine& Line, const TPictureStyle& Style) {
  TPicture Picture;
  QImage OnWhite;
  // Without a background this white drawing is the first of the two that Matte needs. When either
  // drawing fails, Image stays null and Error holds DrawOn's reason.
  if (!DrawOn(Surface, Line, Style, Style.Background.value_or(0xFFFFFF), Picture, OnWhite)) {
    return Picture;
  }
  if (Style.Background) {
    Picture.Image = OnWhite;
    return Picture;
  }
  QImage OnBlack;
  if (!DrawOn(Surface, Line, Style, 0x000000, Picture, OnBlack)) return Picture;
  Picture.Image = Matte(OnWhite, OnBlack);
  if (Picture.Image.isNull()) Picture.Error = "no memory for the picture";
  return Picture;
}

TPicture RenderPicture(TBitmap& Surface, const std::string& Text, const TPictureStyle& Style,
                       const TLayoutParams& Params) {
  return RenderPicture(Surface, TTypesetLine(Text, Surface.Canvas().Font, Params), Style);
}

QByteArray PngBytes(QImage Image, double Scale, const std::optional<std::string>& Formula) {
  if (Scale != 1) {
    // PNG stores dots per metre: 96 dpi at Scale 2 is 192 / 0.0254 = 7559.06, stored as 7559.
    const int DotsPerMeter = static_cast<int>(std::lround(96.0 * Scale / 0.0254));
    Image.setDotsPerMeterX(DotsPerMeter);
    Image.setDotsPerMeterY(DotsPerMeter);
  }
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  // An empty array is the sign of a failed encoding.
  if (!Image.save(&Buffer, "PNG")) return QByteArray();
  if (!Formula) return Bytes;
  const std::string Png = AddPngText(Bytes.toStdString(), FormulaKeyword, *Formula);
  return QByteArray(Png.data(), static_cast<qsizetype>(Png.size()));
}

TPngEncoder::TPngEncoder(unsigned Workers) {
  // Threads started before a failure stay in FWorkers and serve the queue. Work never touches
  // FWorkers, so a worker may run while the vector still grows.
  try {
    for (unsigned I = 0; I < std::max(Workers, 1u); ++I) FWorkers.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // Fewer threads, or none: Encode then works on the caller's thread.
  }
}

TPngEncoder::~TPngEncoder() {
  {
    // Setting the flag under the mutex keeps a worker from testing it, missing the notification
    // and then sleeping for good, which would hang the joins below.
    const std::lock_guard Lock(FMutex);
    FEnding = true;
  }
  FWake.notify_all();
  for (std::thread& Worker : FWorkers) Worker.join();
}

std::future<QByteArray> TPngEncoder::Encode(QImage Image, double Scale,
                                            std::optional<std::string> Formula) {
  std::packaged_task<QByteArray()> Task(
      [Image = std::move(Image), Scale, Formula = std::move(Formula)] {
        return PngBytes(Image, Scale, Formula);
      });
  // Taken before the task moves into the queue, where a worker may run and destroy it at once.
  std::future<QByteArray> Bytes = Task.get_future();
  // FWorkers does not change between constructor and destructor, so it is read without the lock.
  // With no threads the future is ready on return, and an exception still travels through it.
  if (FWorkers.empty()) {
    Task();
    return Bytes;
  }
  {
    const std::lock_guard Lock(FMutex);
    FQueue.push_back(std::move(Task));
  }
  FWake.notify_one();
  return Bytes;
}

void TPngEncoder::Work() {
  for (;;) {
    std::packaged_task<QByteArray()> Task;
    {
      std::unique_lock Lock(FMutex);
      FWake.wait(Lock, [this] { return FEnding || !FQueue.empty(); });
      // The wait ends with an empty queue only when FEnding is set, so tasks queued before the
      // destructor are finished first.
      if (FQueue.empty()) return;
      Task = std::move(FQueue.front());
      FQueue.pop_front();
    }
    // Runs with the mutex released, so other workers can take tasks and Encode can queue more
    // meanwhile.
    Task();
  }
}

std::optional<std::string> FormulaSvg(const TTypesetLine& Line, const TPictureStyle& Style,
                                      TRect* Box) {
  const std::optional<TRect> Rect = Line.Box();
  if (!Rect) return std::nullopt;
  TBitmap Measure;
  Measure.Canvas().Font = Coloured(Line.Font(), Style);
  TSvgCanvas Canvas(Measure.Canvas(), FaceOf,
                    [Scale = Style.Scale](const TFont& Face, const std::string& Piece) {
                      return GlyphsOf(Face, Piece, Scale);
                    });
  Canvas.BrushColor = Style.Background.value_or(0xFFFFFF);
  Canvas.OpaqueText = Style.Background.has_value();
  Line.Typeset().Draw(Canvas);
  // Written only when there is a formula; otherwise the caller's Box keeps its value.
  if (Box) *Box = *Rect;
  TSvgStyle Svg;
  Svg.Scale = Style.Scale;
  Svg.Background = Style.Background;
  Svg.Formula = Line.Text();
  return Canvas.Document(*Rect, Svg);
}

std::optional<std::string> FormulaSvg(const std::string& Text, const TFont& Font,
                                      const TPictureStyle& Style, const TLayoutParams& Params,
                                      TRect* Box) {
  return FormulaSvg(TTypesetLine(Text, Font, Params), Style, Box);
}

TPictureSource PictureFormula(const std::string& Bytes, std::string& Formula) {
  // A text shorter than the signature simply compares unequal, so empty input falls through to
  // Damaged below.
  if (Bytes.compare(0, 5, "%PDF-") == 0) {
    switch (FindPdfFormula(Bytes, Formula)) {
      case TPdfTextResult::Found:
        return TPictureSource::Found;
      case TPdfTextResult::Missing:
        return TPictureSource::Missing;
      case TPdfTextResult::Damaged:
        return TPictureSource::Damaged;
    }
  }
  if (Bytes.compare(0, 4, "\x89PNG") == 0) {
    switch (FindPngText(Bytes, FormulaKeyword, Formula)) {
      case TPngTextResult::Found:
        Formula = KeptFormulaLine(Formula);
        return TPictureSource::Found;
      case TPngTextResult::Missing:
        return TPictureSource::Missing;
      case TPngTextResult::Damaged:
        return TPictureSource::Damaged;
    }
  }
  // Bytes that are neither PDF, PNG nor SVG count as Damaged, not as Missing.
  if (Bytes.find("<svg") == std::string::npos) return TPictureSource::Damaged;
  if (std::optional<std::string> Text = SvgFormula(Bytes)) {
    Formula = KeptFormulaLine(*Text);
    return TPictureSource::Found;
  }
  // An SVG that mentions the marker but yields no formula had one that can't be read; without the
  // marker it never carried one.
  return Bytes.find("quorvel-formula") == std::string::npos ? TPictureSource::Missing
                                                            : TPictureSource::Damaged;
}

TPictureFileFormula ReadPictureFormula(const std::string& FileName) {
  TPictureFileFormula Result;
  std::string Bytes;
  Result.Read = ReadFileUpTo(FileName, MaxPictureFileBytes, Bytes, &Result.Size);
  // Source keeps its default Missing after a failed read, so callers must look at Read before
  // Source.
  if (!Result.Read.Ok()) return Result;
  Result.Source = PictureFormula(Bytes, Result.Formula);
  // Drops whatever text PictureFormula left behind, so Formula is filled only together with Found.
  if (Result.Source != TPictureSource::Found) Result.Formula.clear();
  return Result;
}
