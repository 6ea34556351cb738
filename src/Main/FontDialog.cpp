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

QString ColorName(std::uint32_t Color) { return QColor(QRgb(Color)).name(); }

}  // namespace

TFontChooser::TFontChooser(const TFont& Font, QWidget* Parent)
    : QDialog(Parent),
      FaceBox(new QComboBox(this)),
      HeightBox(new QSpinBox(this)),
      BoldBox(new QCheckBox("太字", this)),
      ItalicBox(new QCheckBox("斜体", this)),
      UnderlineBox(new QCheckBox("下線", this)),
      StrikeOutBox(new QCheckBox("取り消し線", this)),
      ColorButton(new QPushButton(this)),
      Sample(new QLabel("1/2+√x  あア亜", this)),
      Color(Font.Color & 0xFFFFFF) {
  setWindowTitle("フォント");

  // Any face may be named; an installed one is offered, and a name the program
  // maps to an installed face ("ＭＳ ゴシック") stays as it was given.
  FaceBox->setEditable(true);
  FaceBox->addItems(QFontDatabase::families());
  FaceBox->setCurrentText(QString::fromStdString(Font.Name));
  HeightBox->setRange(1, 999);
  HeightBox->setSuffix(" px");
  HeightBox->setValue(Font.Height);
  BoldBox->setChecked(Font.Bold);
  ItalicBox->setChecked(Font.Italic);
  UnderlineBox->setChecked(Font.Underline);
  StrikeOutBox->setChecked(Font.StrikeOut);
  Sample->setMinimumSize(240, 60);
  Sample->setFrameShape(QFrame::StyledPanel);
  Sample->setAlignment(Qt::AlignCenter);
  Sample->setAutoFillBackground(true);
  QPalette White = Sample->palette();
  White.setColor(QPalette::Window, Qt::white);
  Sample->setPalette(White);

  auto* Form = new QFormLayout;
  Form->addRow("フォント名", FaceBox);
  Form->addRow("サイズ", HeightBox);
  auto* Styles = new QHBoxLayout;
  for (QCheckBox* Box : {BoldBox, ItalicBox, UnderlineBox, StrikeOutBox}) Styles->addWidget(Box);
  Form->addRow("スタイル", Styles);
  Form->addRow("色", ColorButton);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->button(QDialogButtonBox::Cancel)->setText("キャンセル");
  auto* Column = new QVBoxLayout(this);
  Column->addLayout(Form);
  Column->addWidget(Sample, 1);
  Column->addWidget(Buttons);

  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(ColorButton, &QPushButton::clicked, this, &TFontChooser::ChooseColor);
  connect(FaceBox, &QComboBox::currentTextChanged, this, &TFontChooser::ShowSample);
  connect(HeightBox, &QSpinBox::valueChanged, this, &TFontChooser::ShowSample);
  for (QCheckBox* Box : {BoldBox, ItalicBox, UnderlineBox, StrikeOutBox})
    connect(Box, &QCheckBox::toggled, this, &TFontChooser::ShowSample);
  ShowSample();
}

TFont TFontChooser::ChosenFont() const {
  TFont Font;
  Font.Name = FaceBox->currentText().toStdString();
  Font.Height = HeightBox->value();
  Font.Bold = BoldBox->isChecked();
  Font.Italic = ItalicBox->isChecked();
  Font.Underline = UnderlineBox->isChecked();
  Font.StrikeOut = StrikeOutBox->isChecked();
  Font.Color = Color;
  return Font;
}

void TFontChooser::ShowSample() {
  ColorButton->setText(ColorName(Color));
  QPixmap Swatch(16, 16);
  Swatch.fill(QColor(QRgb(Color)));
  ColorButton->setIcon(Swatch);
  Sample->setFont(ToQFont(ChosenFont()));
  QPalette Palette = Sample->palette();
  Palette.setColor(QPalette::WindowText, QColor(QRgb(Color)));
  Sample->setPalette(Palette);
}

void TFontChooser::ChooseColor() {
  QColor Chosen = QColorDialog::getColor(QColor(QRgb(Color)), this, "色");
  if (!Chosen.isValid()) return;
  Color = Chosen.rgb() & 0xFFFFFF;
  ShowSample();
}
