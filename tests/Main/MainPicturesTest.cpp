// The main window's pictures for other programs: the menu entries and their
// choices, saves, the clipboard, drags out and drops in.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ErrorBox.h"
#include "FileSystem.h"
#include "Graph.h"
#include "Layout.h"
#include "MainForm.h"
#include "MainWindowFixture.h"
#include "Messages.h"
#include "Picture.h"
#include "PngText.h"
#include "QtFont.h"
#include "Render.h"
#include "SettingsText.h"
#include "TestFolder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so a PNG can be compared with drag data. A file that
// cannot be opened reads as an empty string, not as an error.
std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

class TMainPicturesTest : public TMainWindowFixture {
 public:
  // "画像を保存…" answered with FileName, a file that exists: replacing it is confirmed.
  void SaveThroughTheDialog(const std::string& FileName) {
    QTimer::singleShot(0, [&] {
      auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(Dialog, nullptr);
      QTimer::singleShot(0, [] {
        if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
          Box->button(QMessageBox::Yes)->click();
      });
      Dialog->selectFile(QString::fromStdString(FileName));
      QMetaObject::invokeMethod(Dialog, "accept", Qt::DirectConnection);
      if (Dialog->isVisible()) Dialog->reject();
    });
    Form->Pictures->SavePictureClick();
  }

  // Mem1 holds Text, the caret on Line, rendered.
  void Type(const std::string& Text, int Line = 0) {
    Form->Mem1->setPlainText(QString::fromStdString(Text));
    // setPlainText leaves the caret on the first line, so it is moved afterwards. Lines count from
    // 0: Type("x\ny\nz", 1) puts it on "y".
    Form->Mem1->setTextCursor(QTextCursor(Form->Mem1->document()->findBlockByNumber(Line)));
    Form->RenderCurrentLine();
  }

  // Looks up by object name, not by the text shown, and searches submenus too. An unknown name
  // gives null, so Name has to match what the window sets.
  QAction* Entry(const char* Name) { return Form->SystemMenu()->findChild<QAction*>(Name); }

  // Drops Paths on Target as the window system delivers a drop.
  void Drop(const std::vector<std::string>& Paths, QWidget* Target) {
    QMimeData Data;
    QList<QUrl> Urls;
    for (const std::string& Path : Paths) Urls << QUrl::fromLocalFile(QString::fromStdString(Path));
    Data.setUrls(Urls);
    const QPointF At(5, 5);
    QDragEnterEvent Enter(At.toPoint(), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns only after the target has handled the event, so Data can live on this
    // stack. The enter goes first, as in a real drag, where a target accepts the data before it is
    // dropped.
    QCoreApplication::sendEvent(Target, &Enter);
    QDropEvent Event(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &Event);
  }
};

TEST_F(TMainPicturesTest, EntriesStandBeforeTheAboutEntry) {
  Start();
  QStringList Texts;
  for (QAction* Action : Form->SystemMenu()->actions())
    Texts << (Action->isSeparator() ? QString("-") : Action->text());
  const QStringList Tail{"-",
                         "SVG としてコピー",
                         "LaTeX としてコピー",
                         "MathML としてコピー",
                         "画像を保存…",
                         "倍率",
                         "透明な背景",
                         "高精細表示",
                         "フォントを記憶する",
                         "-",
                         "バージョン情報",
                         "インストールフォルダ"};
  ASSERT_GE(Texts.size(), Tail.size());
  EXPECT_EQ(Texts.mid(Texts.size() - Tail.size()), Tail);
  QStringList Scales;
  for (QAction* Action : Form->SystemMenu()->findChild<QMenu*>("ScaleMenu")->actions())
    Scales << Action->text();
  EXPECT_EQ(Scales, (QStringList{"1×", "2×", "3×", "4×"}));
  EXPECT_EQ(Form->Pictures->Choices, TPictureChoices{});
}

TEST_F(TMainPicturesTest, SvgCopyAndTheScaleOfTheCopyButton) {
  Start();
  Type("a/b");
  Entry("CopySvg")->trigger();
  const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(Data && Data->hasFormat("image/svg+xml"));
  std::string Formula;
  EXPECT_EQ(PictureFormula(Data->data("image/svg+xml").toStdString(), Formula),
            TPictureSource::Found);
  EXPECT_EQ(Formula, "a/b");
  // 1x is the block of Surface; 2x the formula drawn twice as large.
  const QSize One(RectWidth(Form->FormulaRect), RectHeight(Form->FormulaRect));
  Form->BitBtn3Click();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), One);
  Form->SystemMenu()->findChild<QAction*>("Scale2")->trigger();
  EXPECT_EQ(Form->Pictures->Choices.Scale, 2);
  Form->BitBtn3Click();
  const QImage Two = QGuiApplication::clipboard()->image();
  EXPECT_EQ(Two.size(), One * 2);
  EXPECT_FALSE(Two.hasAlphaChannel());
}

