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
  friend class TBitmap;

 public:
  explicit TBitmapCanvas(TBitmap& Owner) : FOwner(Owner) {}
  ~TBitmapCanvas() override;
  const QImage* SourceImage() const override;
  // Ends the painter that texts use, before the image changes size.
  void EndPainting();

 protected:
  QSize DeviceSize() const override;
  QPainter& Painter() override;
  void FillDeviceRect(const QRect& Rect, QRgb Color) override;
  void Blit(const QPoint& To, const QImage& Image, const QRect& From) override;
  void GlyphsMayReach(const QRect& Rect) override;
  bool OwnsPainter() const override { return true; }

 private:
  TBitmap& FOwner;
  std::optional<QPainter> FPainter;
};

// An off-screen picture: a 32-bit QImage and its canvas. Sizes are brought into
// 0..32767 (a bitmap whose image cannot be had draws nothing); a new or resized
// bitmap is white.
class TBitmap {
 public:
  static constexpr std::int32_t MaxSide = 32767;
  // The most pixels of a picture the programs make: a larger one is refused
  // rather than allocated.
  static constexpr std::int64_t MaxPixels = std::int64_t{1} << 26;
  // True when a Width x Height picture is within MaxSide and MaxPixels.
  static constexpr bool AllowsPicture(std::int64_t Width, std::int64_t Height) {
    return Width <= MaxSide && Height <= MaxSide && Width * Height <= MaxPixels;
  }

  explicit TBitmap(std::int32_t Width = 0, std::int32_t Height = 0);
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  std::int32_t Width() const { return FWidth; }
  std::int32_t Height() const { return FHeight; }
  void SetWidth(std::int32_t Width);
  void SetHeight(std::int32_t Height);
  void SetSize(std::int32_t Width, std::int32_t Height);

  TBitmapCanvas& Canvas() { return FCanvas; }
  // Once texts were drawn a QPainter stays active on the image: reading it is
  // fine, but call Canvas().EndPainting() before another QPainter paints on it.
  const QImage& Image() const { return FImage; }
  // Makes every pixel `Color` (0xRRGGBB), writing only those that may differ
  // from it: all of them when the bitmap was last cleared in another colour,
  // otherwise those the canvas may have coloured since.
  void ClearDrawn(std::uint32_t Color);

 private:
  friend class TBitmapCanvas;
  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  QImage FImage;  // null while either side is 0
  QRect FDrawn;   // a bound of the pixels written since the last clear
  std::optional<QRgb> FCleanColor = qRgb(255, 255, 255);  // the colour outside FDrawn
  TBitmapCanvas FCanvas{*this};
};

// A white bitmap as large as the primary screen (0 x 0 without one), its width
// and then its height set, whose font is then copied from Canvas. Needs a
// QGuiApplication.
std::unique_ptr<TBitmap> CreateScreenBitmap(TCanvas& Canvas);
