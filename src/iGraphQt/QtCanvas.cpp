/*
 * Turns layout coordinates of any 32-bit size into clipped device rectangles, glyph runs and image
 * copies, which the derived canvases carry out through FillDeviceRect, Painter and Blit. Lines and
 * curves are rasterized here: PolyBezier splits into RasterLine calls, and slanted lines into
 * SetPixel calls. Positions are widened to 64 bits until ClipToDevice has brought them inside the
 * device. Texts depend on the cached font data, so Metrics has to run before the cached height,
 * ascent or glyphs are used.
 */
#include "QtCanvas.h"

#include <algorithm>
#include <cmath>

#include "QtFont.h"
#include "Saturate.h"

namespace {

// Texts whose cell reaches further than this outside the device are cut to the
// characters near it before Qt sees them.
constexpr std::int64_t TextMargin = 4096;
// Overhang of a glyph beyond its advance cell that we still keep.
constexpr std::int64_t GlyphOverhang = 64;

QRgb ToQRgb(std::uint32_t Rgb) { return qRgb((Rgb >> 16) & 0xFF, (Rgb >> 8) & 0xFF, Rgb & 0xFF); }

// C++ division cuts towards zero, so an inexact negative quotient is lowered by one: -3 / 2 gives
// -1 and becomes -2. The operands have 128 bits because products of two coordinate differences can
// exceed 64.
std::int64_t FloorDiv(__int128 A, __int128 B) {
  __int128 Q = A / B;
  if ((A % B != 0) && ((A < 0) != (B < 0))) --Q;
  return static_cast<std::int64_t>(Q);
}

// The part of [X0, X1) x [Y0, Y1) inside a device of Size, or an empty rect.
QRect ClipToDevice(std::int64_t X0, std::int64_t Y0, std::int64_t X1, std::int64_t Y1,
                   const QSize& Size) {
  X0 = std::max<std::int64_t>(X0, 0);
  Y0 = std::max<std::int64_t>(Y0, 0);
  X1 = std::min<std::int64_t>(X1, Size.width());
  Y1 = std::min<std::int64_t>(Y1, Size.height());
  if (X0 >= X1 || Y0 >= Y1) return QRect();
  // The casts lose nothing, as all four values now lie between 0 and the device's size.
  return QRect(static_cast<int>(X0), static_cast<int>(Y0), static_cast<int>(X1 - X0),
               static_cast<int>(Y1 - Y0));
}

}  // namespace

const QFontMetrics& TQtCanvas::Metrics() {
  // Font can be changed by the caller at any time without notice, so it is compared on each call.
  // The glyph cache belongs to one font and is emptied together with the other cached values.
  if (!FCachedFor || !(*FCachedFor == Font)) {
    FCachedFor = Font;
    FCachedFont = ToQFont(Font);
    FCachedMetrics.emplace(FCachedFont);
    FCachedHeight = FCachedMetrics->height();
    FCachedAscent = FCachedMetrics->ascent();
    FGlyphs.Reset(FCachedFont);
  }
  return *FCachedMetrics;
}

std::int32_t TQtCanvas::Advance(const std::string& Text) {
  Metrics();
  return FGlyphs.Find(Text).Advance;
}

void TQtCanvas::DrawShaped(std::int64_t X, std::int64_t Baseline, const std::string& Text) {
  // The reference holds only until the next call on FGlyphs, so nothing below may measure or shape
  // a text.
  const TGlyphCache::TShaped& Shaped = FGlyphs.Shape(Text);
  QPainter& Painting = Painter();
  const QRgb Color = ToQRgb(Font.Color);
  const bool Decorated = Font.Underline || Font.StrikeOut;
  // Glyph runs carry no underline or strike-out here, so decorated texts are left to drawText,
  // like those that are not plain.
  if (!Shaped.Plain || Decorated) {
    Painting.setFont(FCachedFont);
    Painting.setPen(QColor(Color));
    // The pen colour is remembered only for a painter of our own; one that belongs to someone else
    // may be given another pen between calls.
    FPainterPen = OwnsPainter() ? std::optional<QRgb>(Color) : std::nullopt;
    Painting.drawText(QPoint(static_cast<int>(X), static_cast<int>(Baseline)),
                      QString::fromStdString(Text));
    return;
  }
  // An empty FPainterPen differs from every colour, so the pen is then set.
  if (FPainterPen != Color) {
    Painting.setPen(QColor(Color));
    if (OwnsPainter()) FPainterPen = Color;
  }
  const QPointF Origin(static_cast<qreal>(X), static_cast<qreal>(Baseline));
  for (const QGlyphRun& Run : Shaped.Runs) Painting.drawGlyphRun(Origin, Run);
}

