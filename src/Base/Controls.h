#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

class QButtonGroup;
class QVBoxLayout;

// The input controls whose values a window keeps in its settings file. Each is a
// class of its own, so that a control's kind is its class: a spin edit or a memo
// is no single-line edit box, and a page control is no tab strip.

// Single-line edit box; keeps Text.
class TEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
};

// Check box; keeps Checked.
class TCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;
};

// Radio button; keeps Checked.
class TRadioButton : public QRadioButton {
  Q_OBJECT
 public:
  using QRadioButton::QRadioButton;
};

// A framed group of radio buttons of which at most one is chosen; keeps
// ItemIndex. Its buttons are its own inner parts, not components of a window.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit TRadioGroup(QWidget* Parent = nullptr);
  TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent = nullptr);

  void AddItem(const QString& Caption);
  int ItemCount() const;
  // The chosen item, -1 for none.
  int ItemIndex() const;
  // -1 or less chooses none; an index past the last item chooses the last.
  void SetItemIndex(int Index);

 private:
  QButtonGroup* FGroup;
  QVBoxLayout* FColumn;
};

// Page control: pages with tabs; keeps ActivePageIndex.
class TPageControl : public QTabWidget {
  Q_OBJECT
 public:
  using QTabWidget::QTabWidget;
  // -1 when there is no page.
  int ActivePageIndex() const { return currentIndex(); }
  // An index that names no page leaves the active page as it is.
  void SetActivePageIndex(int Index) { setCurrentIndex(Index); }
};

// Tab strip without pages; keeps TabIndex.
class TTabControl : public QTabBar {
  Q_OBJECT
 public:
  using QTabBar::QTabBar;
  int TabIndex() const { return currentIndex(); }
  // An index that names no tab leaves the chosen tab as it is.
  void SetTabIndex(int Index) { setCurrentIndex(Index); }
};

// Track bar; keeps Position.
class TTrackBar : public QSlider {
  Q_OBJECT
 public:
  explicit TTrackBar(QWidget* Parent = nullptr) : QSlider(Qt::Horizontal, Parent) {}
  int Position() const { return value(); }
  // A position outside the range is brought into it.
  void SetPosition(int Position) { setValue(Position); }
};

// Spin edit; keeps Value. Any digits may be typed, also a number outside the
// range (99 into a 0..50 box); such a number is brought into the range when the
// focus leaves or a value is assigned. Value is the whole number in the text,
// and the minimum for a text that is no number.
class TSpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit TSpinEdit(QWidget* Parent = nullptr);

  int Value() const;
  void SetValue(int Value) { setValue(Value); }
  int MinValue() const { return minimum(); }
  int MaxValue() const { return maximum(); }

 protected:
  QValidator::State validate(QString& Input, int& Pos) const override;
  void fixup(QString& Input) const override;
};