TEST_F(TMainPicturesTest, APictureTooLargeAtTheScaleIsToldAndNotCopied) {
  Start();
  std::string Wide = "a";
  for (int I = 0; I < 400; ++I) Wide += "+a";
  Type(Wide);
  const std::int64_t Width = RectWidth(Form->FormulaRect), Height = RectHeight(Form->FormulaRect);
  QGuiApplication::clipboard()->clear();
  Form->SystemMenu()->findChild<QAction*>("Scale4")->trigger();
  Form->BitBtn3Click();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], PictureTooLargeText(4 * Width, 4 * Height, 4));
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
  // A save is told as a save, not as a copy.
  try {
    Form->Pictures->SavePicture(Folder / "wide.png", TPictureFormat::Png);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& Error) {
    EXPECT_EQ(Error.what(), PictureTooLargeToSaveText(4 * Width, 4 * Height, 4));
  }
  EXPECT_FALSE(fs::exists(Folder / "wide.png"));

  // The box itself: a warning, which the user can put right.
  const TErrorBox Recorder = SetErrorBox({});
  QString Shown;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QTimer Closer;
  QObject::connect(&Closer, &QTimer::timeout, [&] {
    if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Shown = Box->text();
      Icon = Box->icon();
      Box->accept();
    }
  });
  Closer.start(10);
  Form->BitBtn3Click();
  Closer.stop();
  SetErrorBox(Recorder);
  EXPECT_EQ(Icon, QMessageBox::Warning);
  EXPECT_EQ(Shown.toStdString(), PictureTooLargeText(4 * Width, 4 * Height, 4));
}

// The size asked for at the chosen scale, with its digits grouped, the limits, and
// what to do about it.
TEST_F(TMainPicturesTest, TheTooLargeMessageSaysTheSizeTheLimitAndWhatToDo) {
  const std::string Text = PictureTooLargeText(1234567, 890, 4);
  for (const char* Part :
       {"コピーしません", "倍率 4× では 1,234,567 × 890 ピクセル", "全体で 1,098,764,630 ピクセル",
        "一辺 32,767 ピクセル", "全体で 67,108,864 ピクセルまで",
        "倍率を下げるか、小さいフォントを選んで"})
    EXPECT_NE(Text.find(Part), std::string::npos) << Part << "\n" << Text;
  EXPECT_NE(PictureTooLargeToSaveText(40000, 12, 1).find("保存しません"), std::string::npos);
  EXPECT_NE(PictureTooLargeText(40000, 12, 1).find("倍率 1× では 40,000 × 12 ピクセル"),
            std::string::npos);
  // A size whose count would not fit a number is given by its sides alone.
  const std::string Huge = PictureTooLargeText(INT64_MAX / 2, 4, 8);
  EXPECT_NE(Huge.find("4,611,686,018,427,387,903 × 4 ピクセルになります"), std::string::npos)
      << Huge;
}