std::int32_t TQtCanvas::TextWidth(const std::string& Text) { return Advance(Text); }

std::int32_t TQtCanvas::TextHeight(const std::string&) {
  Metrics();
  return FCachedHeight;
}

void TQtCanvas::TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) {
  Metrics();
  const std::int64_t Height = FCachedHeight;
  const QSize Size = DeviceSize();
  // A cell right of, above or below the device is left out unmeasured.
  if (X >= Size.width() || Y >= Size.height() || std::int64_t{Y} + Height <= 0) return;
  const std::int64_t Width = FGlyphs.Find(Text).Advance;
  const QRect Cell = ClipToDevice(X, Y, std::int64_t{X} + Width, std::int64_t{Y} + Height, Size);
  // This also ends an empty text, whose cell has no width.
  if (Cell.isEmpty()) return;
  // The background goes first, since it would cover the glyphs otherwise.
  FillDeviceRect(Cell, ToQRgb(BrushColor));
  // Glyphs may stick out of their cell, so the area reported is wider on all sides: by 64 pixels
  // for a height of 20, by the height itself once that is larger.
  const std::int64_t Reach = std::max<std::int64_t>(Height, GlyphOverhang);
  GlyphsMayReach(ClipToDevice(std::int64_t{X} - Reach, std::int64_t{Y} - Reach,
                              std::int64_t{X} + Width + Reach, std::int64_t{Y} + Height + Reach,
                              Size));
  // A cell that reaches far beyond the device: keep only the characters near it,
  // placed where they stand in the whole text (the advances add up).
  std::int64_t Left = X;
  // Texts within the margin are drawn whole and come from the cache as one entry; only the others
  // pay for the walk over single characters.
  if (Left < -TextMargin || Left + Width > Size.width() + TextMargin) {
    const QString Q = QString::fromStdString(Text);
    QString Kept;
    std::int64_t KeptLeft = Left;
    std::int64_t Pos = Left;
    for (qsizetype I = 0; I < Q.size();) {
      // A surrogate pair is one character and must not be split, as neither half can be measured
      // or drawn by itself.
      const qsizetype Len = (Q[I].isHighSurrogate() && I + 1 < Q.size()) ? 2 : 1;
      const QString Ch = Q.mid(I, Len);
      const std::int64_t CharAdvance = Advance(Ch.toStdString());
      // On a device 100 wide, a character of advance 5 at -70 is dropped, since -70 + 5 + 64 is
      // -1, while one at -68 is kept. On the right, characters starting below 164 are kept.
      if (Pos + CharAdvance + GlyphOverhang > 0 && Pos - GlyphOverhang < Size.width()) {
        if (Kept.isEmpty()) KeptLeft = Pos;
        Kept += Ch;
      } else if (Pos >= Size.width()) {
        // Reached only beyond the right edge and its overhang; characters dropped on the left just
        // advance Pos.
        break;
      }
      Pos += CharAdvance;
      I += Len;
    }
    // Nothing near the device was kept, but the background has been filled already.
    if (Kept.isEmpty()) return;
    DrawShaped(KeptLeft, std::int64_t{Y} + FCachedAscent, Kept.toStdString());
    return;
  }
  DrawShaped(Left, std::int64_t{Y} + FCachedAscent, Text);
}

std::optional<TRect> TQtCanvas::Bounds() const {
  const QSize Size = DeviceSize();
  return TRect{0, 0, Size.width(), Size.height()};
}

