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
#include <string>
#include <vector>

#include "FormulaView.h"
#include "IniFile.h"
#include "Picture.h"

class QAction;
class QEvent;
class QMenu;
class QMimeData;
class QWidget;

// The message for a picture of the window that could not be made at Scale for a
// copy, or for a save when Saving: too large, or no memory for it.
std::string PictureErrorText(const TPicture& Picture, double Scale, bool Saving = false);

// The choices of the window menu's picture entries, kept in the settings section
// "Pictures" once one differs from its default.
struct TPictureChoices {
  double Scale = 1;          // of copies, drags and saves: 1, 2, 3 or 4
  bool Transparent = false;  // the background of saves, drags and SVG copies
  bool HighDensity = false;  // the paint box shows the formula at the screen's pixel ratio
  std::string SaveFolder;    // where the last picture was saved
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
  void ReadChoices(TIniFile* Settings);
  // A session that changed no choice leaves the settings file as it was.
  void WriteChoices(TIniFile* Settings);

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
  // What a drag out of the paint box carries: image/png, image/svg+xml and the
  // text/uri-list of the PNG written to a private folder (mode 0700, removed with
  // the window); null when the caret line holds no formula.
  std::unique_ptr<QMimeData> MimeData();

  // The mouse events of Box, the paint box: a left button pressed and moved
  // starts a drag out of it. True when the event was taken.
  bool PaintBoxEvent(QObject* Box, QEvent* Event);
  // A drag out of the paint box is under way.
  bool Dragging() const { return FDragging; }
  // The formulas kept in the pictures of ours among Paths, each one line without
  // control characters (ReadPictureFormula): regular files alone, up to a
  // picture's size, never blocking.
  static std::vector<std::string> FormulasIn(const std::vector<std::string>& Paths);
  // Removes the drag folder with its files: on every way the window ends, also
  // those that never destroy it (the display going away).
  void RemoveDragFolder();

 private:
  TPictureStyle ChosenStyle(bool Opaque) const;
  // Text typeset in the view's font with its parameters.
  TTypesetLine Typeset(const std::string& Text) const;

  QWidget& FWindow;
  TFormulaView& FView;
  std::function<std::string()> FCurrentLine;
  std::function<void()> FRerender;
  TPictureChoices FStoredChoices;  // as the settings file held them
  std::unique_ptr<QTemporaryDir> FDragFolder;
  int FDragCount = 0;
  bool FDragging = false;
  QPoint FDragStart{-1, -1};
};
