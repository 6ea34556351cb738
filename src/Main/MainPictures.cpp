// The main window's pictures for other programs: the picture entries of the window
// menu, their choices in the settings file, the sharp view, drags out and drops in.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QUrl>
#include <cmath>
#include <stdexcept>

#include "ErrorBox.h"
#include "Graph.h"
#include "MainForm.h"
#include "Messages.h"
#include "Render.h"
#include "ScaledCanvas.h"
#include "Utils.h"

namespace {

const std::string Section = "Pictures";
// Files larger than this are no pictures of ours.
constexpr qint64 MaxPictureFileBytes = qint64{64} << 20;

}  // namespace

std::string PictureErrorText(const TPicture& Picture, double Scale, bool Saving) {
  const std::int64_t Width = ScaledLength(RectWidth(Picture.Box), Scale);
  const std::int64_t Height = ScaledLength(RectHeight(Picture.Box), Scale);
  if (TBitmap::AllowsPicture(Width, Height)) return NoMemoryForPictureText(Width, Height);
  return Saving ? PictureTooLargeToSaveText(Width, Height) : PictureTooLargeText(Width, Height);
}

namespace {

std::string ScaleText(double Scale) {
  const std::string Text = std::to_string(Scale);
  return Scale == std::floor(Scale) ? std::to_string(static_cast<int>(Scale)) : Text;
}

}  // namespace

void TMainForm::AddPictureMenuItems() {
  QMenu* Menu = SystemMenu();
  const QList<QAction*> Actions = Menu->actions();
  QAction* Before = nullptr;
  for (qsizetype I = 1; I < Actions.size(); ++I) {
    if (Actions[I]->text() == QString::fromUtf8("バージョン情報") && Actions[I - 1]->isSeparator())
      Before = Actions[I - 1];
  }
  const auto Add = [&](const char* Name, const char* Text) {
    auto* Action = new QAction(QString::fromUtf8(Text), Menu);
    Action->setObjectName(Name);
    Menu->insertAction(Before, Action);
    return Action;
  };
  Menu->insertSeparator(Before);
  connect(Add("CopySvg", "SVG としてコピー"), &QAction::triggered, this, &TMainForm::CopySvgClick);
  connect(Add("SavePicture", "画像を保存…"), &QAction::triggered, this,
          &TMainForm::SavePictureClick);
  auto* ScaleMenu = new QMenu(QString::fromUtf8("倍率"), Menu);
  ScaleMenu->setObjectName("ScaleMenu");
  auto* Scales = new QActionGroup(ScaleMenu);
  for (const int Scale : {1, 2, 3, 4}) {
    QAction* Action = ScaleMenu->addAction(QString::number(Scale) + QString::fromUtf8("×"));
    Action->setObjectName("Scale" + QString::number(Scale));
    Action->setCheckable(true);
    Scales->addAction(Action);
    connect(Action, &QAction::triggered, this, [this, Scale] { PictureChoices.Scale = Scale; });
  }
  connect(ScaleMenu, &QMenu::aboutToShow, this, [this, ScaleMenu] {
    for (QAction* Action : ScaleMenu->actions())
      Action->setChecked(Action->objectName() == "Scale" + QString::number(PictureChoices.Scale));
  });
  Menu->insertMenu(Before, ScaleMenu);
  QAction* Transparent = Add("Transparent", "透明な背景");
  Transparent->setCheckable(true);
  connect(Transparent, &QAction::toggled, this,
          [this](bool On) { PictureChoices.Transparent = On; });
  QAction* HighDensity = Add("HighDensity", "高精細表示");
  HighDensity->setCheckable(true);
  connect(HighDensity, &QAction::toggled, this, [this](bool On) {
    PictureChoices.HighDensity = On;
    RenderCurrentLine();
  });
  connect(Menu, &QMenu::aboutToShow, this, [this, Transparent, HighDensity] {
    Transparent->setChecked(PictureChoices.Transparent);
    HighDensity->setChecked(PictureChoices.HighDensity);
  });
}

void TMainForm::ReadPictureChoices() {
  TPictureChoices Read;
  try {
    if (IniFile) {
      const std::string Scale = IniFile->ReadString(Section, "Scale", "1");
      if (Scale == "2" || Scale == "3" || Scale == "4") Read.Scale = std::stoi(Scale);
      Read.Transparent = IniFile->ReadBool(Section, "Transparent", false);
      Read.HighDensity = IniFile->ReadBool(Section, "HighDensity", false);
      Read.SaveFolder = IniFile->ReadString(Section, "SaveFolder", "");
    }
  } catch (const std::exception&) {
    Read = TPictureChoices{};
  }
  FStoredChoices = Read;
  PictureChoices = Read;
}