// A name typed without a suffix is saved with the chosen format's: the dialog asks
// before it replaces a file of that name, and "no" keeps the file.
TEST_F(TMainPicturesTest, ASaveAsksBeforeItReplacesAFileOfTheNameWithItsSuffix) {
  Start();
  Type("x^2");
  const std::string Existing = Folder / "f1.png";
  std::ofstream(Existing) << "kept";
  Form->Pictures->Choices.SaveFolder = Folder.Path();
  bool Asked = false;
  QTimer::singleShot(0, [&] {
    auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialog, nullptr);
    // The question comes up inside accept(), in a loop of its own.
    QTimer::singleShot(0, [&] {
      if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Asked = true;
        Box->button(QMessageBox::No)->click();
      }
    });
    Dialog->selectFile("f1");
    QMetaObject::invokeMethod(Dialog, "accept", Qt::DirectConnection);
    if (Dialog->isVisible()) Dialog->reject();
  });
  Form->Pictures->SavePictureClick();
  EXPECT_TRUE(Asked);
  EXPECT_TRUE(ReadAll(Existing) == "kept");
}

TEST_F(TMainPicturesTest, SavesKeepTheFormulaAndTheChoices) {
  Start();
  Type("x^2");
  Entry("Transparent")->trigger();
  Form->SystemMenu()->findChild<QAction*>("Scale3")->trigger();
  const std::string Png = Folder / "f.png", Svg = Folder / "f.svg", Pdf = Folder / "f.pdf";
  ASSERT_TRUE(Form->Pictures->SavePicture(Png, TPictureFormat::Png));
  ASSERT_TRUE(Form->Pictures->SavePicture(Svg, TPictureFormat::Svg));
  ASSERT_TRUE(Form->Pictures->SavePicture(Pdf, TPictureFormat::Pdf));
  EXPECT_EQ(ReadAll(Pdf).compare(0, 5, "%PDF-"), 0);
  for (const std::string& File : {Png, Svg, Pdf}) {
    std::string Formula;
    EXPECT_EQ(PictureFormula(ReadAll(File), Formula), TPictureSource::Found) << File;
    EXPECT_EQ(Formula, "x^2");
  }
  const QImage Image(QString::fromStdString(Png));
  EXPECT_TRUE(Image.hasAlphaChannel());
  EXPECT_EQ(Image.width(), 3 * RectWidth(Form->FormulaRect));
  EXPECT_EQ(Form->Pictures->Choices.SaveFolder, Folder.Path());
  EXPECT_EQ(ReadAll(Svg).find("<rect"), std::string::npos);  // no background
  // A line without a formula saves nothing.
  Type("(");
  EXPECT_FALSE(Form->Pictures->SavePicture(Folder / "none.png", TPictureFormat::Png));
  EXPECT_FALSE(fs::exists(Folder / "none.png"));
  EXPECT_FALSE(Form->Pictures->SavePicture(Folder / "none.pdf", TPictureFormat::Pdf));
  EXPECT_FALSE(fs::exists(Folder / "none.pdf"));
  // An unwritable place: an error, and no file.
  fs::create_directories(Folder / "taken.png");
  Type("x");
  EXPECT_THROW(Form->Pictures->SavePicture(Folder / "taken.png", TPictureFormat::Png),
               std::runtime_error);
  EXPECT_TRUE(fs::is_empty(Folder / "taken.png"));
}

