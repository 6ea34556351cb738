#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <optional>
#include <string>
#include <unordered_map>

#include "Canvas.h"
#include "GlyphCache.h"

// TCanvas over a Qt paint device. Every mark is clipped to the device before it
// reaches Qt, and marks wholly outside it are dropped: QPainter is unreliable
// beyond +-32768 px, while layout coordinates span the whole 32-bit range.
// Lines and Bezier curves are set by our own rasterizer, PenWidth pixels wide and
// not antialiased; a line leaves out its end pixel. Texts are Qt's.
class TQtCanvas : public TCanvas {
 public:
  std::int32_t TextWidth(const std::string& text) override;
  std::int32_t TextHeight(const std::string& text) override;
  void TextOut(std::int32_t x, std::int32_t y, const std::string& text) override;
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void LineTo(std::int32_t x, std::int32_t y) override;
  void PolyBezier(const TPoint (&points)[4]) override;
  void FillRect(const TRect& rect) override;
  // `source` must be a TQtCanvas over an image (a TBitmap's); other sources,
  // and the parts of the block outside either device, copy nothing.
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) override;
  std::optional<TRect> Bounds() const override;

  TPoint PenPos() const { return {PenX, PenY}; }
  // The image under this canvas, or null when it paints through a painter only.
  virtual const QImage* SourceImage() const { return nullptr; }

 protected:
  virtual QSize DeviceSize() const = 0;
  virtual QPainter& Painter() = 0;
  // Fills a rectangle that lies inside the device.
  virtual void FillDeviceRect(const QRect& rect, QRgb color) = 0;
  // Copies `from` of `image` to `to` inside the device; both lie inside.
  virtual void Blit(const QPoint& to, const QImage& image, const QRect& from) = 0;
  // Whether Painter() is ours alone, so that its pen stays as we set it until
  // PainterRestarted is called.
  virtual bool OwnsPainter() const { return false; }
  void PainterRestarted() { PainterPen.reset(); }
  // Told of the device pixels that a text's glyphs, drawn by Qt, may colour.
  virtual void GlyphsMayReach(const QRect&) {}

 private:
  const QFontMetrics& Metrics();
  // The advance of `text` in Font, remembered with its glyphs.
  std::int32_t Advance(const std::string& text);
  // Draws `text` with its baseline's left end at (x, baseline) as drawText does.
  void DrawShaped(std::int64_t x, std::int64_t baseline, const std::string& text);
  // PenWidth brought to 1 at least.
  std::int64_t Pen() const;
  void SetPixel(std::int64_t x, std::int64_t y, QRgb color);
  void RasterLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, QRgb color);

  std::int32_t PenX = 0;
  std::int32_t PenY = 0;
  std::optional<TFont> CachedFor;
  QFont CachedFont;
  std::optional<QFontMetrics> CachedMetrics;
  std::int32_t CachedHeight = 0;
  std::int32_t CachedAscent = 0;
  TGlyphCache Glyphs;
  std::optional<QRgb> PainterPen;  // the pen the painter has, where known
};

// TCanvas over a QPainter that paints a widget; the painter must stay active
// while the canvas is used.
class TPainterCanvas : public TQtCanvas {
 public:
  explicit TPainterCanvas(QPainter& painter) : Painter_(painter) {}

 protected:
  QSize DeviceSize() const override;
  QPainter& Painter() override { return Painter_; }
  void FillDeviceRect(const QRect& rect, QRgb color) override;
  void Blit(const QPoint& to, const QImage& image, const QRect& from) override;

 private:
  QPainter& Painter_;
};
