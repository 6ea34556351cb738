#pragma once

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "BaseForm.h"
#include "Bitmap.h"
#include "Canvas.h"
#include "Controls.h"
#include "FontDialog.h"
#include "Layout.h"
#include "Memo.h"
#include "Picture.h"
#include "TextKeeper.h"

class QLabel;
class QMimeData;
class QPainter;
class QTimer;

// The name of the file that keeps the formula box's text: the program's base name
// with the extension ".dat", in the current folder. Fixed at start.
extern std::string DataFileName;

// A control without content of its own that its owner paints: every paint covers
// its whole area (opaque), with no background erased first.
class TPaintBox : public QWidget {
  Q_OBJECT

 public:
  explicit TPaintBox(QWidget* Parent = nullptr);

  std::function<void(QPainter& Painter)> OnPaint;
  // The client rectangle, (0, 0, width, height).
  TRect ClientRect() const;
  // Paints the box at once and shows it, leaving the paints that other widgets
  // of the window wait for to their time (repaint() would do them all now).
  // Falls back on repaint() where the box cannot be painted on its own.
  void PaintNow();

 protected:
  void paintEvent(QPaintEvent* Event) override;
};

// The message for a picture of the window that could not be made at Scale for a
// copy, or for a save when Saving: too large, or no memory for it.
std::string PictureErrorText(const TPicture& Picture, double Scale, bool Saving = false);

// The line (0-based) that holds the start of Memo's selection, its lower end in
// either direction, or the caret when nothing is selected.
std::int32_t CaretLineIndex(const QPlainTextEdit& Memo);