// "画像を保存…" offers PDF beside PNG and SVG: a name without a suffix gets ".pdf".
TEST_F(TMainPicturesTest, TheSaveDialogOffersPdf) {
  Start();
  Type("x^2");
  Form->Pictures->Choices.SaveFolder = Folder.Path();
  QStringList Filters;
  QTimer::singleShot(0, [&] {
    auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialog, nullptr);
    Filters = Dialog->nameFilters();
    Dialog->selectNameFilter("PDF (*.pdf)");
    emit Dialog->filterSelected("PDF (*.pdf)");
    Dialog->selectFile("chosen");
    QMetaObject::invokeMethod(Dialog, "accept", Qt::DirectConnection);
    if (Dialog->isVisible()) Dialog->reject();
  });
  Form->Pictures->SavePictureClick();
  EXPECT_EQ(Filters, QStringList({"PNG (*.png)", "SVG (*.svg)", "PDF (*.pdf)"}));
  std::string Formula;
  EXPECT_EQ(PictureFormula(ReadAll(Folder / "chosen.pdf"), Formula), TPictureSource::Found);
  EXPECT_EQ(Formula, "x^2");
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TMainPicturesTest, ChoicesAreWrittenOnlyOnceOneDiffers) {
  Start();
  Form.reset();
  const std::string Untouched = ReadAll(Folder / "quorvel.ini");
  EXPECT_EQ(Untouched.find("[Pictures]"), std::string::npos);
  Start();
  Form->SystemMenu()->findChild<QAction*>("Scale4")->trigger();
  Entry("HighDensity")->trigger();
  Form.reset();
  EXPECT_NE(ReadAll(Folder / "quorvel.ini").find("[Pictures]"), std::string::npos);
  Start();
  EXPECT_EQ(Form->Pictures->Choices.Scale, 4);
  EXPECT_TRUE(Form->Pictures->Choices.HighDensity);
  EXPECT_FALSE(Form->Pictures->Choices.Transparent);
  // Back to the defaults: written as such.
  Form->SystemMenu()->findChild<QAction*>("Scale1")->trigger();
  Form->SystemMenu()->popup(QPoint(0, 0));  // the check marks follow the choices
  EXPECT_TRUE(Entry("HighDensity")->isChecked());
  Form->SystemMenu()->hide();
  Entry("HighDensity")->trigger();
  Form.reset();
  Start();
  EXPECT_EQ(Form->Pictures->Choices, TPictureChoices{});
}

// A session in which the user changed no choice leaves every line of the section
// Pictures and of the sections not the window's byte for byte, values it cannot
// read among them; those read as the defaults meanwhile.
TEST_F(TMainPicturesTest, AnUntouchedSessionLeavesEveryValueOfItsOwnSectionsAsItWas) {
  const std::string LongFolder = "/" + std::string(2999, 'f');
  const std::string Before =
      "; kept\r\n[Pictures]\r\nScale=2.5\r\nTransparent=abc\r\n"
      "HighDensity=99999999999\r\nSaveFolder=" +
      LongFolder +
      "\r\nKeepFont=1\r\nFontName=IPAGothic\r\nFontHeight=abc\r\n"
      "FontStyle=Bold\r\nFontColor=#102030\r\n[Other]\r\nA = 1 \r\n";
  WriteBytes(SettingsFile(), Before);
  Start();
  EXPECT_EQ(Form->Pictures->Choices.Scale, 1);
  EXPECT_FALSE(Form->Pictures->Choices.Transparent);
  EXPECT_FALSE(Form->Pictures->Choices.HighDensity);
  EXPECT_TRUE(Form->Pictures->Choices.KeepFont);
  EXPECT_EQ(Form->Surface->Canvas().Font, TFont{});  // no whole font is kept
  // A copy with the choices as they are changes none.
  Type("a+b");
  Form->BitBtn3Click();
  Form.reset();
  const std::string After = ReadAll(SettingsFile());
  ASSERT_TRUE(After.starts_with(Before)) << After;
  EXPECT_EQ(KeysOf(After.substr(Before.size()), "MainForm").size(), 14u);
  EXPECT_TRUE(Errors.empty());
}

