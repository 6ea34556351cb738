#include "QtCanvas.h"

#include <algorithm>
#include <cmath>

#include "QtFont.h"
#include "Saturate.h"

namespace {

// Texts whose cell reaches further than this outside the device are cut to the
// characters near it before Qt sees them.
constexpr std::int64_t kTextMargin = 4096;
// Overhang of a glyph beyond its advance cell that we still keep.
constexpr std::int64_t kGlyphOverhang = 64;

QRgb ToQRgb(std::uint32_t rgb) { return qRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

std::int64_t FloorDiv(__int128 a, __int128 b) {
  __int128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<std::int64_t>(q);
}

// The part of [x0, x1) x [y0, y1) inside a device of `size`, or an empty rect.
QRect ClipToDevice(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                   const QSize& size) {
  x0 = std::max<std::int64_t>(x0, 0);
  y0 = std::max<std::int64_t>(y0, 0);
  x1 = std::min<std::int64_t>(x1, size.width());
  y1 = std::min<std::int64_t>(y1, size.height());
  if (x0 >= x1 || y0 >= y1) return QRect();
  return QRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
               static_cast<int>(y1 - y0));
}

}  // namespace

const QFontMetrics& TQtCanvas::Metrics() {
  if (!CachedFor || !(*CachedFor == Font)) {
    CachedFor = Font;
    CachedFont = ToQFont(Font);
    CachedMetrics.emplace(CachedFont);
    CachedHeight = CachedMetrics->height();
    CachedAscent = CachedMetrics->ascent();
    Glyphs.Reset(CachedFont);
  }
  return *CachedMetrics;
}

std::int32_t TQtCanvas::Advance(const std::string& text) {
  Metrics();
  return Glyphs.Find(text).Advance;
}

void TQtCanvas::DrawShaped(std::int64_t x, std::int64_t baseline, const std::string& text) {
  const TGlyphCache::TShaped& shaped = Glyphs.Shape(text);
  QPainter& painter = Painter();
  const QRgb color = ToQRgb(Font.Color);
  const bool decorated = Font.Underline || Font.StrikeOut;
  if (!shaped.Plain || decorated) {
    painter.setFont(CachedFont);
    painter.setPen(QColor(color));
    PainterPen = OwnsPainter() ? std::optional<QRgb>(color) : std::nullopt;
    painter.drawText(QPoint(static_cast<int>(x), static_cast<int>(baseline)),
                     QString::fromStdString(text));
    return;
  }
  if (PainterPen != color) {
    painter.setPen(QColor(color));
    if (OwnsPainter()) PainterPen = color;
  }
  const QPointF origin(static_cast<qreal>(x), static_cast<qreal>(baseline));
  for (const QGlyphRun& run : shaped.Runs) painter.drawGlyphRun(origin, run);
}

std::int32_t TQtCanvas::TextWidth(const std::string& text) { return Advance(text); }

std::int32_t TQtCanvas::TextHeight(const std::string&) {
  Metrics();
  return CachedHeight;
}

void TQtCanvas::TextOut(std::int32_t x, std::int32_t y, const std::string& text) {
  const std::int64_t width = Advance(text);
  const std::int64_t height = CachedHeight;
  const QSize size = DeviceSize();
  const QRect cell = ClipToDevice(x, y, std::int64_t{x} + width, std::int64_t{y} + height, size);
  if (cell.isEmpty()) return;
  FillDeviceRect(cell, ToQRgb(BrushColor));
  const std::int64_t reach = std::max<std::int64_t>(height, kGlyphOverhang);
  GlyphsMayReach(ClipToDevice(std::int64_t{x} - reach, std::int64_t{y} - reach,
                              std::int64_t{x} + width + reach, std::int64_t{y} + height + reach,
                              size));
  // A cell that reaches far beyond the device: keep only the characters near it,
  // placed where they stand in the whole text (the advances add up).
  std::int64_t left = x;
  if (left < -kTextMargin || left + width > size.width() + kTextMargin) {
    const QString q = QString::fromStdString(text);
    QString kept;
    std::int64_t keptLeft = left;
    std::int64_t pos = left;
    for (qsizetype i = 0; i < q.size();) {
      const qsizetype len = (q[i].isHighSurrogate() && i + 1 < q.size()) ? 2 : 1;
      const QString ch = q.mid(i, len);
      const std::int64_t advance = Advance(ch.toStdString());
      if (pos + advance + kGlyphOverhang > 0 && pos - kGlyphOverhang < size.width()) {
        if (kept.isEmpty()) keptLeft = pos;
        kept += ch;
      } else if (pos >= size.width()) {
        break;
      }
      pos += advance;
      i += len;
    }
    if (kept.isEmpty()) return;
    DrawShaped(keptLeft, std::int64_t{y} + CachedAscent, kept.toStdString());
    return;
  }
  DrawShaped(left, std::int64_t{y} + CachedAscent, text);
}