void TQtCanvas::MoveTo(std::int32_t X, std::int32_t Y) {
  FPenX = X;
  FPenY = Y;
}

// Draws up to the end point without setting it, then makes that point the new pen position, so
// connected lines set each joint once with a one-pixel pen.
void TQtCanvas::LineTo(std::int32_t X, std::int32_t Y) {
  std::int64_t EndX = X, EndY = Y;
  if (const std::int64_t Back = Pen() - 1; Back > 0) {
    // A wide pen's squares end where the one-pixel line would.
    const std::int64_t Dx = EndX - FPenX, Dy = EndY - FPenY;
    const std::int64_t Major = std::max(std::abs(Dx), std::abs(Dy));
    // With a pen of 3, a line from 0 to 10 is shortened to 8; its squares reach 2 further and
    // cover 0 to 9, like the one-pixel line. A line no longer than the excess keeps one step, so
    // it does not vanish.
    const std::int64_t Keep = std::max<std::int64_t>(Major - Back, 1);
    if (Major > 0) {
      // Takes Keep / Major of the way and rounds half up: for Dx 10 and Keep 8 it is 170 / 20, so
      // 8.
      EndX = FPenX + FloorDiv(__int128{2} * Dx * Keep + Major, __int128{2} * Major);
      EndY = FPenY + FloorDiv(__int128{2} * Dy * Keep + Major, __int128{2} * Major);
    }
  }
  RasterLine(FPenX, FPenY, EndX, EndY, ToQRgb(PenColor));
  // The pen goes to the point asked for, not to the shortened end, or the next line would start
  // short of it.
  FPenX = X;
  FPenY = Y;
}

std::int64_t TQtCanvas::Pen() const { return std::max<std::int32_t>(PenWidth, 1); }

void TQtCanvas::SetPixel(std::int64_t X, std::int64_t Y, QRgb Color) {
  const QSize Size = DeviceSize();
  if (const std::int64_t W = Pen(); W > 1) {
    // The square has (X, Y) as its top left corner and grows right and down, so part of it can be
    // visible although that corner lies outside.
    const QRect Square = ClipToDevice(X, Y, X + W, Y + W, Size);
    if (!Square.isEmpty()) FillDeviceRect(Square, Color);
    return;
  }
  if (X < 0 || Y < 0 || X >= Size.width() || Y >= Size.height()) return;
  FillDeviceRect(QRect(static_cast<int>(X), static_cast<int>(Y), 1, 1), Color);
}