// A session that changed no choice leaves the settings file as it was.
void TMainForm::WritePictureChoices() {
  if (!IniFile || (PictureChoices == TPictureChoices{} && FStoredChoices == TPictureChoices{}))
    return;
  try {
    IniFile->WriteString(Section, "Scale", ScaleText(PictureChoices.Scale));
    IniFile->WriteBool(Section, "Transparent", PictureChoices.Transparent);
    IniFile->WriteBool(Section, "HighDensity", PictureChoices.HighDensity);
    IniFile->WriteString(Section, "SaveFolder", PictureChoices.SaveFolder);
    FStoredChoices = PictureChoices;
  } catch (const std::exception&) {
  }
}

TPictureStyle TMainForm::ChosenStyle(bool Opaque) const {
  TPictureStyle Style;
  Style.Scale = PictureChoices.Scale;
  if (PictureChoices.Transparent && !Opaque) Style.Background.reset();
  return Style;
}

void TMainForm::CopySvgClick() {
  const std::string Text = CurrentLine();
  if (Text.empty()) return;
  const std::optional<std::string> Svg =
      FormulaSvg(Text, Surface->Canvas().Font, ChosenStyle(false), FLayoutParams);
  if (!Svg) return;
  auto* Data = new QMimeData;
  Data->setData("image/svg+xml", QByteArray::fromStdString(*Svg));
  QApplication::clipboard()->setMimeData(Data);
}

void TMainForm::SavePictureClick() {
  const QString Png = QStringLiteral("PNG (*.png)"), Svg = QStringLiteral("SVG (*.svg)");
  const QString Start = QString::fromStdString(
      PictureChoices.SaveFolder.empty() ? std::string() : PictureChoices.SaveFolder + "/");
  QFileDialog Dialog(this, QString::fromUtf8("画像を保存"), Start + "formula.png",
                     Png + ";;" + Svg);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without a suffix gets the chosen format's before the dialog asks
  // whether to replace a file of that name.
  Dialog.setDefaultSuffix("png");
  connect(&Dialog, &QFileDialog::filterSelected, &Dialog, [&Dialog, Svg](const QString& Chosen) {
    Dialog.setDefaultSuffix(Chosen == Svg ? "svg" : "png");
  });
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return;
  QString Name = Dialog.selectedFiles().first();
  const TPictureFormat Chosen =
      Dialog.selectedNameFilter() == Svg ? TPictureFormat::Svg : TPictureFormat::Png;
  std::optional<TPictureFormat> Format = OutputFormat(Name.toStdString(), std::nullopt);
  if (!Format) {
    Name += QString::fromStdString(FormatSuffix(Chosen));
    Format = Chosen;
  }
  // Errors are shown here: none may pass through Qt's event code.
  try {
    SavePicture(Name.toStdString(), *Format);
  } catch (const std::exception& Error) {
    ShowErrorBox(Error.what());
  }
}

bool TMainForm::SavePicture(const std::string& FileName, TPictureFormat Format) {
  const std::string Text = CurrentLine();
  QByteArray Bytes;
  if (Format == TPictureFormat::Svg) {
    const std::optional<std::string> Svg =
        FormulaSvg(Text, Surface->Canvas().Font, ChosenStyle(false), FLayoutParams);
    if (!Svg) return false;
    Bytes = QByteArray::fromStdString(*Svg);
  } else {
    TBitmap Drawing(1, 1);
    Drawing.Canvas().Font = Surface->Canvas().Font;
    const TPicture Picture = RenderPicture(Drawing, Text, ChosenStyle(false), FLayoutParams);
    if (!Picture.HasFormula) return false;
    if (Picture.Image.isNull())
      throw std::runtime_error(PictureErrorText(Picture, PictureChoices.Scale, true));
    Bytes = PngBytes(Picture.Image, PictureChoices.Scale, Text);
  }
  QSaveFile File(QString::fromStdString(FileName));
  if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit())
    throw std::runtime_error(CannotWriteText(FileName, File.errorString().toStdString()));
  PictureChoices.SaveFolder = ExtractFolder(FileName);
  if (PictureChoices.SaveFolder.size() > 1) PictureChoices.SaveFolder.pop_back();
  return true;
}