std::optional<TRect> TQtCanvas::Bounds() const {
  const QSize size = DeviceSize();
  return TRect{0, 0, size.width(), size.height()};
}

void TQtCanvas::MoveTo(std::int32_t x, std::int32_t y) {
  PenX = x;
  PenY = y;
}

void TQtCanvas::LineTo(std::int32_t x, std::int32_t y) {
  std::int64_t endX = x, endY = y;
  if (const std::int64_t back = Pen() - 1; back > 0) {
    // A wide pen's squares end where the one-pixel line would.
    const std::int64_t dx = endX - PenX, dy = endY - PenY;
    const std::int64_t major = std::max(std::abs(dx), std::abs(dy));
    const std::int64_t keep = std::max<std::int64_t>(major - back, 1);
    if (major > 0) {
      endX = PenX + FloorDiv(__int128{2} * dx * keep + major, __int128{2} * major);
      endY = PenY + FloorDiv(__int128{2} * dy * keep + major, __int128{2} * major);
    }
  }
  RasterLine(PenX, PenY, endX, endY, ToQRgb(PenColor));
  PenX = x;
  PenY = y;
}

std::int64_t TQtCanvas::Pen() const { return std::max<std::int32_t>(PenWidth, 1); }

void TQtCanvas::SetPixel(std::int64_t x, std::int64_t y, QRgb color) {
  const QSize size = DeviceSize();
  if (const std::int64_t w = Pen(); w > 1) {
    const QRect square = ClipToDevice(x, y, x + w, y + w, size);
    if (!square.isEmpty()) FillDeviceRect(square, color);
    return;
  }
  if (x < 0 || y < 0 || x >= size.width() || y >= size.height()) return;
  FillDeviceRect(QRect(static_cast<int>(x), static_cast<int>(y), 1, 1), color);
}

// The pixels from (x0, y0) towards (x1, y1), one per step along the longer axis,
// the other coordinate rounded half up; (x1, y1) itself is left out. Only the
// steps that fall inside the device are visited.
void TQtCanvas::RasterLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                           QRgb color) {
  const QSize size = DeviceSize();
  const std::int64_t dx = x1 - x0;
  const std::int64_t dy = y1 - y0;
  if (dx == 0 && dy == 0) return;
  const std::int64_t w = Pen() - 1;  // how far a wide pen's squares reach further
  if (dy == 0) {
    const QRect span = dx > 0 ? ClipToDevice(x0, y0, x1 + w, y0 + 1 + w, size)
                              : ClipToDevice(x1 + 1, y0, x0 + 1 + w, y0 + 1 + w, size);
    if (!span.isEmpty()) FillDeviceRect(span, color);
    return;
  }
  if (dx == 0) {
    const QRect span = dy > 0 ? ClipToDevice(x0, y0, x0 + 1 + w, y1 + w, size)
                              : ClipToDevice(x0, y1 + 1, x0 + 1 + w, y0 + 1 + w, size);
    if (!span.isEmpty()) FillDeviceRect(span, color);
    return;
  }
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const std::int64_t major0 = xMajor ? x0 : y0;
  const std::int64_t minor0 = xMajor ? y0 : x0;
  const std::int64_t majorDelta = xMajor ? dx : dy;
  const std::int64_t minorDelta = xMajor ? dy : dx;
  const std::int64_t majorLimit = xMajor ? size.width() : size.height();
  const std::int64_t steps = std::abs(majorDelta);
  const std::int64_t direction = majorDelta > 0 ? 1 : -1;
  // Steps i in [0, steps) whose major coordinate major0 + direction * i is in
  // [0, majorLimit).
  std::int64_t first = 0, last = steps - 1;
  if (direction > 0) {
    first = std::max<std::int64_t>(first, -major0);
    last = std::min<std::int64_t>(last, majorLimit - 1 - major0);
  } else {
    first = std::max<std::int64_t>(first, major0 - (majorLimit - 1));
    last = std::min<std::int64_t>(last, major0);
  }
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t minor =
        minor0 + FloorDiv(__int128{2} * i * minorDelta + steps, __int128{2} * steps);
    const std::int64_t major = major0 + direction * i;
    if (xMajor) {
      SetPixel(major, minor, color);
    } else {
      SetPixel(minor, major, color);
    }
  }
}

