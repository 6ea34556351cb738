#pragma once

#include <QFont>
#include <QTextLayout>
#include <optional>

#include "Memo.h"

class QPainter;
class QTextBlock;

// A TMemo whose paints and caret moves cost what is visible rather than the length
// of its lines. Its lines keep their shaped glyphs until their text changes (Qt's
// line layouts drop them once laid out and shape the whole line again for every
// paint and caret query). A line longer than LongLine characters is painted from a
// layout of its visible part alone, placed where the whole line has that part: the
// same pixels, without every glyph of the line passing through the painter for
// each blink of the caret.
class TLongLineMemo : public TMemo {
  Q_OBJECT

 public:
  explicit TLongLineMemo(QWidget* Parent = nullptr);

  static constexpr int LongLine = 2000;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  // Whether the blocks on the screen are all such as Paint draws as Qt's own paint
  // does, one of them long.
  bool PaintsLongLines() const;
  void Paint(QPaintEvent* Event);
  // Draws the part of Block's one line that Exposed shows, and the caret at Cursor
  // (in the block; -1: none) when it falls in that part, telling so in CursorDrawn;
  // false, having drawn nothing, when that part cannot be laid out alone (tabs,
  // right-to-left text).
  bool DrawVisiblePart(QPainter& Painter, const QTextBlock& Block, QPointF Offset,
                       const QRect& Exposed, const QList<QTextLayout::FormatRange>& Selections,
                       int Cursor, bool& CursorDrawn) const;

  // The part of a long line that the last paint drew, forgotten at every change of
  // the text: the stretch Left..Right (in the layout's x) of the line BlockNumber,
  // laid out in Font at LineX with NaturalWidth, is shown by the characters
  // From..To, the first at FromX.
  struct TVisiblePart {
    int BlockNumber;
    QFont Font;
    qreal LineX, NaturalWidth;
    qreal Left, Right;
    int From = 0, To = 0;
    qreal FromX = 0;
    bool SameStretch(const TVisiblePart& Other) const {
      return BlockNumber == Other.BlockNumber && Font == Other.Font && LineX == Other.LineX &&
             NaturalWidth == Other.NaturalWidth && Left == Other.Left && Right == Other.Right;
    }
  };
  mutable std::optional<TVisiblePart> FVisiblePart;
};
