/*
 * Turns the caret's line into pictures for the clipboard, for files and for drags out of the paint
 * box, and keeps the user's choices about them. Each export takes the text from FCurrentLine,
 * typesets it with the view's font and layout parameters and draws it in the style ChosenStyle
 * makes of Choices; only a copy at scale 1 asks the view for its picture. ReadChoices sets the
 * state that WriteChoices later compares with, so it comes first. The view's Surface must exist
 * for every export. While a drag runs, FDragging makes the window refuse its own picture.
 */
#include "MainPictures.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "ErrorBox.h"
#include "FileSystem.h"
#include "Graph.h"
#include "KeptFont.h"
#include "Messages.h"
#include "PdfPicture.h"
#include "Render.h"
#include "Utils.h"

namespace {

const std::string Section = PicturesSection;

// Writes a whole scale without decimals, 2.0 as "2" and not "2.000000", because ReadChoices
// accepts only the bare digits.
std::string ScaleText(double Scale) {
  const std::string Text = std::to_string(Scale);
  return Scale == std::floor(Scale) ? std::to_string(static_cast<int>(Scale)) : Text;
}

// The picture shown under the pointer while Drag runs: Picture, drawn at Scale, as
// large as the formula shows (smaller where that is large), held where Start, the
// press in the paint box, lies in the formula the box shows from its corner.
void SetDragPicture(QDrag& Drag, const QImage& Picture, double Scale, QPoint Start) {
  if (Picture.isNull()) return;
  constexpr int MaxWidth = 480, MaxHeight = 320;
  // Back from the picture's pixels to the size on the screen: 1920x400 drawn at scale 2 is 960x200
  // here, and the limit below then makes it 480x100.
  QSizeF Shown = QSizeF(Picture.size()) / Scale;
  if (Shown.width() > MaxWidth || Shown.height() > MaxHeight)
    Shown.scale(MaxWidth, MaxHeight, Qt::KeepAspectRatio);
  // A very long, flat formula can round to a height of 0. At least one pixel each way keeps the
  // pixmap valid and the upper bounds of the clamps below from falling under 0.
  const QSize Size = Shown.toSize().expandedTo(QSize(1, 1));
  const qreal Ratio = Drag.source() && Drag.source()->isWidgetType()
                          ? static_cast<QWidget*>(Drag.source())->devicePixelRatioF()
                          : 1;
  // Scaled to device pixels and then marked with the ratio, so the pixmap is sharp on a dense
  // screen and still measures Size in logical pixels, the unit of the hot spot.
  QPixmap Pixmap = QPixmap::fromImage(
      Picture.scaled(Size * Ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  Pixmap.setDevicePixelRatio(Ratio);
  Drag.setPixmap(Pixmap);
  // 1 when the picture was not made smaller. For the 1920 pixels at scale 2 shown 480 wide it is
  // 480 * 2 / 1920 = 0.5, so a press at x = 300 holds the picture at 150. A press beside the
  // formula is clamped to its edge.
  const double Shrink = Shown.width() * Scale / Picture.width();
  Drag.setHotSpot(QPoint(std::clamp(static_cast<int>(Start.x() * Shrink), 0, Size.width() - 1),
                         std::clamp(static_cast<int>(Start.y() * Shrink), 0, Size.height() - 1)));
}

}  // namespace

// Tells why a picture that has a formula got no image. If the bitmap limits allow its scaled size,
// memory must have been short; otherwise the size itself is named, in other words for saving than
// for copying.
std::string PictureErrorText(const TPicture& Picture, double Scale, bool Saving) {
  const std::int64_t Width = ScaledLength(RectWidth(Picture.Box), Scale);
  const std::int64_t Height = ScaledLength(RectHeight(Picture.Box), Scale);
  if (TBitmap::AllowsPicture(Width, Height)) return NoMemoryForPictureText(Width, Height);
  return Saving ? PictureTooLargeToSaveText(Width, Height, Scale)
                : PictureTooLargeText(Width, Height, Scale);
}

// The same test as in PictureErrorText, so that callers choose the kind of box or exception to
// match the message.
bool PictureTooLarge(const TPicture& Picture, double Scale) {
  return !TBitmap::AllowsPicture(ScaledLength(RectWidth(Picture.Box), Scale),
                                 ScaledLength(RectHeight(Picture.Box), Scale));
}

TMainPictures::TMainPictures(QWidget& Window, TFormulaView& View,
                             std::function<std::string()> CurrentLine,
                             std::function<void()> Rerender)
    : FWindow(Window),
      FView(View),
      FCurrentLine(std::move(CurrentLine)),
      FRerender(std::move(Rerender)) {
  // Sees the drags over every control of the window before the control does.
  qApp->installEventFilter(this);
}

// Refuses drags of our own picture over the widgets of this window. Returning true keeps the event
// from the control, which might otherwise accept the drop as text or as a file. Drags from
// elsewhere, and those over other windows of the program, pass through.
bool TMainPictures::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type Type = Event->type();
  if (!FDragging || (Type != QEvent::DragEnter && Type != QEvent::DragMove && Type != QEvent::Drop))
    return false;
  auto* Target = qobject_cast<QWidget*>(Watched);
  if (!Target || Target->window() != &FWindow) return false;
  static_cast<QDropEvent*>(Event)->ignore();
  return true;
}

// Puts the entries before Before in the order of the calls here. The object names matter:
// TMainForm finds "CopySvg" by name to place its own entries after it, so this must run first.
void TMainPictures::AddMenuItems(QMenu& Menu, QAction* Before) {
  const auto Add = [&](const char* Name, const char* Text) {
    auto* Action = new QAction(QString::fromUtf8(Text), &Menu);
    Action->setObjectName(Name);
    Menu.insertAction(Before, Action);
    return Action;
  };
  Menu.insertSeparator(Before);
  connect(Add("CopySvg", "SVG としてコピー"), &QAction::triggered, this,
          &TMainPictures::CopySvgClick);
  connect(Add("SavePicture", "画像を保存…"), &QAction::triggered, this,
          &TMainPictures::SavePictureClick);
  auto* ScaleMenu = new QMenu(QString::fromUtf8("倍率"), &Menu);
  ScaleMenu->setObjectName("ScaleMenu");
  auto* Scales = new QActionGroup(ScaleMenu);
  for (const int Scale : {1, 2, 3, 4}) {
    QAction* Action = ScaleMenu->addAction(QString::number(Scale) + QString::fromUtf8("×"));
    Action->setObjectName("Scale" + QString::number(Scale));
    Action->setCheckable(true);
    Scales->addAction(Action);
    // Bound to triggered, which setChecked does not send, so setting the marks below never changes
    // the choice.
    connect(Action, &QAction::triggered, this, [this, Scale] { Choices.Scale = Scale; });
  }
  // The marks are set from Choices at each opening, as ReadChoices changes Choices without
  // touching the menu.
  connect(ScaleMenu, &QMenu::aboutToShow, this, [this, ScaleMenu] {
    for (QAction* Action : ScaleMenu->actions())
      Action->setChecked(Action->objectName() == "Scale" + QString::number(Choices.Scale));
  });
  Menu.insertMenu(Before, ScaleMenu);
  QAction* Transparent = Add("Transparent", "透明な背景");
  Transparent->setCheckable(true);
  connect(Transparent, &QAction::toggled, this, [this](bool On) { Choices.Transparent = On; });
  QAction* HighDensity = Add("HighDensity", "高精細表示");
  HighDensity->setCheckable(true);
  // Also runs when the opening menu sets a mark that differs from before: a setting read as on
  // causes one further render when the menu is first opened.
  connect(HighDensity, &QAction::toggled, this, [this](bool On) {
    Choices.HighDensity = FView.HighDensity = On;
    FRerender();
  });
  QAction* KeepFont = Add("KeepFont", "フォントを記憶する");
  KeepFont->setCheckable(true);
  connect(KeepFont, &QAction::toggled, this, [this](bool On) { Choices.KeepFont = On; });
  connect(&Menu, &QMenu::aboutToShow, this, [this, Transparent, HighDensity, KeepFont] {
    Transparent->setChecked(Choices.Transparent);
    HighDensity->setChecked(Choices.HighDensity);
    KeepFont->setChecked(Choices.KeepFont);
  });
}

// Takes over the stored choices, or the defaults when Settings is null. Everything is read into
// locals first, so a failure halfway leaves plain defaults and no mixture.
void TMainPictures::ReadChoices(TIniFile* Settings) {
  TPictureChoices Read;
  std::optional<TFont> Kept;
  try {
    if (Settings) {
      const std::string Scale = Settings->ReadString(Section, "Scale", "1");
      // Any other text, "5" or "2.0" say, leaves the default scale; std::stoi sees nothing it
      // could fail on.
      if (Scale == "2" || Scale == "3" || Scale == "4") Read.Scale = std::stoi(Scale);
      Read.Transparent = Settings->ReadBool(Section, "Transparent", false);
      Read.HighDensity = Settings->ReadBool(Section, "HighDensity", false);
      Read.SaveFolder = Settings->ReadString(Section, "SaveFolder", "");
      Read.KeepFont = Settings->ReadBool(Section, KeepFontKey, false);
      Kept = ReadKeptFont(*Settings);
    }
  } catch (const std::exception&) {
    Read = TPictureChoices{};
    Kept.reset();
  }
  // What WriteChoices compares with later, to write only what has changed.
  FShownChoices = Read;
  Choices = Read;
  FView.HighDensity = Choices.HighDensity;
  if (Kept && FView.Surface) FView.Surface->Canvas().Font = *Kept;
  // Both fonts start equal, so the font counts as changed only after FontChosen. Without a Surface
  // neither is set.
  if (FView.Surface) FShownFont = FFont = FView.Surface->Canvas().Font;
}

// Called once the dialog's font is in Surface's canvas; it reads the font from there.
void TMainPictures::FontChosen() { FFont = FView.Surface->Canvas().Font; }

// Writes only the keys whose choice differs from what was read or last written: with 1 read and 3
// chosen, "Scale" alone is written. Errors are swallowed, and a null Settings does nothing.
void TMainPictures::WriteChoices(TIniFile* Settings) {
  if (!Settings) return;
  // Each key on its own: one that cannot be written leaves the others to be tried.
  const auto Write = [&](bool Changed, const char* Key, const std::string& Value) {
    if (!Changed) return;
    try {
      Settings->WriteString(Section, Key, Value);
    } catch (const std::exception&) {
    }
  };
  const TPictureChoices& Shown = FShownChoices;
  Write(Choices.Scale != Shown.Scale, "Scale", ScaleText(Choices.Scale));
  Write(Choices.Transparent != Shown.Transparent, "Transparent", Choices.Transparent ? "1" : "0");
  Write(Choices.HighDensity != Shown.HighDensity, "HighDensity", Choices.HighDensity ? "1" : "0");
  Write(Choices.SaveFolder != Shown.SaveFolder, "SaveFolder", Choices.SaveFolder);
  Write(Choices.KeepFont != Shown.KeepFont, KeepFontKey, Choices.KeepFont ? "1" : "0");
  // The font is written when keeping it was just switched on or when another was chosen while it
  // is kept, and removed when keeping was switched off.
  try {
    if (Choices.KeepFont && (!Shown.KeepFont || FFont != FShownFont))
      WriteKeptFont(*Settings, FFont);
    else if (!Choices.KeepFont && Shown.KeepFont)
      ForgetKeptFont(*Settings);
  } catch (const std::exception&) {
  }
  FShownChoices = Choices;
  FShownFont = FFont;
}

// Opaque overrides the transparent choice, for the copy as a bitmap, which always has a
// background.
TPictureStyle TMainPictures::ChosenStyle(bool Opaque) const {
  TPictureStyle Style;
  Style.Scale = Choices.Scale;
  if (Choices.Transparent && !Opaque) Style.Background.reset();
  return Style;
}

// Surface is dereferenced unchecked here, so no export may run before it is created or after
// FormDestroy has released it.
TTypesetLine TMainPictures::Typeset(const std::string& Text, std::string* LinearText) const {
  return TTypesetLine(Text, FView.Surface->Canvas().Font, FView.Params, LinearText);
}

void TMainPictures::CopyPicture() {
  const std::string Text = FCurrentLine();
  if (Text.empty()) return;
  TPicture Picture;
  if (Choices.Scale == 1) {
    Picture = FView.Picture(Text);
  } else {
    // Another scale: the formula drawn again, on white as the copy always is.
    TBitmap Drawing(1, 1);
    // A bitmap of its own leaves Surface, and with it the formula on the screen, untouched.
    Drawing.Canvas().Font = FView.Surface->Canvas().Font;
    Picture = RenderPicture(Drawing, Typeset(Text), ChosenStyle(true));
  }
  // The clipboard keeps its content when the line holds no formula.
  if (!Picture.HasFormula) return;
  if (Picture.Image.isNull()) {
    // A surface lost to a picture it could not grow for is made again first.
    if (FView.Surface->Image().isNull()) FRerender();
    const std::string Message = PictureErrorText(Picture, Choices.Scale);
    return PictureTooLarge(Picture, Choices.Scale) ? ShowWarningBox(Message)
                                                   : ShowErrorBox(Message);
  }
  QApplication::clipboard()->setImage(Picture.Image);
}

void TMainPictures::CopySvgClick() {
  const std::string Text = FCurrentLine();
  if (Text.empty()) return;
  const std::optional<std::string> Svg = FormulaSvg(Typeset(Text), ChosenStyle(false));
  if (!Svg) return;
  auto* Data = new QMimeData;
  Data->setData("image/svg+xml", QByteArray::fromStdString(*Svg));
  // The clipboard takes ownership of Data, which is therefore made only once the SVG exists.
  QApplication::clipboard()->setMimeData(Data);
}

void TMainPictures::SavePictureClick() {
  const QString Png = QStringLiteral("PNG (*.png)"), Svg = QStringLiteral("SVG (*.svg)"),
                Pdf = QStringLiteral("PDF (*.pdf)");
  const QString Start =
      QString::fromStdString(Choices.SaveFolder.empty() ? std::string() : Choices.SaveFolder + "/");
  QFileDialog Dialog(&FWindow, QString::fromUtf8("画像を保存"), Start + "formula.png",
                     Png + ";;" + Svg + ";;" + Pdf);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Captures the filter texts by value, since the lambda is copied into the connection below. An
  // unknown filter counts as PNG.
  const auto FormatOf = [Svg, Pdf](const QString& Filter) {
    return Filter == Svg   ? TPictureFormat::Svg
           : Filter == Pdf ? TPictureFormat::Pdf
                           : TPictureFormat::Png;
  };
  // A name typed without a suffix gets the chosen format's before the dialog asks
  // whether to replace a file of that name.
  Dialog.setDefaultSuffix("png");
  connect(
      &Dialog, &QFileDialog::filterSelected, &Dialog, [&Dialog, FormatOf](const QString& Chosen) {
        Dialog.setDefaultSuffix(QString::fromStdString(FormatSuffix(FormatOf(Chosen)).substr(1)));
      });
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return;
  QString Name = Dialog.selectedFiles().first();
  const TPictureFormat Chosen = FormatOf(Dialog.selectedNameFilter());
  // A format told by the name wins over the chosen filter; only a name that tells none gets the
  // filter's suffix and format.
  std::optional<TPictureFormat> Format = OutputFormat(Name.toStdString(), std::nullopt);
  if (!Format) {
    Name += QString::fromStdString(FormatSuffix(Chosen));
    Format = Chosen;
  }
  // All errors end here in a box, as none may pass into Qt's event code.
  try {
    SavePicture(Name.toStdString(), *Format);
  } catch (const TPictureTooLargeError& Error) {
    ShowWarningBox(Error.what());
  } catch (const std::exception& Error) {
    ShowErrorBox(Error.what());
  }
}

// Returns false, with nothing written, when the line holds no formula; throws when the picture
// cannot be made or written.
bool TMainPictures::SavePicture(const std::string& FileName, TPictureFormat Format) {
  const TTypesetLine Line = Typeset(FCurrentLine());
  std::string Bytes;
  if (Format == TPictureFormat::Svg) {
    const std::optional<std::string> Svg = FormulaSvg(Line, ChosenStyle(false));
    if (!Svg) return false;
    Bytes = *Svg;
  } else if (Format == TPictureFormat::Pdf) {
    // Asked beforehand, so that a missing PDF below can only mean a failure and not an empty line.
    if (!Line.Box()) return false;
    std::string Error;
    const std::optional<std::string> Pdf = FormulaPdf(Line, ChosenStyle(false), nullptr, &Error);
    if (!Pdf) throw std::runtime_error(CannotWriteText(FileName, Error));
    Bytes = *Pdf;
  } else {
    TBitmap Drawing(1, 1);
    Drawing.Canvas().Font = Line.Font();
    const TPicture Picture = RenderPicture(Drawing, Line, ChosenStyle(false));
    if (!Picture.HasFormula) return false;
    if (Picture.Image.isNull() && PictureTooLarge(Picture, Choices.Scale))
      throw TPictureTooLargeError(PictureErrorText(Picture, Choices.Scale, true));
    if (Picture.Image.isNull())
      throw std::runtime_error(PictureErrorText(Picture, Choices.Scale, true));
    Bytes = PngBytes(Picture.Image, Choices.Scale, Line.Text()).toStdString();
  }
  // Each write, flush and close checked: a full disk leaves the old file, and says so.
  if (const TFileResult Written = WriteFileAtomically(FileName, Bytes); !Written.Ok())
    throw std::runtime_error(CannotWriteText(FileName, std::strerror(Written.Error)));
  // Remembered only after a successful write. The closing slash goes, "/home/a/" becoming
  // "/home/a", but the root "/" stays; SavePictureClick adds a slash again.
  Choices.SaveFolder = ExtractFolder(FileName);
  if (Choices.SaveFolder.size() > 1) Choices.SaveFolder.pop_back();
  return true;
}

// Offers the formula in several forms, so that each drop target can take the one it knows. Returns
// null, and no drag starts, when there is no formula or no image; Image is set only on success.
std::unique_ptr<QMimeData> TMainPictures::MimeData(QImage* Image) {
  const std::string Text = FCurrentLine();
  if (Text.empty()) return nullptr;
  std::string Linear;
  const TTypesetLine Line = Typeset(Text, &Linear);
  TBitmap Drawing(1, 1);
  Drawing.Canvas().Font = Line.Font();
  const TPictureStyle Style = ChosenStyle(false);
  const TPicture Picture = RenderPicture(Drawing, Line, Style);
  const std::optional<std::string> Svg = FormulaSvg(Line, Style);
  if (Picture.Image.isNull() || !Svg) return nullptr;
  const QByteArray Png = PngBytes(Picture.Image, Style.Scale, Line.Text());
  // Made at the first drag and used again by later ones. If it cannot be made, the drag goes on
  // without a file and the next one tries again.
  if (!FDragFolder) {
    FDragFolder = std::make_unique<QTemporaryDir>();  // made with mode 0700
    if (!FDragFolder->isValid()) FDragFolder.reset();
  }
  auto Data = std::make_unique<QMimeData>();
  Data->setData("image/png", Png);
  Data->setData("image/svg+xml", QByteArray::fromStdString(*Svg));
  Data->setText(QString::fromStdString(Linear));  // a picture means a formula, so Linear is set
  if (Image) *Image = Picture.Image;
  if (FDragFolder) {
    // The count gives each drag a new file name, so a target still reading an earlier file does
    // not see it replaced.
    const QString Path = FDragFolder->filePath("formula-" + QString::number(++FDragCount) + ".png");
    // A file that could not be written whole is not offered.
    if (WriteFileAtomically(QFile::encodeName(Path).toStdString(), Png.toStdString()).Ok())
      Data->setUrls({QUrl::fromLocalFile(Path)});
  }
  return Data;
}

// Starts a drag once the left button is held and moved far enough. FDragStart holds the press,
// (-1, -1) meaning that none is waiting; true is returned only for the move that ran a drag.
bool TMainPictures::PaintBoxEvent(QObject* Box, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonPress) {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    FDragStart = Mouse->button() == Qt::LeftButton ? Mouse->position().toPoint() : QPoint(-1, -1);
  } else if (Event->type() == QEvent::MouseMove && FDragStart.x() >= 0) {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    // Releases are not watched, so FDragStart may be left from a press long over; the button's
    // state decides.
    if (!(Mouse->buttons() & Qt::LeftButton)) return false;
    // The distance is the sum of both directions: 6 right and 4 down make 10.
    if ((Mouse->position().toPoint() - FDragStart).manhattanLength() <
        QApplication::startDragDistance())
      return false;
    const QPoint Start = FDragStart;
    // Cleared before the data is made, so a line that gives no picture is not typeset again at
    // every further move.
    FDragStart = QPoint(-1, -1);
    QImage Picture;
    std::unique_ptr<QMimeData> Data = MimeData(&Picture);
    if (!Data) return false;
    auto* Drag = new QDrag(Box);
    Drag->setMimeData(Data.release());
    SetDragPicture(*Drag, Picture, Choices.Scale, Start);
    // exec returns only after the drop or its cancelling, handling events meanwhile. The flag
    // tells eventFilter, and TMainForm through Dragging, that the drag is our own.
    FDragging = true;
    Drag->exec(Qt::CopyAction);
    FDragging = false;
    return true;
  }
  return false;
}

// Keeps the order of Paths and silently skips files that cannot be read or hold no formula, so the
// result may be empty.
std::vector<std::string> TMainPictures::FormulasIn(const std::vector<std::string>& Paths) {
  std::vector<std::string> Formulas;
  for (const std::string& Path : Paths) {
    TPictureFileFormula Read = ReadPictureFormula(Path);
    if (Read.Read.Ok() && Read.Source == TPictureSource::Found)
      Formulas.push_back(std::move(Read.Formula));
  }
  return Formulas;
}

// Destroying the QTemporaryDir deletes the folder with all files in it; without a drag there is
// none and nothing happens.
void TMainPictures::RemoveDragFolder() {
  // A drop target that has not read its file yet will not get it: the program ends.
  FDragFolder.reset();
}
