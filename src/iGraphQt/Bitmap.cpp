/*
 * Holds an off-screen image and writes to it in two ways: fills and copies go straight to the
 * pixel rows, while texts use a QPainter that is opened on first use and kept. The canvas methods
 * that write pixels, and GlyphsMayReach for texts, widen the owner's FDrawn, which lets ClearDrawn
 * repaint just that part when the colour is unchanged. The painter has to end before the image is
 * replaced, so SetSize closes it first.
 */
#include "Bitmap.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <cwchar>

// FCanvas is TBitmap's last member and so is destroyed first: the painter ends while the image
// still exists.
TBitmapCanvas::~TBitmapCanvas() { EndPainting(); }

const QImage* TBitmapCanvas::SourceImage() const { return &FOwner.FImage; }

void TBitmapCanvas::EndPainting() {
  if (FPainter) FPainter.reset();
}

QSize TBitmapCanvas::DeviceSize() const { return FOwner.FImage.size(); }

// A new QPainter has none of the settings given to an earlier one, hence the PainterRestarted call
// after it is opened.
QPainter& TBitmapCanvas::Painter() {
  if (!FPainter) {
    FPainter.emplace(&FOwner.FImage);
    FPainter->setRenderHint(QPainter::TextAntialiasing, true);
    PainterRestarted();
  }
  return *FPainter;
}

void TBitmapCanvas::GlyphsMayReach(const QRect& Rect) { FOwner.FDrawn |= Rect; }

namespace {

// Row Y of an image whose pixels were taken once (scanLine checks for a shared
// copy on every call).
QRgb* RowOf(uchar* Bits, qsizetype BytesPerLine, int Y) {
  return reinterpret_cast<QRgb*>(Bits + BytesPerLine * Y);
}

// Count pixels from Line on made Color: the C library's word fill, which is
// vectorized whatever this file's optimization.
void FillRow(QRgb* Line, int Count, QRgb Color) {
  // wmemset writes wchar_t units, so this compiles just where they are as wide as a pixel.
  static_assert(sizeof(wchar_t) == sizeof(QRgb));
  std::wmemset(reinterpret_cast<wchar_t*>(Line), static_cast<wchar_t>(Color),
               static_cast<std::size_t>(Count));
}

}  // namespace

// Does no clipping: Rect has to lie within the image, or rows outside its memory are written.
void TBitmapCanvas::FillDeviceRect(const QRect& Rect, QRgb Color) {
  FOwner.FDrawn |= Rect;
  QImage& Image = FOwner.FImage;
  uchar* const Bits = Image.bits();
  const qsizetype Stride = Image.bytesPerLine();
  // QRect's bottom() is the last row itself, not one past it, hence <=.
  for (int Y = Rect.top(); Y <= Rect.bottom(); ++Y)
    FillRow(RowOf(Bits, Stride, Y) + Rect.left(), Rect.width(), Color);
}

void TBitmapCanvas::Blit(const QPoint& To, const QImage& Source, const QRect& From) {
  FOwner.FDrawn |= QRect(To, From.size());
  QImage& Image = FOwner.FImage;
  const std::size_t Bytes = std::size_t(From.width()) * sizeof(QRgb);
  uchar* const Bits = Image.bits();
  const qsizetype Stride = Image.bytesPerLine();
  if (&Source == &Image) {
    // Rows in the order that never reads a row already overwritten.
    const bool Down = To.y() > From.y();
    for (int K = 0; K < From.height(); ++K) {
      // Moving rows 0-2 down by one copies 2 to 3, 1 to 2, then 0 to 1. memmove covers the overlap
      // within a row when the shift is sideways.
      const int Row = Down ? From.height() - 1 - K : K;
      std::memmove(RowOf(Bits, Stride, To.y() + Row) + To.x(),
                   RowOf(Bits, Stride, From.y() + Row) + From.x(), Bytes);
    }
    return;
  }
  // No QImage copies: copying an image that a painter is active on copies
  // all its pixels.
  const QImage* Rgb = &Source;
  QImage Converted;
  if (Source.format() != QImage::Format_RGB32) {
    // Rows are copied as raw 32-bit pixels, so both sides need the same format. Converted has to
    // live until the loop ends, because Rgb points to it.
    Converted = Source.convertToFormat(QImage::Format_RGB32);
    Rgb = &Converted;
  }
  const uchar* const SourceBits = Rgb->constBits();
  const qsizetype SourceStride = Rgb->bytesPerLine();
  for (int Row = 0; Row < From.height(); ++Row) {
    std::memcpy(
        RowOf(Bits, Stride, To.y() + Row) + To.x(),
        reinterpret_cast<const QRgb*>(SourceBits + SourceStride * (From.y() + Row)) + From.x(),
        Bytes);
  }
}

TBitmap::TBitmap(std::int32_t Width, std::int32_t Height) { SetSize(Width, Height); }

void TBitmap::ClearDrawn(std::uint32_t Color) {
  const QRgb Rgb = qRgb((Color >> 16) & 0xFF, (Color >> 8) & 0xFF, Color & 0xFF);
  const QRect All(0, 0, FWidth, FHeight);
  // Glyph bounds may reach past the edges, so FDrawn is cut to the image before it is filled.
  const QRect Stale = FCleanColor == Rgb ? (FDrawn & All) : All;
  if (!FImage.isNull() && !Stale.isEmpty()) FCanvas.FillDeviceRect(Stale, Rgb);
  // Has to follow the fill, which adds the cleared area to FDrawn itself.
  FDrawn = QRect();
  FCleanColor = Rgb;
}

void TBitmap::SetWidth(std::int32_t Width) { SetSize(Width, Height()); }

void TBitmap::SetHeight(std::int32_t Height) { SetSize(Width(), Height); }

void TBitmap::SetSize(std::int32_t Width, std::int32_t Height) {
  Width = std::clamp(Width, std::int32_t{0}, MaxSide);
  Height = std::clamp(Height, std::int32_t{0}, MaxSide);
  // Setting the same size keeps the pixels and the open painter.
  if (Width == FWidth && Height == FHeight) return;
  FCanvas.EndPainting();
  FWidth = Width;
  FHeight = Height;
  FDrawn = QRect();
  // Matches the white fill below, so a first ClearDrawn in white has nothing to repaint.
  FCleanColor = qRgb(255, 255, 255);
  if (Width == 0 || Height == 0) {
    FImage = QImage();
    return;
  }
  FImage = QImage(Width, Height, QImage::Format_RGB32);
  // An allocation that failed leaves a null image: a 0 x 0 bitmap.
  if (!FImage.isNull()) FImage.fill(Qt::white);
}

std::unique_ptr<TBitmap> CreateScreenBitmap(TCanvas& Canvas) {
  auto Bitmap = std::make_unique<TBitmap>();
  const QScreen* Screen = QGuiApplication::primaryScreen();
  // Without a screen the QSize is -1 x -1, which SetSize clamps to 0.
  const QSize Size = Screen ? Screen->size() : QSize();
  // The height is still 0 here, so the image is allocated once, by SetHeight.
  Bitmap->SetWidth(Size.width());
  Bitmap->SetHeight(Size.height());
  Bitmap->Canvas().Font = Canvas.Font;
  return Bitmap;
}
