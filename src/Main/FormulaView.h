#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Bitmap.h"
#include "Canvas.h"
#include "Layout.h"
#include "Picture.h"

class QPainter;

// A control without content of its own that its owner paints: every paint covers
// its whole area (opaque), with no background erased first.
class TPaintBox : public QWidget {
  Q_OBJECT

 public:
  explicit TPaintBox(QWidget* Parent = nullptr);

  std::function<void(QPainter& Painter)> OnPaint;
  // The client rectangle, (0, 0, width, height).
  TRect ClientRect() const;
  // Paints the box at once and shows it, leaving the paints that other widgets
  // of the window wait for to their time (repaint() would do them all now).
  // Falls back on repaint() where the box cannot be painted on its own.
  void PaintNow();

 protected:
  void paintEvent(QPaintEvent* Event) override;
};

// The formula a paint box shows: the screen-sized Surface that a line is
// typeset into, what Surface holds from the last render (so that a render of
// the same again only paints), the sharp view, and the box's painting.
class TFormulaView {
 public:
  TFormulaView() = default;
  TFormulaView(const TFormulaView&) = delete;
  TFormulaView& operator=(const TFormulaView&) = delete;
  // The box is painted from the view until the view ends.
  ~TFormulaView();

  // Shows the view in Box, which must outlive it.
  void Attach(TPaintBox& Box);
  // Makes Surface as large as the screen, in Font.
  void CreateSurface(const TFont& Font);

  // The drawing surface of every render: as large as the screen, with the window's
  // font until the font dialog changes it.
  std::unique_ptr<TBitmap> Surface;
  // The area of Surface that holds the last rendered formula, top-left at (0, 0);
  // the paint box's client rectangle after a render that built no formula.
  TRect FormulaRect;
  // The layout parameters of the renders and of the pictures taken from them.
  TLayoutParams Params;
  // The box shows the formula at the screen's pixel ratio ("高精細表示").
  bool HighDensity = false;

  // Typesets Text into Surface, unless Surface holds it already as it would be
  // now, and paints the box at once.
  void Render(const QString& Text);
  // The linear text of the last render.
  const QString& LinearText() const { return FLinearText; }
  // The picture the box shows with HighDensity at a device pixel ratio above 1;
  // null otherwise, when the box paints by a block copy of Surface.
  const QImage& SharpView() const { return FSharpView; }
  // Makes the sharp view of Text again, as the box's size or ratio asks.
  void UpdateSharpView(const std::string& Text);

  // The copy button's picture, the FormulaRect part of Surface as the last
  // render of Text left it: a formula larger than Surface is drawn again on
  // Surface grown as large. HasFormula is false when FormulaRect is empty; the
  // image is null when the picture cannot be made (too large, no memory).
  TPicture Picture(const std::string& Text);

 private:
  void Paint(QPainter& Painter);

  TPaintBox* FBox = nullptr;
  QImage FSharpView;
  // The area of Surface that renders have drawn on since it was last cleared.
  TRect FDrawnRect;
  // Surface's size as made; a copy grows it for a formula larger than that.
  QSize FScreenSize;
  // What the last render into Surface (and the sharp view) was made from; unset
  // once anything else has drawn on Surface.
  struct TRenderInput {
    QString Text;
    TFont Font;
    TLayoutParams Params;
    TRect Box;
    bool HighDensity = false;
    qreal PixelRatio = 1;
    friend bool operator==(const TRenderInput&, const TRenderInput&) = default;
  };
  std::optional<TRenderInput> FRendered;
  QString FLinearText;  // of that render
};
