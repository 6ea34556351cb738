#pragma once

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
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
#include "FormulaView.h"
#include "MainPictures.h"
#include "Memo.h"
#include "TextKeeper.h"

class QLabel;
class QTimer;

// The name of the file that keeps the formula box's text: the program's base name
// with the extension ".dat", in the current folder. Fixed at start.
extern std::string DataFileName;

// The line (0-based) that holds the start of Memo's selection, its lower end in
// either direction, or the caret when nothing is selected.
std::int32_t CaretLineIndex(const QPlainTextEdit& Memo);

// The main window: formulas typed one per line into Mem1; each key released or click
// in it, and each change of its text that no key made, typesets the caret's line into
// Surface, shown in PB1 (View), with its linear text in Mem2. The handlers show their
// errors in boxes: none may pass through Qt's event code.
class TMainForm : public TBaseForm {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* Parent = nullptr);
  ~TMainForm() override;

  // The components, in the order of the window's form.
  QFrame* Pnl1;              // the button bar at the top: BitBtn2, BitBtn3 and BitBtn4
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
  // "メニュー": opens the window's menu under itself, as the menu key and the right
  // mouse button open it: the title bar's window menu has no entries of ours.
  QPushButton* BitBtn4;

  // The formula PB1 shows, with the window's two fields of its own, which are the
  // view's: Surface, the drawing surface of every render, and FormulaRect, the area
  // of Surface that holds the last rendered formula.
  TFormulaView View;
  std::unique_ptr<TBitmap>& Surface = View.Surface;
  TRect& FormulaRect = View.FormulaRect;
  // The copy button's picture and the window menu's picture entries.
  std::unique_ptr<TMainPictures> Pictures;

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
  void BitBtn4Click();
  // The window menu's "LaTeX としてコピー" and "MathML としてコピー": the caret's line
  // as LaTeX (text), as MathML (application/mathml+xml and text); nothing
  // changes when the line holds no formula.
  void CopyLatexItemClick();
  void CopyMathMLItemClick();

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormDestroy() override;
  // The picture entries' choices and the kept font, in the section "Pictures".
  void RestoreOwnSettings() override;
  void SaveOwnSettings() override;
  // Says so in a box.
  void ProgramFolderNotOpened(const std::string& Folder) override;
  void FilesReceived() override;
  // A close that would leave the text safe nowhere is refused (SaveText).
  void closeEvent(QCloseEvent* Event) override;

 private:
  void CreateComponents();
  void CreateMainPage();
  void CreateConfPage();
  // View shown in PB1, and Pictures.
  void CreateParts();
  void ConnectHandlers();
  void CreateShortcuts();
  void AddCopyAsTextItems();
  bool Mem1Event(QObject* Watched, QEvent* Event);
  bool PB1Event(QObject* Watched, QEvent* Event);
  // Mem1's whole text, lines separated by '\n'.
  std::string Mem1Text() const;
  // Offers the text that a copy which did not close left in the journal.
  void OfferJournal();
  // Saves Mem1's text as a close does and says in a box what went wrong (and, when
  // the text is safe nowhere and CanStayOpen, that the window stays open); the
  // settings then stay as they are on the disk. Returns where the text is.
  TTextSafety SaveText(bool CanStayOpen);

  // Adds the formula of each dropped picture of ours as a line after the caret's.
  void TakeDroppedPictures();

  QObject* FMem1Hook = nullptr;  // hands Mem1's key releases to Mem1KeyUp
  QObject* FPB1Hook = nullptr;   // hands PB1's resizes to View, its mouse to Pictures
  TTextKeeper FTextKeeper;
  // Restarted by every change of Mem1's text; when it runs out, the journal is written.
  QTimer* FJournalTimer = nullptr;
  // The journal's question is open; a close was asked for meanwhile.
  bool FAskingAboutJournal = false;
  bool FCloseAfterQuestion = false;
  // The text that the window's close left safe; the destruction saves it no more.
  std::optional<std::string> FTextSafeAtClose;
  // What the window last set into Mem2, and whether Mem2's text has changed since
  // (by the user, say): reading Mem2's whole text to compare costs as much as a copy.
  QString FMem2Text;
  bool FMem2Edited = true;
};
