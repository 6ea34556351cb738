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
  std::int32_t TextWidth(const std::string& Text) override;
  std::int32_t TextHeight(const std::string& Text) override;
  void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override;
  void MoveTo(std::int32_t X, std::int32_t Y) override;
  void LineTo(std::int32_t X, std::int32_t Y) override;
  void PolyBezier(const TPoint (&Points)[4]) override;
  void FillRect(const TRect& Rect) override;
  // Source must be a TQtCanvas over an image (a TBitmap's); other sources,
  // and the parts of the block outside either device, copy nothing.
  void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) override;
  std::optional<TRect> Bounds() const override;

  TPoint PenPos() const { return {FPenX, FPenY}; }
  // The image under this canvas, or null when it paints through a painter only.
  virtual const QImage* SourceImage() const { return nullptr; }

 protected:
  virtual QSize DeviceSize() const = 0;
  virtual QPainter& Painter() = 0;
  // Fills a rectangle that lies inside the device.
  virtual void FillDeviceRect(const QRect& Rect, QRgb Color) = 0;
  // Copies From of Image to To inside the device; both lie inside.
  virtual void Blit(const QPoint& To, const QImage& Image, const QRect& From) = 0;
  // Whether Painter() is ours alone, so that its pen stays as we set it until
  // PainterRestarted is called.
  virtual bool OwnsPainter() const { return false; }
  void PainterRestarted() { FPainterPen.reset(); }
  // Told of the device pixels that a text's glyphs, drawn by Qt, may colour.
  virtual void GlyphsMayReach(const QRect&) {}

 private:
  const QFontMetrics& Metrics();
  // Takes Font's metrics and forgets the glyphs of the font before.
  [[gnu::noinline]] void NewFont();
  // The advance of Text in Font, remembered with its glyphs.
  std::int32_t Advance(const std::string& Text);
  // Draws Text with its baseline's left end at (X, Baseline) as drawText does.
  void DrawShaped(std::int64_t X, std::int64_t Baseline, const std::string& Text);
  // PenWidth brought to 1 at least.
  std::int64_t Pen() const;
  void SetPixel(std::int64_t X, std::int64_t Y, QRgb Color);
  void RasterLine(std::int64_t X0, std::int64_t Y0, std::int64_t X1, std::int64_t Y1, QRgb Color);

  std::int32_t FPenX = 0;
  std::int32_t FPenY = 0;
  std::optional<TFont> FCachedFor;
  QFont FCachedFont;
  std::optional<QFontMetrics> FCachedMetrics;
  std::int32_t FCachedHeight = 0;
  std::int32_t FCachedAscent = 0;
  TGlyphCache FGlyphs;
  std::optional<QRgb> FPainterPen;  // the pen the painter has, where known
};

// TCanvas over a QPainter that paints a widget; the painter must stay active
// while the canvas is used.
class TPainterCanvas : public TQtCanvas {
 public:
  explicit TPainterCanvas(QPainter& Painter) : FPainter(Painter) {}

 protected:
  QSize DeviceSize() const override;
  QPainter& Painter() override { return FPainter; }
  void FillDeviceRect(const QRect& Rect, QRgb Color) override;
  void Blit(const QPoint& To, const QImage& Image, const QRect& From) override;

 private:
  QPainter& FPainter;
};