// The pixels from (x0, y0) towards (x1, y1), one per step along the longer axis,
// the other coordinate rounded half up; (x1, y1) itself is left out. Only the
// steps that fall inside the device are visited.
void TQtCanvas::RasterLine(std::int64_t X0, std::int64_t Y0, std::int64_t X1, std::int64_t Y1,
                           QRgb Color) {
  const QSize Size = DeviceSize();
  const std::int64_t Dx = X1 - X0;
  const std::int64_t Dy = Y1 - Y0;
  if (Dx == 0 && Dy == 0) return;
  const std::int64_t W = Pen() - 1;  // how far a wide pen's squares reach further
  if (Dy == 0) {
    // Leftwards from 10 to 4 the span is 5 to 11, so the start pixel 10 is set and the end pixel 4
    // is not. Straight lines become a single fill instead of one call per pixel.
    const QRect Span = Dx > 0 ? ClipToDevice(X0, Y0, X1 + W, Y0 + 1 + W, Size)
                              : ClipToDevice(X1 + 1, Y0, X0 + 1 + W, Y0 + 1 + W, Size);
    if (!Span.isEmpty()) FillDeviceRect(Span, Color);
    return;
  }
  if (Dx == 0) {
    const QRect Span = Dy > 0 ? ClipToDevice(X0, Y0, X0 + 1 + W, Y1 + W, Size)
                              : ClipToDevice(X0, Y1 + 1, X0 + 1 + W, Y0 + 1 + W, Size);
    if (!Span.isEmpty()) FillDeviceRect(Span, Color);
    return;
  }
  const bool XMajor = std::abs(Dx) >= std::abs(Dy);
  const std::int64_t Major0 = XMajor ? X0 : Y0;
  const std::int64_t Minor0 = XMajor ? Y0 : X0;
  const std::int64_t MajorDelta = XMajor ? Dx : Dy;
  const std::int64_t MinorDelta = XMajor ? Dy : Dx;
  const std::int64_t MajorLimit = XMajor ? Size.width() : Size.height();
  const std::int64_t Steps = std::abs(MajorDelta);
  const std::int64_t Direction = MajorDelta > 0 ? 1 : -1;
  // Steps i in [0, steps) whose major coordinate major0 + direction * i is in
  // [0, majorLimit).
  std::int64_t First = 0, Last = Steps - 1;
  if (Direction > 0) {
    // A start at -5 skips the first five steps, so a long line costs no more than the device's
    // size.
    First = std::max<std::int64_t>(First, -Major0);
    Last = std::min<std::int64_t>(Last, MajorLimit - 1 - Major0);
  } else {
    // Running backwards from 105 on a device of 100, the first step is 6, which gives coordinate
    // 99.
    First = std::max<std::int64_t>(First, Major0 - (MajorLimit - 1));
    Last = std::min<std::int64_t>(Last, Major0);
  }
  for (std::int64_t I = First; I <= Last; ++I) {
    // Computed from the start for each step, not added up, so skipping steps does not shift the
    // pixels. With 4 steps and a minor difference of 2, step 1 gives (4 + 4) / 8 = 1, an exact
    // half rounded up; with -2 it gives 0.
    const std::int64_t Minor =
        Minor0 + FloorDiv(__int128{2} * I * MinorDelta + Steps, __int128{2} * Steps);
    const std::int64_t Major = Major0 + Direction * I;
    if (XMajor) {
      SetPixel(Major, Minor, Color);
    } else {
      SetPixel(Minor, Major, Color);
    }
  }
}

// Flattened into straight pieces no further than about a quarter pixel from the
// curve, each set like a line; the end point is set too.
void TQtCanvas::PolyBezier(const TPoint (&Points)[4]) {
  const QSize Size = DeviceSize();
  std::int64_t MinX = Points[0].X, MaxX = Points[0].X, MinY = Points[0].Y, MaxY = Points[0].Y;
  for (const TPoint& P : Points) {
    MinX = std::min<std::int64_t>(MinX, P.X);
    MaxX = std::max<std::int64_t>(MaxX, P.X);
    MinY = std::min<std::int64_t>(MinY, P.Y);
    MaxY = std::max<std::int64_t>(MaxY, P.Y);
  }
  // The curve lies in the hull of its four points.
  if (ClipToDevice(MinX, MinY, MaxX + 1, MaxY + 1, Size).isEmpty()) return;

  const double Px[4] = {double(Points[0].X), double(Points[1].X), double(Points[2].X),
                        double(Points[3].X)};
  const double Py[4] = {double(Points[0].Y), double(Points[1].Y), double(Points[2].Y),
                        double(Points[3].Y)};
  // The larger second difference of the control points bounds the curvature. A chord over 1/n of
  // the curve strays at most 0.75 * Bend / n² from it, which is a quarter pixel at n = sqrt(3 *
  // Bend).
  const double Bend = std::max(std::hypot(Px[0] - 2 * Px[1] + Px[2], Py[0] - 2 * Py[1] + Py[2]),
                               std::hypot(Px[1] - 2 * Px[2] + Px[3], Py[1] - 2 * Py[2] + Py[3]));
  const double Pieces = std::ceil(std::sqrt(3.0 * Bend));
  // The points (0,0), (10,12), (20,12), (30,0) have a Bend of 12 and give 6 pieces. Evenly spaced
  // points on a straight line have 0 and are raised to one piece; the upper limit bounds the work
  // for huge curves.
  const int Count = static_cast<int>(std::clamp(Pieces, 1.0, 4096.0));
  const QRgb Color = ToQRgb(PenColor);
  std::int64_t LastX = Points[0].X, LastY = Points[0].Y;
  for (int K = 1; K <= Count; ++K) {
    const double T = double(K) / Count;
    const double S = 1 - T;
    const double A = S * S * S, B = 3 * S * S * T, C = 3 * S * T * T, D = T * T * T;
    // At the last K, T is exactly 1 and the other weights are 0, so the curve ends on Points[3].
    // Each piece starts at the rounded end of the one before, which leaves no gaps.
    const std::int64_t X = std::llround(A * Px[0] + B * Px[1] + C * Px[2] + D * Px[3]);
    const std::int64_t Y = std::llround(A * Py[0] + B * Py[1] + C * Py[2] + D * Py[3]);
    RasterLine(LastX, LastY, X, Y, Color);
    LastX = X;
    LastY = Y;
  }
  // RasterLine leaves out its end, so the last point is still open. When all four points coincide,
  // this is the only mark.
  SetPixel(LastX, LastY, Color);
}