// Show reads the settings file once, and close reads it once (what others wrote
// meanwhile stays) and writes it once, however many sections and choices there
// are to read and write.
TEST_F(TMainPicturesTest, OneReadAtShowAndOneWriteAtClose) {
  std::string Many;
  for (int I = 0; I < 200; ++I)
    Many += "[S" + std::to_string(I) + "]\nK=" + std::to_string(I) + "\n";
  WriteBytes(SettingsFile(), Many + "[Pictures]\nScale=2\n");
  int Reads = 0, Writes = 0;
  const TIniFile::TAccessHook Previous =
      TIniFile::SetAccessHook([&](const std::string& Name, TIniFile::TAccess Access) {
        if (Name == SettingsFile()) ++(Access == TIniFile::TAccess::Read ? Reads : Writes);
      });
  Start();
  EXPECT_EQ(Form->Pictures->Choices.Scale, 2);
  EXPECT_EQ(Reads, 1);
  EXPECT_EQ(Writes, 0);
  Entry("Scale3")->trigger();
  Entry("Transparent")->trigger();
  Entry("KeepFont")->trigger();
  Form->FontDialog1->Runner = [](TFont& Font) {
    Font.Height = 20;
    return true;
  };
  Form->BitBtn2Click();
  Form->hide();
  Form->show();  // a second show reads again, once
  EXPECT_EQ(Reads, 2);
  EXPECT_EQ(Form->Pictures->Choices.Scale, 2);  // set back to the stored choice
  Entry("Scale4")->trigger();
  Form.reset();
  EXPECT_EQ(Reads, 3);
  EXPECT_EQ(Writes, 1);
  TIniFile::SetAccessHook(Previous);
  const std::string After = ReadAll(SettingsFile());
  EXPECT_TRUE(After.starts_with(Many + "[Pictures]\nScale=4\n")) << After;
}

// "フォントを記憶する" on: the font the dialog sets comes back after a restart, each
// key written only when it changed; turned off, the font is forgotten.
TEST_F(TMainPicturesTest, AKeptFontComesBackAfterARestart) {
  TFont Chosen;
  Chosen.Name = "IPAGothic";
  Chosen.Height = 24;
  Chosen.Bold = Chosen.Italic = true;
  Chosen.Color = 0x1a2b3c;
  Start();
  EXPECT_FALSE(Form->Pictures->Choices.KeepFont);
  Entry("KeepFont")->trigger();
  Form->FontDialog1->Runner = [&](TFont& Font) {
    Font = Chosen;
    return true;
  };
  Form->BitBtn2Click();
  Form.reset();
  const std::string Kept = ReadAll(SettingsFile());
  for (const char* Line : {"KeepFont=1\n", "FontName=IPAGothic\n", "FontHeight=24\n",
                           "FontStyle=Bold Italic\n", "FontColor=#1a2b3c\n"})
    EXPECT_NE(Kept.find(Line), std::string::npos) << Line << Kept;

  Start();
  EXPECT_TRUE(Form->Pictures->Choices.KeepFont);
  EXPECT_EQ(Form->Surface->Canvas().Font, Chosen);
  Form->Mem1->setPlainText("x^2");
  Form->RenderCurrentLine();
  EXPECT_EQ(Form->FormulaRect, *TypesetFormula("x^2", Form->Surface->Canvas(), Form->View.Params));
  // Another face only: the other keys keep their lines, in their own spelling.
  std::string Respelled = Kept;
  Respelled.replace(Respelled.find("FontHeight=24"), 13, "FontHeight=024");
  Respelled.replace(Respelled.find("FontStyle=Bold Italic"), 21, "FontStyle=italic bold");
  Form.reset();
  WriteBytes(SettingsFile(), Respelled);
  Start();
  Form->FontDialog1->Runner = [](TFont& Font) {
    Font.Name = "IPAPGothic";
    return true;
  };
  Form->BitBtn2Click();
  Form.reset();
  std::string Expected = Respelled;
  Expected.replace(Expected.find("FontName=IPAGothic"), 18, "FontName=IPAPGothic");
  const std::string After = ReadAll(SettingsFile());
  EXPECT_EQ(After.substr(After.find("[Pictures]")), Expected.substr(Expected.find("[Pictures]")));

  // Off: forgotten, and the next start begins with the window's font.
  Start();
  Form->SystemMenu()->popup(QPoint(0, 0));  // the check marks follow the choices
  EXPECT_TRUE(Entry("KeepFont")->isChecked());
  Form->SystemMenu()->hide();
  Entry("KeepFont")->trigger();
  EXPECT_FALSE(Form->Pictures->Choices.KeepFont);
  Form.reset();
  const std::string Forgotten = ReadAll(SettingsFile());
  EXPECT_NE(Forgotten.find("KeepFont=0\n"), std::string::npos);
  for (const char* Key : {"FontName", "FontHeight", "FontStyle", "FontColor"})
    EXPECT_EQ(Forgotten.find(Key), std::string::npos) << Key << Forgotten;
  Start();
  EXPECT_EQ(Form->Surface->Canvas().Font, TFont{});
}

