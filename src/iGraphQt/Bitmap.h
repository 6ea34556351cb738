#pragma once

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <optional>

#include "QtCanvas.h"

class TBitmap;

// The canvas of a TBitmap: draws straight into its image.
class TBitmapCanvas : public TQtCanvas {
 public:
  explicit TBitmapCanvas(TBitmap& owner) : Owner(owner) {}
  ~TBitmapCanvas() override;
  const QImage* SourceImage() const override;
  // Ends the painter that texts use, before the image changes size.
  void EndPainting();

 protected:
  QSize DeviceSize() const override;
  QPainter& Painter() override;
  void FillDeviceRect(const QRect& rect, QRgb color) override;
  void Blit(const QPoint& to, const QImage& image, const QRect& from) override;

 private:
  TBitmap& Owner;
  std::optional<QPainter> Painter_;
};

// An off-screen picture: a 32-bit QImage and its canvas. Sizes are brought into
// 0..32767 (a bitmap whose image cannot be had draws nothing); a new or resized
// bitmap is white.
class TBitmap {
 public:
  static constexpr std::int32_t MaxSide = 32767;

  explicit TBitmap(std::int32_t width = 0, std::int32_t height = 0);
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::int32_t Width() const { return Width_; }
  std::int32_t Height() const { return Height_; }
  void SetWidth(std::int32_t width);
  void SetHeight(std::int32_t height);
  void SetSize(std::int32_t width, std::int32_t height);

  TBitmapCanvas& Canvas() { return Canvas_; }
  // Once texts were drawn a QPainter stays active on the image: reading it is
  // fine, but call Canvas().EndPainting() before another QPainter paints on it.
  const QImage& Image() const { return Image_; }

 private:
  friend class TBitmapCanvas;
  std::int32_t Width_ = 0;
  std::int32_t Height_ = 0;
  QImage Image_;  // null while either side is 0
  TBitmapCanvas Canvas_{*this};
};

// A white bitmap as large as the primary screen (0 x 0 without one), its width
// and then its height set, whose font is then copied from `canvas`. Needs a
// QGuiApplication.
std::unique_ptr<TBitmap> CreateScreenBitmap(TCanvas& canvas);
