#include "Bitmap.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstring>

TBitmapCanvas::~TBitmapCanvas() { EndPainting(); }

const QImage* TBitmapCanvas::SourceImage() const { return &Owner.Image_; }

void TBitmapCanvas::EndPainting() {
  if (Painter_) Painter_.reset();
}

QSize TBitmapCanvas::DeviceSize() const { return Owner.Image_.size(); }

QPainter& TBitmapCanvas::Painter() {
  if (!Painter_) {
    Painter_.emplace(&Owner.Image_);
    Painter_->setRenderHint(QPainter::TextAntialiasing, true);
  }
  return *Painter_;
}

void TBitmapCanvas::FillDeviceRect(const QRect& rect, QRgb color) {
  QImage& image = Owner.Image_;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line + rect.left(), line + rect.left() + rect.width(), color);
  }
}

void TBitmapCanvas::Blit(const QPoint& to, const QImage& source, const QRect& from) {
  QImage& image = Owner.Image_;
  const std::size_t bytes = std::size_t(from.width()) * sizeof(QRgb);
  if (&source == &image) {
    // Rows in the order that never reads a row already overwritten.
    const bool down = to.y() > from.y();
    for (int k = 0; k < from.height(); ++k) {
      const int row = down ? from.height() - 1 - k : k;
      std::memmove(reinterpret_cast<QRgb*>(image.scanLine(to.y() + row)) + to.x(),
                   reinterpret_cast<const QRgb*>(image.constScanLine(from.y() + row)) + from.x(),
                   bytes);
    }
    return;
  }
  // No QImage copies: copying an image that a painter is active on copies
  // all its pixels.
  const QImage* rgb = &source;
  QImage converted;
  if (source.format() != QImage::Format_RGB32) {
    converted = source.convertToFormat(QImage::Format_RGB32);
    rgb = &converted;
  }
  for (int row = 0; row < from.height(); ++row) {
    std::memcpy(reinterpret_cast<QRgb*>(image.scanLine(to.y() + row)) + to.x(),
                reinterpret_cast<const QRgb*>(rgb->constScanLine(from.y() + row)) + from.x(),
                bytes);
  }
}

TBitmap::TBitmap(std::int32_t width, std::int32_t height) { SetSize(width, height); }

void TBitmap::SetWidth(std::int32_t width) { SetSize(width, Height()); }

void TBitmap::SetHeight(std::int32_t height) { SetSize(Width(), height); }

void TBitmap::SetSize(std::int32_t width, std::int32_t height) {
  width = std::clamp(width, std::int32_t{0}, MaxSide);
  height = std::clamp(height, std::int32_t{0}, MaxSide);
  if (width == Width_ && height == Height_) return;
  Canvas_.EndPainting();
  Width_ = width;
  Height_ = height;
  if (width == 0 || height == 0) {
    Image_ = QImage();
    return;
  }
  Image_ = QImage(width, height, QImage::Format_RGB32);
  // An allocation that failed leaves a null image: a 0 x 0 bitmap.
  if (!Image_.isNull()) Image_.fill(Qt::white);
}

std::unique_ptr<TBitmap> CreateScreenBitmap(TCanvas& canvas) {
  auto bitmap = std::make_unique<TBitmap>();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->size() : QSize();
  bitmap->SetWidth(size.width());
  bitmap->SetHeight(size.height());
  bitmap->Canvas().Font = canvas.Font;
  return bitmap;
}
