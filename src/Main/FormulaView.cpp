#include "FormulaView.h"

#include <QBackingStore>
#include <QGraphicsEffect>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "Graph.h"
#include "QtCanvas.h"
#include "Render.h"
#include "ScaledCanvas.h"

namespace {

TRect Union(const TRect& A, const TRect& B) {
  return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
               std::max(A.Bottom, B.Bottom)};
}

}  // namespace

// --- TPaintBox ---

TPaintBox::TPaintBox(QWidget* Parent) : QWidget(Parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

TRect TPaintBox::ClientRect() const { return TRect{0, 0, width(), height()}; }

void TPaintBox::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  if (OnPaint) OnPaint(Painter);
}

void TPaintBox::PaintNow() {
  QWidget* Top = window();
  QBackingStore* Store = Top->backingStore();
  QWindow* Handle = Top->windowHandle();
  // Painted straight into the window's backing store: only where the box is
  // seen, with every ancestor drawn into that one store.
  bool Plain = OnPaint && isVisible() && updatesEnabled() && Store && Handle &&
               Handle->isExposed() && !Store->size().isEmpty();
  for (const QWidget* Widget = this; Plain && Widget != Top; Widget = Widget->parentWidget())
    Plain = !Widget->testAttribute(Qt::WA_NativeWindow) && !Widget->graphicsEffect();
  if (!Plain) {
    repaint();
    return;
  }
  const QPoint Offset = mapTo(Top, QPoint(0, 0));
  const QRegion Seen = visibleRegion().translated(Offset);
  if (Seen.isEmpty()) return;
  Store->beginPaint(Seen);
  {
    QPainter Painter(Store->paintDevice());
    Painter.setClipRegion(Seen);
    Painter.translate(Offset);
    OnPaint(Painter);
  }
  Store->endPaint();
  Store->flush(Seen, Handle);
}

// --- TFormulaView ---

TFormulaView::~TFormulaView() {
  if (FBox) FBox->OnPaint = nullptr;
}

void TFormulaView::Attach(TPaintBox& Box) {
  FBox = &Box;
  Box.OnPaint = [this](QPainter& Painter) { Paint(Painter); };
}

void TFormulaView::CreateSurface(const TFont& Font) {
  // The window's canvas: what it carries here is the window's font.
  TBitmap WindowCanvas;
  WindowCanvas.Canvas().Font = Font;
  Surface = CreateScreenBitmap(WindowCanvas.Canvas());
  FScreenSize = QSize(Surface->Width(), Surface->Height());
}

void TFormulaView::Render(const QString& Text) {
  if (Surface->Width() > FScreenSize.width() || Surface->Height() > FScreenSize.height()) {
    // Grown for the copy of a formula larger than the screen: back to the screen's size.
    Surface->SetSize(FScreenSize.width(), FScreenSize.height());
    FDrawnRect = TRect{};
    FRendered.reset();
  }
  TRenderInput Input{Text,        Surface->Canvas().Font,   Params, FBox->ClientRect(),
                     HighDensity, FBox->devicePixelRatioF()};
  // A caret move within the line renders what Surface already holds: the same
  // pixels, rectangle and linear text.
  if (Input != FRendered) {
    // Clears also what earlier, larger formulas left outside the paint box, so that a
    // copied picture holds nothing but this formula.
    ClearCanvasRect(Surface->Canvas(), Union(FDrawnRect, Input.Box));
    const std::string Line = Input.Text.toStdString();
    std::string LinearText;
    FormulaRect = TypesetFormula(Line, Surface->Canvas(), Params, &LinearText).value_or(Input.Box);
    FDrawnRect = Union(Input.Box, FormulaRect);
    FLinearText = QString::fromStdString(LinearText);
    UpdateSharpView(Line);
    FRendered = std::move(Input);
  }
  FBox->PaintNow();
}

void TFormulaView::UpdateSharpView(const std::string& Text) {
  const qreal Ratio = FBox->devicePixelRatioF();
  if (!HighDensity || Ratio <= 1) {
    FSharpView = QImage();
    return;
  }
  const TRect Box = FBox->ClientRect();
  TBitmap View(static_cast<std::int32_t>(std::ceil(RectWidth(Box) * Ratio)),
               static_cast<std::int32_t>(std::ceil(RectHeight(Box) * Ratio)));
  TBitmap Measure;
  Measure.Canvas().Font = Surface->Canvas().Font;
  View.Canvas().Font = Surface->Canvas().Font;
  TScaledCanvas Canvas(Measure.Canvas(), View.Canvas(), Ratio);
  TypesetFormula(Text, Canvas, Params);
  View.Canvas().EndPainting();
  FSharpView = View.Image().copy();
  FSharpView.setDevicePixelRatio(Ratio);
}

TPicture TFormulaView::Picture(const std::string& Text) {
  TPicture Picture;
  Picture.Box = FormulaRect;
  const std::int32_t Width = RectWidth(FormulaRect), Height = RectHeight(FormulaRect);
  if (Width <= 0 || Height <= 0) return Picture;  // a paint box squeezed to nothing
  Picture.HasFormula = true;
  if (!TBitmap::AllowsPicture(Width, Height)) return Picture;
  if (Width > Surface->Width() || Height > Surface->Height()) {
    // The whole formula, as the renderer gives it.
    Picture = RenderPicture(*Surface, TTypesetLine(Text, Surface->Canvas().Font, Params), {});
    FDrawnRect = Union(FBox->ClientRect(), Picture.Box);
    FRendered.reset();
    return Picture;
  }
  TBitmap Copy(Width, Height);
  if (Copy.Image().isNull()) return Picture;
  CopyCanvasRect(Surface->Canvas(), Copy.Canvas(), FormulaRect, 0, 0);
  Picture.Image = Copy.Image();
  return Picture;
}

void TFormulaView::Paint(QPainter& Painter) {
  if (!FSharpView.isNull()) {
    Painter.drawImage(QPoint(0, 0), FSharpView);
    return;
  }
  TPainterCanvas Canvas(Painter);
  CopyCanvasRect(Surface->Canvas(), Canvas, FBox->ClientRect(), 0, 0);
}
