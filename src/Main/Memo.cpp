#include "Memo.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Adds one to Counter for its lifetime.
class TCount {
 public:
  explicit TCount(int& Counter) : FCounter(Counter) { ++FCounter; }
  ~TCount() { --FCounter; }
  TCount(const TCount&) = delete;
  TCount& operator=(const TCount&) = delete;

 private:
  int& FCounter;
};

}  // namespace

TMemo::TMemo(QWidget* Parent) : QPlainTextEdit(Parent) {
  connect(this, &QPlainTextEdit::textChanged, this, &TMemo::TextChanged);
}

void TMemo::SetText(const QString& Text) {
  TCount Quiet(FQuietDepth);
  // One change of the document, the text put behind the old one, which then goes.
  // The box's layout leaves a line that such a change replaced (one of two
  // characters or more) to be laid out when it is next drawn or measured, where
  // setPlainText's own steps lay a long line out at once, twice. A caret within the
  // old text lands at the start; only one at its end is moved there, a move that
  // measures, and so lays out, its line.
  QTextDocument* Document = document();
  const int End = Document->characterCount() - 1;
  const QTextCursor Caret = textCursor();
  const bool LandsAtStart = Caret.position() < End && Caret.anchor() < End;
  const bool Undo = Document->isUndoRedoEnabled();
  Document->setUndoRedoEnabled(false);  // no history left across the change
  QTextCursor Edit(Document);
  Edit.beginEditBlock();  // positions set inside it measure nothing
  Edit.setPosition(End);
  Edit.insertText(Text);
  Edit.setPosition(0);
  Edit.setPosition(End, QTextCursor::KeepAnchor);
  Edit.removeSelectedText();
  Edit.endEditBlock();
  Document->setUndoRedoEnabled(Undo);
  Document->setModified(false);
  if (!LandsAtStart) setTextCursor(QTextCursor(Document));
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

void TMemo::TextChanged() {
  if (FQuietDepth > 0) return;
  if (FDepth > 0) {
    FChanged = true;
  } else if (OnChange) {
    OnChange();
  }
}

// Runs Handler, one event of the box; a change of the text that it made is told
// once the outermost such event is done.
template <typename THandler>
bool TMemo::Handle(THandler Handler) {
  bool Result = false;
  {
    TCount Depth(FDepth);
    Result = Handler();
  }
  if (FDepth == 0 && FChanged) {
    FChanged = false;
    if (OnChange) OnChange();
  }
  return Result;
}

bool TMemo::event(QEvent* Event) {
  return Handle([&] { return QPlainTextEdit::event(Event); });
}

bool TMemo::viewportEvent(QEvent* Event) {
  return Handle([&] { return QPlainTextEdit::viewportEvent(Event); });
}

void TMemo::keyPressEvent(QKeyEvent* Event) {
  TCount Quiet(FQuietDepth);  // a key's change is rendered at its release
  if (Event->matches(QKeySequence::InsertLineSeparator)) {
    textCursor().insertBlock();
    ensureCursorVisible();
    Event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(Event);
}

void TMemo::mouseReleaseEvent(QMouseEvent* Event) {
  QPlainTextEdit::mouseReleaseEvent(Event);
  if (Event->button() == Qt::LeftButton && OnClick) OnClick();
}
