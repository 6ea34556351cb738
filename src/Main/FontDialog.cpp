/*
 * Lets the user pick a font: TFontDialog::Execute hands its Font to a modal TFontChooser and takes
 * the result back only on confirmation. In the chooser the widgets themselves hold the state,
 * except for the colour, which lives in FColor. Each change runs ShowSample, which rebuilds the
 * font with ChosenFont, the same method that yields the final result.
 */
#include "FontDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "QtFont.h"

TFontDialog::TFontDialog(QObject* Owner) : QObject(Owner) {}

bool TFontDialog::Execute(QWidget* Parent) {
  if (Runner) {
    // Runner works on a copy, so whatever it changed is dropped when it returns false.
    TFont Changed = Font;
    if (!Runner(Changed)) return false;
    Font = Changed;
    return true;
  }
  TFontChooser Chooser(Font, Parent);
  if (Chooser.exec() != QDialog::Accepted) return false;
  Font = Chooser.ChosenFont();
  return true;
}

namespace {

// Gives the "#rrggbb" form: 0xFF8000 becomes "#ff8000".
QString ColorName(std::uint32_t Color) { return QColor(QRgb(Color)).name(); }

}  // namespace

TFontChooser::TFontChooser(const TFont& Font, QWidget* Parent)
    : QDialog(Parent),
      FFaceBox(new QComboBox(this)),
      FHeightBox(new QSpinBox(this)),
      FBoldBox(new QCheckBox("太字", this)),
      FItalicBox(new QCheckBox("斜体", this)),
      FUnderlineBox(new QCheckBox("下線", this)),
      FStrikeOutBox(new QCheckBox("取り消し線", this)),
      FColorButton(new QPushButton(this)),
      FSample(new QLabel("1/2+√x  あア亜", this)),
      FColor(Font.Color & 0xFFFFFF) {
  setWindowTitle("フォント");

  // Any face may be named; an installed one is offered, and a name the program
  // maps to an installed face ("ＭＳ ゴシック") stays as it was given.
  FFaceBox->setEditable(true);
  FFaceBox->addItems(QFontDatabase::families());
  // Needs the box to be editable: otherwise a name that is not in the list would be ignored.
  FFaceBox->setCurrentText(QString::fromStdString(Font.Name));
  // The range comes before the value, since a spin box starts with 0 to 99 and would cut a height
  // of 120 to 99. A height outside 1 to 999 is moved to the nearer end.
  FHeightBox->setRange(1, 999);
  FHeightBox->setSuffix(" px");
  FHeightBox->setValue(Font.Height);
  FBoldBox->setChecked(Font.Bold);
  FItalicBox->setChecked(Font.Italic);
  FUnderlineBox->setChecked(Font.Underline);
  FStrikeOutBox->setChecked(Font.StrikeOut);
  FSample->setMinimumSize(240, 60);
  FSample->setFrameShape(QFrame::StyledPanel);
  FSample->setAlignment(Qt::AlignCenter);
  // Without this the label would not paint its own background, and the white set below would not
  // show.
  FSample->setAutoFillBackground(true);
  QPalette White = FSample->palette();
  White.setColor(QPalette::Window, Qt::white);
  FSample->setPalette(White);

  auto* Form = new QFormLayout;
  Form->addRow("フォント名", FFaceBox);
  Form->addRow("サイズ", FHeightBox);
  auto* Styles = new QHBoxLayout;
  for (QCheckBox* Box : {FBoldBox, FItalicBox, FUnderlineBox, FStrikeOutBox})
    Styles->addWidget(Box);
  Form->addRow("スタイル", Styles);
  Form->addRow("色", FColorButton);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->button(QDialogButtonBox::Cancel)->setText("キャンセル");
  auto* Column = new QVBoxLayout(this);
  Column->addLayout(Form);
  // The stretch of 1 gives the sample the extra height when the dialog grows.
  Column->addWidget(FSample, 1);
  Column->addWidget(Buttons);

  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The signals are connected after the widgets have their values, so filling them does not run
  // ShowSample with a half-set font; one call at the end draws the first sample.
  connect(FColorButton, &QPushButton::clicked, this, &TFontChooser::ChooseColor);
  connect(FFaceBox, &QComboBox::currentTextChanged, this, &TFontChooser::ShowSample);
  connect(FHeightBox, &QSpinBox::valueChanged, this, &TFontChooser::ShowSample);
  for (QCheckBox* Box : {FBoldBox, FItalicBox, FUnderlineBox, FStrikeOutBox})
    connect(Box, &QCheckBox::toggled, this, &TFontChooser::ShowSample);
  ShowSample();
}

TFont TFontChooser::ChosenFont() const {
  TFont Font;
  Font.Name = FFaceBox->currentText().toStdString();
  Font.Height = FHeightBox->value();
  Font.Bold = FBoldBox->isChecked();
  Font.Italic = FItalicBox->isChecked();
  Font.Underline = FUnderlineBox->isChecked();
  Font.StrikeOut = FStrikeOutBox->isChecked();
  Font.Color = FColor;
  return Font;
}

void TFontChooser::ShowSample() {
  FColorButton->setText(ColorName(FColor));
  QPixmap Swatch(16, 16);
  Swatch.fill(QColor(QRgb(FColor)));
  FColorButton->setIcon(Swatch);
  FSample->setFont(ToQFont(ChosenFont()));
  // Starts from the label's present palette, so the white background stays and only the text
  // colour changes.
  QPalette Palette = FSample->palette();
  Palette.setColor(QPalette::WindowText, QColor(QRgb(FColor)));
  FSample->setPalette(Palette);
}

void TFontChooser::ChooseColor() {
  QColor Chosen = QColorDialog::getColor(QColor(QRgb(FColor)), this, "色");
  // The colour dialog returns an invalid colour when it is cancelled; FColor then stays.
  if (!Chosen.isValid()) return;
  // rgb() sets the alpha byte to 255, so 0xFF336699 is cut to 0x336699, the form the constructor
  // stores too.
  FColor = Chosen.rgb() & 0xFFFFFF;
  ShowSample();
}