// Off (the default), a font chosen with the dialog lasts for the session only, as
// ever: the settings file is what a session without the dialog leaves.
TEST_F(TMainPicturesTest, WithoutKeepingTheFontEveryStartBeginsWithTheWindowsFont) {
  Start();
  Form.reset();
  const std::string Plain = ReadAll(SettingsFile());
  Start();
  Form->FontDialog1->Runner = [](TFont& Font) {
    Font.Height = 30;
    Font.Underline = true;
    return true;
  };
  Form->BitBtn2Click();
  EXPECT_EQ(Form->Surface->Canvas().Font.Height, 30);
  // Turned on and off again: no choice changed.
  Entry("KeepFont")->trigger();
  Entry("KeepFont")->trigger();
  Form.reset();
  EXPECT_EQ(ReadAll(SettingsFile()), Plain);
  EXPECT_EQ(Plain.find("[Pictures]"), std::string::npos);
  Start();
  EXPECT_EQ(Form->Surface->Canvas().Font, TFont{});
}

TEST_F(TMainPicturesTest, DragOutCarriesPngSvgAndAFile) {
  Start();
  Type("((a))+b");
  std::unique_ptr<QMimeData> Data = Form->Pictures->MimeData();
  ASSERT_TRUE(Data);
  EXPECT_TRUE(Data->hasFormat("image/png"));
  EXPECT_TRUE(Data->hasFormat("image/svg+xml"));
  // A text field takes the formula's linear text.
  EXPECT_TRUE(Data->hasText());
  EXPECT_EQ(Data->text(), "a+b");
  ASSERT_EQ(Data->urls().size(), 1);
  const std::string File = Data->urls()[0].toLocalFile().toStdString();
  EXPECT_EQ(ReadAll(File), Data->data("image/png").toStdString());
  std::string Formula;
  EXPECT_EQ(PictureFormula(ReadAll(File), Formula), TPictureSource::Found);
  EXPECT_EQ(Formula, "((a))+b");
  struct stat Info {};
  const std::string Private = fs::path(File).parent_path();
  ASSERT_EQ(::stat(Private.c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0700u);
  // The folder goes with the window.
  Form.reset();
  EXPECT_FALSE(fs::exists(Private));
  Start();
  Type("");
  EXPECT_FALSE(Form->Pictures->MimeData());
}

// A drop reads regular files alone, never blocking: a FIFO and a device add nothing
// and the window goes on; a hostile picture's formula comes in as one clean line.
TEST_F(TMainPicturesTest, DropsReadRegularFilesAloneAndCleanTheirFormula) {
  Start();
  const std::string Fifo = Folder / "fifo.png";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  std::ofstream(Folder / "hostile.pdf", std::ios::binary)
      << "%PDF-1.4\n<quorvel:formula>a&#x1b;[31mb&#10;c\xc2\x85"
         "d\xe2\x80\xa8"
         "e</quorvel:formula>\n";
  Type("x", 1);
  Drop({Fifo, "/dev/zero", Folder / "hostile.pdf"}, Form->PB1);
  const std::string R = "\xEF\xBF\xBD";
  EXPECT_EQ(Form->Mem1->toPlainText().toStdString(),
            "x\na" + R + "[31mb" + R + "c" + R + "d" + R + "e");
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TMainPicturesTest, DropOfOurPictureAddsItsLine) {
  Start();
  Type("-b/(2*a)");
  ASSERT_TRUE(Form->Pictures->SavePicture(Folder / "ours.png", TPictureFormat::Png));
  ASSERT_TRUE(Form->Pictures->SavePicture(Folder / "ours.svg", TPictureFormat::Svg));
  ASSERT_TRUE(Form->Pictures->SavePicture(Folder / "ours.pdf", TPictureFormat::Pdf));
  std::ofstream(Folder / "other.png") << "no picture";
  QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(Folder / "plain.png"));
  Type("x\ny\nz", 1);
  // Other files: taken in, nothing visible changes, no message.
  const QString Before = Form->Mem1->toPlainText();
  Drop({Folder / "other.png", Folder / "plain.png", Folder.Path()}, Form->PB1);
  EXPECT_EQ(Form->Mem1->toPlainText(), Before);
  EXPECT_EQ(Form->FileList.size(), 2u);
  EXPECT_EQ(Form->FolderList.size(), 1u);
  // Ours: its formula after the caret's line, rendered.
  Drop({Folder / "ours.png"}, Form->Mem1->viewport());
  EXPECT_EQ(Form->Mem1->toPlainText(), "x\ny\n-b/(2*a)\nz");
  EXPECT_EQ(CaretLineIndex(*Form->Mem1), 2);
  EXPECT_EQ(Form->Mem2->toPlainText(), "-b/(2*a)");
  Drop({Folder / "ours.svg", Folder / "other.png", Folder / "ours.pdf"}, Form->PB1);
  EXPECT_EQ(Form->Mem1->toPlainText(), "x\ny\n-b/(2*a)\n-b/(2*a)\n-b/(2*a)\nz");
  EXPECT_TRUE(Errors.empty());
  // Named on the command line, our picture adds nothing.
  TBaseForm::SetCommandLine({"quorvel", QString::fromStdString(Folder / "ours.png")});
  Form.reset();
  std::ofstream(Folder / DataFileName, std::ios::trunc) << "q";
  Start();
  TBaseForm::SetCommandLine({});
  EXPECT_EQ(Form->Mem1->toPlainText(), "q");
}