// Flattened into straight pieces no further than about a quarter pixel from the
// curve, each set like a line; the end point is set too.
void TQtCanvas::PolyBezier(const TPoint (&points)[4]) {
  const QSize size = DeviceSize();
  std::int64_t minX = points[0].X, maxX = points[0].X, minY = points[0].Y, maxY = points[0].Y;
  for (const TPoint& p : points) {
    minX = std::min<std::int64_t>(minX, p.X);
    maxX = std::max<std::int64_t>(maxX, p.X);
    minY = std::min<std::int64_t>(minY, p.Y);
    maxY = std::max<std::int64_t>(maxY, p.Y);
  }
  // The curve lies in the hull of its four points.
  if (ClipToDevice(minX, minY, maxX + 1, maxY + 1, size).isEmpty()) return;

  const double px[4] = {double(points[0].X), double(points[1].X), double(points[2].X),
                        double(points[3].X)};
  const double py[4] = {double(points[0].Y), double(points[1].Y), double(points[2].Y),
                        double(points[3].Y)};
  const double bend = std::max(std::hypot(px[0] - 2 * px[1] + px[2], py[0] - 2 * py[1] + py[2]),
                               std::hypot(px[1] - 2 * px[2] + px[3], py[1] - 2 * py[2] + py[3]));
  const double pieces = std::ceil(std::sqrt(3.0 * bend));
  const int count = static_cast<int>(std::clamp(pieces, 1.0, 4096.0));
  const QRgb color = ToQRgb(PenColor);
  std::int64_t lastX = points[0].X, lastY = points[0].Y;
  for (int k = 1; k <= count; ++k) {
    const double t = double(k) / count;
    const double s = 1 - t;
    const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    const std::int64_t x = std::llround(a * px[0] + b * px[1] + c * px[2] + d * px[3]);
    const std::int64_t y = std::llround(a * py[0] + b * py[1] + c * py[2] + d * py[3]);
    RasterLine(lastX, lastY, x, y, color);
    lastX = x;
    lastY = y;
  }
  SetPixel(lastX, lastY, color);
}

void TQtCanvas::FillRect(const TRect& rect) {
  const QRect r = ClipToDevice(rect.Left, rect.Top, rect.Right, rect.Bottom, DeviceSize());
  if (!r.isEmpty()) FillDeviceRect(r, ToQRgb(BrushColor));
}

void TQtCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
  auto* from = dynamic_cast<TQtCanvas*>(&source);
  const QImage* image = from ? from->SourceImage() : nullptr;
  if (!image || image->isNull()) return;
  const std::int64_t width = std::min<std::int64_t>(
      std::int64_t{dest.Right} - dest.Left, std::int64_t{sourceRect.Right} - sourceRect.Left);
  const std::int64_t height = std::min<std::int64_t>(
      std::int64_t{dest.Bottom} - dest.Top, std::int64_t{sourceRect.Bottom} - sourceRect.Top);
  if (width <= 0 || height <= 0) return;
  // The block's part that lies inside the source, then inside the destination.
  const QRect inSource =
      ClipToDevice(sourceRect.Left, sourceRect.Top, std::int64_t{sourceRect.Left} + width,
                   std::int64_t{sourceRect.Top} + height, image->size());
  if (inSource.isEmpty()) return;
  const std::int64_t shiftX = std::int64_t{dest.Left} - sourceRect.Left;
  const std::int64_t shiftY = std::int64_t{dest.Top} - sourceRect.Top;
  const QRect inDest =
      ClipToDevice(inSource.left() + shiftX, inSource.top() + shiftY,
                   std::int64_t{inSource.left()} + inSource.width() + shiftX,
                   std::int64_t{inSource.top()} + inSource.height() + shiftY, DeviceSize());
  if (inDest.isEmpty()) return;
  const QRect fromRect(static_cast<int>(inDest.left() - shiftX),
                       static_cast<int>(inDest.top() - shiftY), inDest.width(), inDest.height());
  Blit(inDest.topLeft(), *image, fromRect);
}

QSize TPainterCanvas::DeviceSize() const {
  const QPaintDevice* device = Painter_.device();
  return device ? QSize(device->width(), device->height()) : QSize();
}

void TPainterCanvas::FillDeviceRect(const QRect& rect, QRgb color) {
  Painter_.fillRect(rect, QColor(color));
}

void TPainterCanvas::Blit(const QPoint& to, const QImage& image, const QRect& from) {
  Painter_.drawImage(to, image, from);
}
