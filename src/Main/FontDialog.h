#pragma once

#include <QDialog>
#include <QObject>
#include <functional>

#include "Canvas.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The font dialog component: Font goes in, Execute runs the dialog modally and, when
// the user confirms, leaves the chosen font in Font. Sizes are character heights in
// whole pixels, kept exactly.
class TFontDialog : public QObject {
  Q_OBJECT

 public:
  explicit TFontDialog(QObject* Owner = nullptr);

  TFont Font;

  // True when the user confirmed; Font is unchanged otherwise.
  bool Execute(QWidget* Parent);

  // Runs instead of the dialog when set (tests): gets Font to change, returns whether
  // the user confirmed.
  std::function<bool(TFont& Font)> Runner;
};

// The dialog itself: face, pixel height, bold, italic, underline, strike-out and
// colour, with a sample of the text in the chosen font.
class TFontChooser : public QDialog {
  Q_OBJECT

 public:
  TFontChooser(const TFont& Font, QWidget* Parent = nullptr);

  TFont ChosenFont() const;

 private:
  void ShowSample();
  void ChooseColor();

  QComboBox* FFaceBox;
  QSpinBox* FHeightBox;
  QCheckBox* FBoldBox;
  QCheckBox* FItalicBox;
  QCheckBox* FUnderlineBox;
  QCheckBox* FStrikeOutBox;
  QPushButton* FColorButton;
  QLabel* FSample;
  std::uint32_t FColor;
};