void TQtCanvas::FillRect(const TRect& Rect) {
  const QRect R = ClipToDevice(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, DeviceSize());
  if (!R.isEmpty()) FillDeviceRect(R, ToQRgb(BrushColor));
}

void TQtCanvas::CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) {
  auto* From = dynamic_cast<TQtCanvas*>(&Source);
  // Canvases of another kind, or without an image to read, copy nothing.
  const QImage* Image = From ? From->SourceImage() : nullptr;
  if (!Image || Image->isNull()) return;
  // Nothing is stretched: where the two rectangles differ in size, the smaller width and height
  // count.
  const std::int64_t Width = std::min<std::int64_t>(
      std::int64_t{Dest.Right} - Dest.Left, std::int64_t{SourceRect.Right} - SourceRect.Left);
  const std::int64_t Height = std::min<std::int64_t>(
      std::int64_t{Dest.Bottom} - Dest.Top, std::int64_t{SourceRect.Bottom} - SourceRect.Top);
  if (Width <= 0 || Height <= 0) return;
  // The block's part that lies inside the source, then inside the destination.
  const QRect InSource =
      ClipToDevice(SourceRect.Left, SourceRect.Top, std::int64_t{SourceRect.Left} + Width,
                   std::int64_t{SourceRect.Top} + Height, Image->size());
  if (InSource.isEmpty()) return;
  // The distance from source to destination stays fixed while clipping: copying from -10 to 50
  // shifts by 60, so the first existing source column 0 lands at 60.
  const std::int64_t ShiftX = std::int64_t{Dest.Left} - SourceRect.Left;
  const std::int64_t ShiftY = std::int64_t{Dest.Top} - SourceRect.Top;
  const QRect InDest =
      ClipToDevice(InSource.left() + ShiftX, InSource.top() + ShiftY,
                   std::int64_t{InSource.left()} + InSource.width() + ShiftX,
                   std::int64_t{InSource.top()} + InSource.height() + ShiftY, DeviceSize());
  if (InDest.isEmpty()) return;
  // Clipping at the destination has to cut the source as well: with a shift of -20 the columns 0
  // to 19 fall off the left edge, and reading starts at 20.
  const QRect FromRect(static_cast<int>(InDest.left() - ShiftX),
                       static_cast<int>(InDest.top() - ShiftY), InDest.width(), InDest.height());
  Blit(InDest.topLeft(), *Image, FromRect);
}

QSize TPainterCanvas::DeviceSize() const {
  const QPaintDevice* Device = FPainter.device();
  // An inactive painter has no device; the invalid size then makes every clipped rectangle empty.
  return Device ? QSize(Device->width(), Device->height()) : QSize();
}

void TPainterCanvas::FillDeviceRect(const QRect& Rect, QRgb Color) {
  // The device may be something other than an image, so fills and copies go through the painter
  // instead of writing pixels.
  FPainter.fillRect(Rect, QColor(Color));
}

void TPainterCanvas::Blit(const QPoint& To, const QImage& Image, const QRect& From) {
  FPainter.drawImage(To, Image, From);
}