// A disk that fills up while a picture is written, at the write, the flush or the
// close: the save through the menu entry says so in a box, the picture it would have
// replaced stays whole and nothing is left beside it; a drag offers no file that could
// not be written whole, and still its pictures.
TEST_F(TMainPicturesTest, APictureNotWrittenWholeIsToldAndReplacesNothing) {
  Start();
  Type("(a+b)^2/(c+d)");
  const std::string Old = Folder / "old.png";
  ASSERT_TRUE(Form->Pictures->SavePicture(Old, TPictureFormat::Png));
  const std::string Before = ReadAll(Old);
  Type("x^2");
  for (const TWriteStep Step : {TWriteStep::Write, TWriteStep::Flush, TWriteStep::Close}) {
    SCOPED_TRACE(static_cast<int>(Step));
    Errors.clear();
    const TWriteFault Previous =
        SetWriteFault([Step](TWriteStep At) { return At == Step ? ENOSPC : 0; });
    SaveThroughTheDialog(Old);
    const std::unique_ptr<QMimeData> Data = Form->Pictures->MimeData();
    SetWriteFault(Previous);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], CannotWriteText(Old, std::strerror(ENOSPC)));
    EXPECT_EQ(ReadAll(Old), Before);
    ASSERT_TRUE(Data);
    EXPECT_TRUE(Data->hasFormat("image/png"));
    EXPECT_TRUE(Data->urls().isEmpty());
  }
  // A write that the file size limit stops halfway, as a nearly full disk does.
  {
    TFileSizeLimit NearlyFull(16);
    EXPECT_THROW(Form->Pictures->SavePicture(Old, TPictureFormat::Svg), std::runtime_error);
  }
  EXPECT_EQ(ReadAll(Old), Before);
  EXPECT_EQ(SortedEntries(Folder.Path()), std::vector<std::string>{"old.png"});
}