std::unique_ptr<QMimeData> TMainForm::PictureMimeData() {
  const std::string Text = CurrentLine();
  if (Text.empty()) return nullptr;
  TBitmap Drawing(1, 1);
  Drawing.Canvas().Font = Surface->Canvas().Font;
  const TPictureStyle Style = ChosenStyle(false);
  const TTypesetLine Line(Text, Surface->Canvas().Font, FLayoutParams);
  const TPicture Picture = RenderPicture(Drawing, Line, Style);
  const std::optional<std::string> Svg = FormulaSvg(Line, Style);
  if (Picture.Image.isNull() || !Svg) return nullptr;
  const QByteArray Png = PngBytes(Picture.Image, Style.Scale, Text);
  if (!FDragFolder) {
    FDragFolder = std::make_unique<QTemporaryDir>();  // made with mode 0700
    if (!FDragFolder->isValid()) FDragFolder.reset();
  }
  auto Data = std::make_unique<QMimeData>();
  Data->setData("image/png", Png);
  Data->setData("image/svg+xml", QByteArray::fromStdString(*Svg));
  if (FDragFolder) {
    const QString Path = FDragFolder->filePath("formula-" + QString::number(++FDragCount) + ".png");
    QSaveFile File(Path);
    if (File.open(QIODevice::WriteOnly) && File.write(Png) == Png.size() && File.commit())
      Data->setUrls({QUrl::fromLocalFile(Path)});
  }
  return Data;
}

bool TMainForm::PB1Event(QObject* Watched, QEvent* Event) {
  if (Watched != PB1) return false;
  if (Event->type() == QEvent::Resize && !FSharpView.isNull()) {
    UpdateSharpView();
  } else if (Event->type() == QEvent::MouseButtonPress) {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    FDragStart = Mouse->button() == Qt::LeftButton ? Mouse->position().toPoint() : QPoint(-1, -1);
  } else if (Event->type() == QEvent::MouseMove && FDragStart.x() >= 0) {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (!(Mouse->buttons() & Qt::LeftButton)) return false;
    if ((Mouse->position().toPoint() - FDragStart).manhattanLength() <
        QApplication::startDragDistance())
      return false;
    FDragStart = QPoint(-1, -1);
    std::unique_ptr<QMimeData> Data = PictureMimeData();
    if (!Data) return false;
    auto* Drag = new QDrag(PB1);
    Drag->setMimeData(Data.release());
    FDragging = true;
    Drag->exec(Qt::CopyAction);
    FDragging = false;
    return true;
  }
  return false;
}

void TMainForm::UpdateSharpView() {
  const qreal Ratio = PB1->devicePixelRatioF();
  if (!PictureChoices.HighDensity || Ratio <= 1) {
    FSharpView = QImage();
    return;
  }
  const TRect Box = PB1->ClientRect();
  TBitmap View(static_cast<std::int32_t>(std::ceil(RectWidth(Box) * Ratio)),
               static_cast<std::int32_t>(std::ceil(RectHeight(Box) * Ratio)));
  TBitmap Measure;
  Measure.Canvas().Font = Surface->Canvas().Font;
  View.Canvas().Font = Surface->Canvas().Font;
  TScaledCanvas Canvas(Measure.Canvas(), View.Canvas(), Ratio);
  TypesetFormula(CurrentLine(), Canvas, FLayoutParams);
  View.Canvas().EndPainting();
  FSharpView = View.Image().copy();
  FSharpView.setDevicePixelRatio(Ratio);
}

void TMainForm::TakeDroppedPictures() {
  // A drag of our own picture that ends on this window is no new formula.
  if (!Dropping || FDragging) return;
  std::vector<std::string> Formulas;
  for (const std::string& Path : FileList) {
    QFile File(QString::fromStdString(Path));
    if (File.size() > MaxPictureFileBytes || !File.open(QIODevice::ReadOnly)) continue;
    std::string Formula;
    if (PictureFormula(File.readAll().toStdString(), Formula) != TPictureSource::Found) continue;
    Formulas.push_back(Formula.substr(0, Formula.find_first_of("\r\n")));
  }
  if (Formulas.empty()) return;
  QTextCursor Cursor = Mem1->textCursor();
  Cursor.setPosition(Mem1->document()->findBlockByNumber(CaretLineIndex(*Mem1)).position());
  for (const std::string& Formula : Formulas) {
    Cursor.movePosition(QTextCursor::EndOfBlock);
    Cursor.insertBlock();
    Cursor.insertText(QString::fromStdString(Formula));
  }
  Mem1->setTextCursor(Cursor);
  RenderCurrentLine();
}
