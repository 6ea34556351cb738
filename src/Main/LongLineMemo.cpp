#include "LongLineMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace {

// Characters laid out beyond each side of the visible part, so that the glyphs at
// its edges are shaped with their neighbours as in the whole line.
constexpr int SliceMargin = 32;

// Text whose glyphs stand where a layout of it alone puts them, moved as a whole:
// no tab (its stop depends on where the line starts) and no right-to-left text.
bool LaysOutAlone(const QString& Text) {
  for (const QChar C : Text) {
    if (C == u'\t') return false;
    switch (C.direction()) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
      case QChar::DirFSI:
        return false;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

TLongLineMemo::TLongLineMemo(QWidget* Parent) : TMemo(Parent) {
  QTextDocument* Document = document();
  // Runs before the document's layout lays the changed lines out again.
  const auto Keep = [this, Document](int Position, int, int Added) {
    FVisiblePart.reset();
    for (QTextBlock Line = Document->findBlock(Position);
         Line.isValid() && Line.position() <= Position + Added; Line = Line.next())
      Line.layout()->setCacheEnabled(true);
  };
  connect(Document, &QTextDocument::contentsChange, this, Keep);
  Keep(0, 0, Document->characterCount());
}

void TLongLineMemo::paintEvent(QPaintEvent* Event) {
  if (PaintsLongLines())
    Paint(Event);
  else
    QPlainTextEdit::paintEvent(Event);
}

bool TLongLineMemo::PaintsLongLines() const {
  if (overwriteMode()) return false;
  bool Long = false;
  qreal Top = contentOffset().y();
  for (QTextBlock Block = firstVisibleBlock(); Block.isValid() && Top <= viewport()->height();
       Block = Block.next()) {
    if (!Block.isVisible()) continue;
    Top += blockBoundingRect(Block).height();  // lays a line out that is not yet
    const QTextLayout* Layout = Block.layout();
    if (Block.blockFormat().background() != Qt::NoBrush || !Layout->preeditAreaText().isEmpty())
      return false;
    Long = Long || (Block.length() > LongLine && Layout->lineCount() == 1);
  }
  return Long;
}

// Qt's own paint of a plain text box, but for the long lines.
void TLongLineMemo::Paint(QPaintEvent* Event) {
  QPainter Painter(viewport());
  QPointF Offset(contentOffset());
  QRect Exposed = Event->rect();
  const QRect ViewportRect = viewport()->rect();
  const bool DrawsCursor = !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);
  const qreal MaximumWidth = document()->documentLayout()->documentSize().width();
  Painter.setBrushOrigin(Offset);
  // The right margin stays clear of selections as wide as the box; the caret at the
  // end of the longest line shows.
  const int MaxX =
      static_cast<int>(Offset.x() + std::max(qreal(ViewportRect.width()), MaximumWidth) -
                       document()->documentMargin() + cursorWidth());
  Exposed.setRight(std::min(Exposed.right(), MaxX));
  Painter.setClipRect(Exposed);
  const QAbstractTextDocumentLayout::PaintContext Context = getPaintContext();

  QTextBlock Block = firstVisibleBlock();
  for (; Block.isValid(); Block = Block.next()) {
    const QRectF R = blockBoundingRect(Block).translated(Offset);
    if (!Block.isVisible()) {
      Offset.ry() += R.height();
      continue;
    }
    if (R.bottom() >= Exposed.top() && R.top() <= Exposed.bottom()) {
      QTextLayout* Layout = Block.layout();
      const int Start = Block.position(), Length = Block.length();
      QList<QTextLayout::FormatRange> Selections;
      for (const QAbstractTextDocumentLayout::Selection& Range : Context.selections) {
        const int From = Range.cursor.selectionStart() - Start;
        const int To = Range.cursor.selectionEnd() - Start;
        if (From < Length && To > 0 && To > From) {
          Selections.append({From, To - From, Range.format});
        } else if (!Range.cursor.hasSelection() &&
                   Range.format.hasProperty(QTextFormat::FullWidthSelection) &&
                   Block.contains(Range.cursor.position())) {
          const QTextLine Line = Layout->lineForTextPosition(Range.cursor.position() - Start);
          QTextLayout::FormatRange Whole{Line.textStart(), Line.textLength(), Range.format};
          if (Whole.start + Whole.length == Length - 1) ++Whole.length;  // the line break
          Selections.append(Whole);
        }
      }
      const bool Long = Length > LongLine && Layout->lineCount() == 1;
      const int Cursor =
          DrawsCursor && Context.cursorPosition >= Start && Context.cursorPosition < Start + Length
              ? Context.cursorPosition - Start
              : -1;
      bool CursorDrawn = false;
      if (!Long ||
          !DrawVisiblePart(Painter, Block, Offset, Exposed, Selections, Cursor, CursorDrawn))
        Layout->draw(&Painter, Offset, Selections, Exposed);
      if (Cursor >= 0 && !CursorDrawn) Layout->drawCursor(&Painter, Offset, Cursor, cursorWidth());
    }
    Offset.ry() += R.height();
    if (Offset.y() > ViewportRect.height()) break;
  }

  if (backgroundVisible() && !Block.isValid() && Offset.y() <= Exposed.bottom() &&
      (centerOnScroll() || verticalScrollBar()->maximum() == verticalScrollBar()->minimum()))
    Painter.fillRect(
        QRect(QPoint(Exposed.left(), static_cast<int>(Offset.y())), Exposed.bottomRight()),
        palette().window());
}

bool TLongLineMemo::DrawVisiblePart(QPainter& Painter, const QTextBlock& Block, QPointF Offset,
                                    const QRect& Exposed,
                                    const QList<QTextLayout::FormatRange>& Selections, int Cursor,
                                    bool& CursorDrawn) const {
  if (Block.textDirection() != Qt::LeftToRight) return false;
  const QTextLayout* Layout = Block.layout();
  const QTextLine Line = Layout->lineAt(0);
  const int Size = Block.length() - 1;  // the text without its line break
  const QFont Font = Block.charFormat().font().resolve(document()->defaultFont());
  // Finding the part walks the line's glyphs from its start: a repaint of the same
  // stretch (the caret's blink) reuses what the last one found.
  const TVisiblePart Key{Block.blockNumber(),
                         Font,
                         Line.x(),
                         Line.naturalTextWidth(),
                         Exposed.left() - Offset.x(),
                         Exposed.right() + 1 - Offset.x()};
  if (!FVisiblePart || !FVisiblePart->SameStretch(Key)) {
    TVisiblePart Found = Key;
    int From = Line.xToCursor(Key.Left);
    int To = Line.xToCursor(Key.Right);
    From = std::max(0, From - SliceMargin);
    To = std::min(Size, To + SliceMargin);
    while (From > 0 && !Layout->isValidCursorPosition(From)) --From;
    while (To < Size && !Layout->isValidCursorPosition(To)) ++To;
    Found.From = From;
    Found.To = To;
    Found.FromX = Line.cursorToX(From);
    FVisiblePart = Found;
  }
  const int From = FVisiblePart->From, To = FVisiblePart->To;
  // Character by character: the block's whole text would be a copy of the line.
  QString Part(To - From, Qt::Uninitialized);
  for (int I = From; I < To; ++I) Part[I - From] = document()->characterAt(Block.position() + I);
  if (!LaysOutAlone(Part)) return false;

  QTextLayout PartLayout(Part, Font, document()->documentLayout()->paintDevice());
  PartLayout.setTextOption(document()->defaultTextOption());
  PartLayout.setCacheEnabled(true);
  PartLayout.beginLayout();
  QTextLine PartLine = PartLayout.createLine();
  PartLine.setLeadingIncluded(true);
  PartLine.setLineWidth(qreal(INT_MAX) / 256);
  PartLine.setPosition(QPointF(0, 0));
  PartLayout.endLayout();
  // A part of other heights than the whole line would not stand on its baseline.
  if (PartLine.ascent() != Line.ascent() || PartLine.height() != Line.height()) return false;

  // A part that reaches the end of the line also holds its line break, drawn selected.
  const int PartEnd = To == Size ? To + 1 : To;
  QList<QTextLayout::FormatRange> PartSelections;
  for (const QTextLayout::FormatRange& Range : Selections) {
    const int Start = std::max(Range.start, From);
    const int End = std::min(Range.start + Range.length, PartEnd);
    if (Start < End) PartSelections.append({Start - From, End - Start, Range.format});
  }
  const QPointF Place(Offset.x() + FVisiblePart->FromX, Offset.y() + Line.y());
  PartLayout.draw(&Painter, Place, PartSelections, Exposed);
  // The part's glyphs stand where the line's do: a caret within it is drawn from it,
  // without the walk over the line's glyphs that finds its place.
  if (Cursor >= From && Cursor <= To) {
    PartLayout.drawCursor(&Painter, Place, Cursor - From, cursorWidth());
    CursorDrawn = true;
  }
  return true;
}
