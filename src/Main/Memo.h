#pragma once

#include <QPlainTextEdit>
#include <functional>

// A multi-line edit box (the form's TMemo) that tells its owner of what the box
// has no signal for: a left click, once the box has handled it, so that the caret
// stands where the click put it; and a change of its text that no key press made
// (an input method's commit, a paste with the middle button or from the box's
// menu, undo from the menu, a drop), once the box has handled the event that made
// it. Every line break in the box is a real one: Shift+Return breaks the line as
// Return does, where Qt would put a line separator inside the line.
class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* Parent = nullptr);

  std::function<void()> OnClick;
  std::function<void()> OnChange;

  // Replaces the whole text as setPlainText does (the caret at its start, scrolled
  // there, no undo history), its lines laid out when next drawn or measured; the
  // program's own change, not told to OnChange.
  void SetText(const QString& Text);

 protected:
  bool event(QEvent* Event) override;
  bool viewportEvent(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  void TextChanged();
  template <typename THandler>
  bool Handle(THandler Handler);

  int FDepth = 0;         // events of the box being handled, nested
  int FQuietDepth = 0;    // key presses and SetText under way
  bool FChanged = false;  // OnChange owed at the end of the event being handled
};
