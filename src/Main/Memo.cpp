#include "Memo.h"

#include <QKeyEvent>
#include <QMouseEvent>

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
  setPlainText(Text);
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
