#include "Controls.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* Parent)
    : QGroupBox(Parent), FGroup(new QButtonGroup(this)), FColumn(new QVBoxLayout(this)) {
  FGroup->setExclusive(true);
}

TRadioGroup::TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent)
    : TRadioGroup(Parent) {
  setTitle(Caption);
  for (const QString& Item : Items) AddItem(Item);
}

void TRadioGroup::AddItem(const QString& Caption) {
  auto* Button = new QRadioButton(Caption, this);
  FGroup->addButton(Button, static_cast<int>(FGroup->buttons().size()));
  FColumn->addWidget(Button);
}

int TRadioGroup::ItemCount() const { return static_cast<int>(FGroup->buttons().size()); }

int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int Index) {
  Index = std::min(Index, ItemCount() - 1);
  if (Index < 0) {
    // An exclusive group keeps one button checked; unchecking needs it lifted.
    if (QAbstractButton* Checked = FGroup->checkedButton()) {
      FGroup->setExclusive(false);
      Checked->setChecked(false);
      FGroup->setExclusive(true);
    }
    return;
  }
  FGroup->button(Index)->setChecked(true);
}

namespace {

// A whole number in the text, optionally signed, or nothing.
bool ReadNumber(const QString& Text, int& Value) {
  bool Ok = false;
  const int Number = Text.trimmed().toInt(&Ok, 10);
  if (Ok) Value = Number;
  return Ok;
}

// Nothing yet, or a sign alone: a text that may still become a number.
bool IsNumberToCome(const QString& Trimmed) {
  return Trimmed.isEmpty() || Trimmed == "-" || Trimmed == "+";
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* Parent) : QSpinBox(Parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

int TSpinEdit::Value() const {
  int Number = 0;
  return ReadNumber(lineEdit()->text(), Number) ? Number : minimum();
}

QValidator::State TSpinEdit::validate(QString& Input, int& /*Pos*/) const {
  const QString Text = Input.trimmed();
  int Number = 0;
  if (ReadNumber(Text, Number))
    return Number >= minimum() && Number <= maximum() ? QValidator::Acceptable
                                                      : QValidator::Intermediate;
  if (IsNumberToCome(Text)) return QValidator::Intermediate;
  // Digits too many for an int are still digits.
  static const QRegularExpression Digits("^[+-]?[0-9]+$");
  return Digits.match(Text).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void TSpinEdit::fixup(QString& Input) const {
  const QString Text = Input.trimmed();
  int Number = 0;
  if (ReadNumber(Text, Number)) {
    Input = QString::number(std::clamp(Number, minimum(), maximum()));
  } else if (!IsNumberToCome(Text)) {
    // Too many digits: the nearer end of the range.
    Input = QString::number(Text.startsWith('-') ? minimum() : maximum());
  }
}