// The main window: formulas typed one per line into Mem1; each key released or click
// in it, and each change of its text that no key made, typesets the caret's line into
// Surface, shown in PB1, with its linear text in Mem2.
class TMainForm : public TBaseForm {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* Parent = nullptr);
  ~TMainForm() override;

  // The components, in the order of the window's form.
  QFrame* Pnl1;              // the button bar at the top: BitBtn2 and BitBtn3
  TPageControl* Page;        // the two pages "MAIN" (Tab1) and "CONF" (Tab2)
  QWidget* Tab1;             // "MAIN": Mem1 over Page12
  QWidget* Tab2;             // "CONF": the eight layout parameters and BitBtn1
  TMemo* Mem1;               // the formulas, one per line; the caret's line is typeset
  QSplitter* SP1;            // sets the height of Mem1 against Page12
  TPageControl* Page12;      // the two views of the caret's line, "BMP" and "STR"
  QWidget* Tab11;            // "BMP": holds PB1
  QWidget* Tab12;            // "STR": holds Mem2
  TPaintBox* PB1;            // shows the top-left part of Surface, the formula's picture
  TMemo* Mem2;               // the formula's linear text, replaced by every render
  TFontDialog* FontDialog1;  // chooses Surface's font (BitBtn2)
  // Spin01 .. Spin08: the k-th sets layout parameter k, applied by BitBtn1;
  // Lbl01 .. Lbl08: the k-th names the parameter of the k-th spin edit.
  TSpinEdit *Spin01, *Spin02, *Spin03, *Spin04, *Spin05, *Spin06, *Spin07, *Spin08;
  QLabel *Lbl01, *Lbl02, *Lbl03, *Lbl04, *Lbl05, *Lbl06, *Lbl07, *Lbl08;
  QPushButton* BitBtn1;  // "設定": applies the spin values and renders again
  QPushButton* BitBtn2;  // "フォント": opens FontDialog1
  QPushButton* BitBtn3;  // "コピー": puts the FormulaRect part of Surface on the clipboard

  // The drawing surface of every render: as large as the screen, with the window's
  // font until the font dialog changes it.
  std::unique_ptr<TBitmap> Surface;
  // The area of Surface that holds the last rendered formula, top-left at (0, 0);
  // the paint box's client rectangle after a render that built no formula.
  TRect FormulaRect;

  // Spin01 .. Spin08, the k-th feeding layout parameter k.
  std::array<TSpinEdit*, 8> Spins() const;

  // Runs FormDestroy now, once: for an end of the process with no close (TExitSaver).
  using TBaseForm::Destroy;

  void RenderCurrentLine();
  void ApplyLayoutSettings();
  std::string CurrentLine() const;

  void Mem1KeyUp();
  // A left click, after Mem1 has moved the caret.
  void Mem1Click();
  // Mem1's text changed by anything but a key (input method, paste, undo, drop):
  // rendered as a key release would.
  void Mem1Change();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  // The window menu's "LaTeX としてコピー" and "MathML としてコピー": the caret's line
  // as LaTeX (text), as MathML (application/mathml+xml and text); nothing
  // changes when the line holds no formula.
  void CopyLatexItemClick();
  void CopyMathMLItemClick();

  // The choices of the window menu's picture entries, kept in the settings section
  // "Pictures" once one differs from its default.
  struct TPictureChoices {
    double Scale = 1;          // of copies, drags and saves: 1, 2, 3 or 4
    bool Transparent = false;  // the background of saves, drags and SVG copies
    bool HighDensity = false;  // PB1 shows the formula at the screen's pixel ratio
    std::string SaveFolder;    // where the last picture was saved
    friend bool operator==(const TPictureChoices&, const TPictureChoices&) = default;
  };
  TPictureChoices PictureChoices;

  // "SVG としてコピー": the clipboard offers the caret line's formula as image/svg+xml.
  void CopySvgClick();
  // "画像を保存…": a file dialog, then SavePicture.
  void SavePictureClick();
  // Writes the caret line's picture (the formula kept inside) to FileName in Format,
  // through a temporary file renamed over it; throws when it cannot be written.
  // False when the line holds no formula.
  bool SavePicture(const std::string& FileName, TPictureFormat Format);
  // What a drag out of PB1 carries: image/png, image/svg+xml and the text/uri-list of
  // the PNG written to a private folder (mode 0700, removed with the window); null
  // when the caret line holds no formula.
  std::unique_ptr<QMimeData> PictureMimeData();
  // The picture PB1 shows with "高精細表示" at a device pixel ratio above 1; null
  // otherwise, when PB1 paints by a block copy of Surface.
  const QImage& SharpView() const { return FSharpView; }

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormDestroy() override;
  void FilesReceived() override;
  // A close that would leave the text safe nowhere is refused (SaveText).
  void closeEvent(QCloseEvent* Event) override;

 private:
  void CreateComponents();
  void CreateMainPage();
  void CreateConfPage();
  void ConnectHandlers();
  void CreateShortcuts();
  void AddCopyAsTextItems();
  bool Mem1Event(QObject* Watched, QEvent* Event);
  void PB1Paint(QPainter& Painter);
  // Mem1's whole text, lines separated by '\n'.
  std::string Mem1Text() const;
  // Offers the text that a copy which did not close left in the journal.
  void OfferJournal();
  // Saves Mem1's text as a close does and says in a box what went wrong (and, when
  // the text is safe nowhere and CanStayOpen, that the window stays open); the
  // settings then stay as they are on the disk. Returns where the text is.
  TTextSafety SaveText(bool CanStayOpen);

  // The picture entries, in front of the separator before "バージョン情報".
  void AddPictureMenuItems();
  void ReadPictureChoices();
  void WritePictureChoices();
  TPictureStyle ChosenStyle(bool Opaque) const;
  bool PB1Event(QObject* Watched, QEvent* Event);
  void UpdateSharpView();
  // Adds the formula of each dropped picture of ours as a line after the caret's.
  void TakeDroppedPictures();

  QObject* FMem1Hook = nullptr;    // hands Mem1's key releases to Mem1KeyUp
  QObject* FPB1Hook = nullptr;     // starts a drag out of PB1
  TPictureChoices FStoredChoices;  // as the settings file held them
  std::unique_ptr<QTemporaryDir> FDragFolder;
  int FDragCount = 0;
  bool FDragging = false;  // a drag out of PB1 is under way
  QPoint FDragStart{-1, -1};
  QImage FSharpView;
  TTextKeeper FTextKeeper;
  // Restarted by every change of Mem1's text; when it runs out, the journal is written.
  QTimer* FJournalTimer = nullptr;
  // The text that the window's close left safe; the destruction saves it no more.
  std::optional<std::string> FTextSafeAtClose;
  // The layout parameters of the window's renders and pictures, the spin values
  // ApplyLayoutSettings took.
  TLayoutParams FLayoutParams;
  // The area of Surface that renders have drawn on since it was last cleared.
  TRect FDrawnRect;
  // Surface's size as made; a copy grows it for a formula larger than that.
  QSize FScreenSize;
  // What the last render into Surface (and the sharp view) was made from; unset
  // once anything else has drawn on Surface.
  struct TRenderInput {
    QString Text;
    TFont Font;
    TLayoutParams Params;
    TRect Box;
    bool HighDensity = false;
    qreal PixelRatio = 1;
    friend bool operator==(const TRenderInput&, const TRenderInput&) = default;
  };
  std::optional<TRenderInput> FRendered;
  QString FLinearText;  // of that render
  // What the window last set into Mem2, and whether Mem2's text has changed since
  // (by the user, say): reading Mem2's whole text to compare costs as much as a copy.
  QString FMem2Text;
  bool FMem2Edited = true;
};
