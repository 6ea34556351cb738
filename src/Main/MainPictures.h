#pragma once

// The main window's pictures for other programs: the copy button's picture, the
// picture entries of the window menu and their choices in the settings file,
// drags out and the formulas of pictures dropped in. Every picture is made from
// the caret's line typeset once, in the view's font with its parameters.

#include <QObject>
#include <QPoint>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FormulaView.h"
#include "IniFile.h"
#include "Picture.h"

class QAction;
class QEvent;
class QImage;
class QMenu;
class QMimeData;
class QWidget;

// The message for a picture of the window that could not be made at Scale for a
// copy, or for a save when Saving: too large, or no memory for it.
std::string PictureErrorText(const TPicture& Picture, double Scale, bool Saving = false);
// Whether the picture could not be made at Scale because it would be too large.
bool PictureTooLarge(const TPicture& Picture, double Scale);

// A save refused as too large: the user may choose a smaller scale or font.
class TPictureTooLargeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The choices of the window menu's picture entries and of the kept font, kept in
// the settings section "Pictures". A key there is written only when its choice
// differs at close from what the show took, so that a value the window cannot
// read stays as it is, byte for byte, unless the user chooses anew.
struct TPictureChoices {
  double Scale = 1;          // of copies, drags and saves: 1, 2, 3 or 4
  bool Transparent = false;  // the background of saves, drags and SVG copies
  bool HighDensity = false;  // the paint box shows the formula at the screen's pixel ratio
  std::string SaveFolder;    // where the last picture was saved
  // "フォントを記憶する": the font the dialog sets comes back at the next show
  // (KeptFont.h); off, every start begins with the window's font.
  bool KeepFont = false;
  friend bool operator==(const TPictureChoices&, const TPictureChoices&) = default;
};

// The handlers show their errors in boxes: none may pass through Qt's event code.
class TMainPictures : public QObject {
 public:
  // Window: the parent of the dialogs and of the drag; View: the formula shown,
  // its font and parameters; CurrentLine: the caret's line; Rerender renders it
  // again into View as the window does.
  TMainPictures(QWidget& Window, TFormulaView& View, std::function<std::string()> CurrentLine,
                std::function<void()> Rerender);

  TPictureChoices Choices;

  // The picture entries, in front of Before (none: at the end), with a
  // separator of their own first.
  void AddMenuItems(QMenu& Menu, QAction* Before);
  // Takes the choices from Settings (none: the defaults), and the kept font, when
  // KeepFont is on and one is kept, into the view's Surface.
  void ReadChoices(TIniFile* Settings);
  // Writes the choices changed since ReadChoices; a session that changed none
  // leaves the settings file as it was. With KeepFont on, the font the dialog set
  // (or Surface's, when KeepFont was turned on) is kept; turned off, it is forgotten.
  void WriteChoices(TIniFile* Settings);
  // The font dialog set Surface's font.
  void FontChosen();

  // "コピー": the caret line's picture on the clipboard, on white at the chosen
  // scale; at 1x the FormulaRect part of the view's Surface. Nothing for an
  // empty line.
  void CopyPicture();
  // "SVG としてコピー": the clipboard offers the caret line's formula as image/svg+xml.
  void CopySvgClick();
  // "画像を保存…": a file dialog, then SavePicture.
  void SavePictureClick();
  // Writes the caret line's picture (the formula kept inside) to FileName in Format
  // with WriteFileAtomically (FileSystem.h): the old file stays whole unless every
  // byte was written and flushed. Throws the message when it cannot be written.
  // False when the line holds no formula.
  bool SavePicture(const std::string& FileName, TPictureFormat Format);
  // What a drag out of the paint box carries: image/png, image/svg+xml, the
  // formula's linear text as text/plain (for a text field) and the text/uri-list
  // of the PNG written to a private folder (mode 0700, removed with the window);
  // null when the caret line holds no formula. Picture, where given, gets the PNG's
  // picture.
  std::unique_ptr<QMimeData> MimeData(QImage* Picture = nullptr);

  // The mouse events of Box, the paint box: a left button pressed and moved
  // starts a drag out of it. True when the event was taken.
  bool PaintBoxEvent(QObject* Box, QEvent* Event);
  // A drag out of the paint box is under way. Meanwhile the window takes no drop
  // of it: a drop of text is refused, one of files adds nothing (the window's
  // FilesReceived asks).
  bool Dragging() const { return FDragging; }
  // The formulas kept in the pictures of ours among Paths, each one line without
  // control characters (ReadPictureFormula): regular files alone, up to a
  // picture's size, never blocking.
  static std::vector<std::string> FormulasIn(const std::vector<std::string>& Paths);
  // Removes the drag folder with its files: on every way the window ends, also
  // those that never destroy it (the display going away).
  void RemoveDragFolder();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  TPictureStyle ChosenStyle(bool Opaque) const;
  // Text typeset in the view's font with its parameters; LinearText as TTypesetLine's.
  TTypesetLine Typeset(const std::string& Text, std::string* LinearText = nullptr) const;

  QWidget& FWindow;
  TFormulaView& FView;
  std::function<std::string()> FCurrentLine;
  std::function<void()> FRerender;
  TPictureChoices FShownChoices;  // as ReadChoices took them
  TFont FFont;                    // Surface's font, as the font dialog last set it
  TFont FShownFont;               // as ReadChoices left it
  std::unique_ptr<QTemporaryDir> FDragFolder;
  int FDragCount = 0;
  bool FDragging = false;
  QPoint FDragStart{-1, -1};
};