// The same on a real file system that is full, made for the test, which needs root;
// elsewhere the test is skipped.
TEST_F(TMainPicturesTest, OnAFullDiskASaveIsToldAndTheOldPictureStays) {
  TSmallFileSystem Small;
  if (!Small.Mounted()) GTEST_SKIP() << "making a small file system needs root";
  Start();
  Type("a");
  const std::string Old = Small / "old.png";
  ASSERT_TRUE(Form->Pictures->SavePicture(Old, TPictureFormat::Png));
  const std::string Before = ReadAll(Old);
  {
    std::ofstream Filler(Small / "filler", std::ios::binary);
    const std::string Block(4096, 'f');
    while (Filler.write(Block.data(), Block.size()) && Filler.flush()) {
    }
    Filler.clear();
    while (Filler.put('f') && Filler.flush()) {
    }
  }
  std::string Wide = "a";
  for (int I = 0; I < 100; ++I) Wide += "+b/c";
  Type(Wide);
  try {
    Form->Pictures->SavePicture(Old, TPictureFormat::Png);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& Error) {
    EXPECT_EQ(Error.what(), CannotWriteText(Old, std::strerror(ENOSPC)));
  }
  EXPECT_EQ(ReadAll(Old), Before);
  EXPECT_EQ(SortedEntries(Small.Path()), (std::vector<std::string>{"filler", "old.png"}));
}

// A dropped FIFO without a writer, a device that never ends, a link to it and a file
// larger than any picture of ours are passed over at once; the picture beside them
// adds its formula.
TEST_F(TMainPicturesTest, ADropReadsOnlyRegularFilesAndNeverBlocks) {
  Start();
  Type("x^2");
  ASSERT_TRUE(Form->Pictures->SavePicture(Folder / "ours.png", TPictureFormat::Png));
  ASSERT_EQ(::mkfifo((Folder / "fifo.png").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", Folder / "zero.png");
  {
    // A picture of ours in front, the rest a hole that reads as zeros.
    std::ofstream Large(Folder / "large.png", std::ios::binary);
    Large << ReadAll(Folder / "ours.png");
  }
  fs::resize_file(Folder / "large.png", MaxPictureFileBytes + 1);
  Type("a");
  Drop({Folder / "fifo.png", "/dev/zero", Folder / "zero.png", Folder / "large.png",
        Folder / "ours.png"},
       Form->Mem1->viewport());
  EXPECT_EQ(Form->Mem1->toPlainText(), "a\nx^2");
  EXPECT_TRUE(Errors.empty());
}

// A picture that another program wrote may keep anything as its formula: what a drop
// adds is one line with each control character, line or paragraph separator and byte
// that is no UTF-8 replaced by U+FFFD, in the text as in the window's view.
TEST_F(TMainPicturesTest, AFormulaReadBackIsOnePrintableLine) {
  Start();
  const std::string Png =
      PngBytes(QImage(4, 4, QImage::Format_RGB32), 1, std::nullopt).toStdString();
  static constexpr char Hostile[] =
      "a\x1B]0;t\x07+b\0\vc\xC2\x85"
      "d\nnext";
  WriteBytes(Folder / "hostile.png",
             AddPngText(Png, FormulaKeyword, std::string(Hostile, sizeof Hostile - 1)));
  WriteBytes(Folder / "hostile.svg",
             "<svg xmlns=\"http://www.w3.org/2000/svg\"><desc id=\"quorvel-formula\">"
             "e&#9;f\xE2\x80\xA8g\xE2\x80\xA9h\xFFi</desc></svg>");
  Type("x");
  Drop({Folder / "hostile.png", Folder / "hostile.svg"}, Form->Mem1->viewport());
  EXPECT_EQ(
      Form->Mem1->toPlainText(),
      QString::fromUtf8(
          "x\na\uFFFD]0;t\uFFFD+b\uFFFD\uFFFDc\uFFFDd\uFFFDnext\ne\uFFFDf\uFFFDg\uFFFDh\uFFFDi"));
  EXPECT_EQ(Form->Mem1->document()->blockCount(), 3);
}

// The drag folder goes also when the window ends without its destruction, as when
// the display goes away and the process ends from inside the event loop.
TEST_F(TMainPicturesTest, TheDragFolderGoesWithTheWindowsEnd) {
  Start();
  Type("a+b");
  const std::unique_ptr<QMimeData> Data = Form->Pictures->MimeData();
  ASSERT_TRUE(Data && Data->hasUrls());
  const fs::path Private = fs::path(Data->urls()[0].toLocalFile().toStdString()).parent_path();
  ASSERT_TRUE(fs::exists(Private));
  Form->Destroy();
  EXPECT_FALSE(fs::exists(Private));
}

}  // namespace
