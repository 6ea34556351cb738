#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Controls.h"
#include "IniFile.h"
#include "WindowPlacement.h"

class QContextMenuEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;
class TSysCommandEvent;

// The window every program window derives from. It keeps the window's geometry
// and the values of its input controls (the classes of Controls.h) in the
// settings file, closes the window on Esc, and takes in the paths named on the
// command line or dropped on the window.
//
// A derived window:
//   - builds its components in its constructor, each named by setObjectName, and
//     registers each with AddComponent in creation order, a parent before its
//     children (Qt's own inner widgets are never registered);
//   - calls Create() at the end of its constructor, which runs FormCreate once;
//   - calls Destroy() first thing in its destructor, which runs FormDestroy once
//     while every component still exists (~TBaseForm calls it too, as a fallback
//     that can reach only the base handler);
//   - overriding FormCreate, FormShow or FormDestroy, calls the base handler:
//     first in FormCreate and FormShow, last in FormDestroy;
//   - implements FilesReceived.
// The window's objectName names its section in the settings file. Its keys:
// Name_1 and Name_2 the top and left of the window's frame (pos()), Name_3 and
// Name_4 the width and height of its client area (size(); a minimum size set on
// the window raises smaller stored values), then one key per registered control
// of a kept class, named after the control, in registration order.
class TBaseForm : public QWidget {
  Q_OBJECT

 public:
  explicit TBaseForm(QWidget* Parent = nullptr);
  ~TBaseForm() override;

  // When true, Esc closes the window.
  bool CloseOnEscape = true;
  // Paths of the last intake, as given (UTF-8 bytes), in order of arrival,
  // duplicates kept: existing files, and existing folders.
  std::vector<std::string> FileList;
  std::vector<std::string> FolderList;
  // The last drop: its point in the window's client coordinates, (-1, -1) before
  // the first drop, and the component under it (the window itself where no
  // component is), not owned.
  TPoint DropPoint{-1, -1};
  QPointer<QWidget> DropTarget;
  // True while FilesReceived runs for a drop, false for the command line.
  bool Dropping = false;
  // Bound to SettingsFileName() by FormCreate.
  std::unique_ptr<TIniFile> IniFile;

  // The components registered with AddComponent, in order.
  const std::vector<QPointer<QObject>>& Components() const { return FComponents; }

  // Whether this is a build made for installation (CMake QUORVEL_INSTALLED_BUILD).
  static const bool InstalledBuild;
  // The settings file: SettingsFileFor (IniFile.h) the program, as this build is;
  // an override, when set, wins.
  static std::string SettingsFileName();
  // Replaces the settings file of windows created afterwards; "" restores the rule.
  static void SetSettingsFileName(const std::string& FileName);
  // Replaces the command-line arguments that ReadCommandLine takes in (index 0 is
  // the program and is skipped): the program's entry hands over the arguments that
  // Qt never sees; tests set their own. An empty list restores Qt's.
  static void SetCommandLine(const QStringList& Arguments);

  // Each reads the settings file once; a save replaces it once.
  void RestoreSettings();
  void SaveSettings();

  // The settings of this window: section objectName(), file IniFile. A read
  // yields Default on any error, a write ignores every error.
  std::string IniReadString(const std::string& Ident, const std::string& Default);
  void IniWriteString(const std::string& Ident, const std::string& Value);
  bool IniReadBool(const std::string& Ident, bool Default);
  void IniWriteBool(const std::string& Ident, bool Value);
  std::int32_t IniReadInteger(const std::string& Ident, std::int32_t Default);
  void IniWriteInteger(const std::string& Ident, std::int32_t Value);

  // Puts an existing folder into FolderList, an existing file into FileList, and
  // drops anything else without a word.
  void AddPath(const std::string& Path);
  // Refills the lists from the command-line arguments 1 onward, then FilesReceived.
  void ReadCommandLine();
  // Takes in a drop whose position is in Receiver's coordinates: sets DropPoint
  // and DropTarget, refills the lists from its local files in order, then
  // FilesReceived.
  void DropFiles(const QDropEvent& Event, QWidget* Receiver);

  // The window's own menu of window commands, made on first use;
  // the right mouse button on the window and its panels, and the menu key, open it.
  QMenu* SystemMenu();
  // Appends a separator, "バージョン情報" and "インストールフォルダ" to SystemMenu
  // (objects "ProgramItems", "AboutItem", "FolderItem"); choosing one posts its
  // command (cmAbout, cmOpenFolder) to the window.
  void AddSystemMenuItems();
  // The box that cmAbout shows modally, given by the program's entry, not owned.
  // Without one (the default, or once it is destroyed) cmAbout does nothing.
  void SetAboutBox(QDialog* Box);

 protected:
  // Called each time FileList and FolderList have been refilled.
  virtual void FilesReceived() = 0;

  virtual void FormCreate();
  // Runs on every show of the window.
  virtual void FormShow();
  virtual void FormDestroy();
  // The window's own settings beyond its geometry and kept controls: read at show
  // after RestoreSettings, written at close after SaveSettings, through IniFile
  // (which may be null), within the one read and the one write of the settings
  // file that show and close make. The base reads and writes nothing.
  virtual void RestoreOwnSettings();
  virtual void SaveOwnSettings();
  // cmOpenFolder could not open Folder, the program's: the desktop refused it, or
  // its opener could not be started or ended with a failure (told later, on the
  // event loop). The base says nothing.
  virtual void ProgramFolderNotOpened(const std::string& Folder);
  // Sees every key pressed in the window before the focused control does.
  // Key is a Qt::Key; setting it to 0 keeps the key from the control.
  virtual void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);

  // The window's own handler of a command sent straight to it: cmAbout shows the
  // About box modally, cmOpenFolder opens the program's folder; then, for every
  // command, QWidget::event's handling, whose result it returns.
  bool WMSysCommand(TSysCommandEvent* Message);
  // Opens the program's folder (cmOpenFolder), then ProgramFolderNotOpened where
  // that fails.
  void OpenProgramFolder();
  // The application-wide hook for the commands that come through the event queue,
  // whatever object they were posted to: acts on cmAbout and cmOpenFolder and sets
  // Handled, so that they are not delivered; leaves every other event alone.
  void AppMessage(QEvent* Msg, bool& Handled);
  // Opens SystemMenu for the menu key pressed anywhere in the window; true then.
  bool MenuKeyOpensSystemMenu(QObject* Watched, QEvent* Event);

  void AddComponent(QObject* Component);
  void Create();
  void Destroy();

  bool event(QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // Places the window by the bounds it now has, taken as its frame's position and
  // its client's size, moved onto the screens where they would not lie wholly on
  // them (PlaceWindow).
  void PlaceOnScreens();
  void ApplyPlacement();
  QWidget* ComponentAt(const QPoint& ClientPoint) const;
  bool PreviewKey(QWidget* Receiver, QKeyEvent* Event);
  void ShowAboutBox();

  std::vector<QPointer<QObject>> FComponents;
  bool FCreated = false;
  bool FDestroyed = false;
  QMenu* FSystemMenu = nullptr;
  QPointer<QDialog> FAboutBox;
  // The bounds to place the window by once its frame is known.
  std::optional<TWindowBounds> FPlacement;
  // The key press last seen and where, so that its trip up to the parents of the
  // focused control is previewed only once.
  struct TKeySeen {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    QString Text;
    bool AutoRepeat;
    quint64 Timestamp;
    QPointer<QWidget> Receiver;
    bool SameKey(const TKeySeen& Other) const {
      return Key == Other.Key && Modifiers == Other.Modifiers && Text == Other.Text &&
             AutoRepeat == Other.AutoRepeat && Timestamp == Other.Timestamp;
    }
  };
  std::optional<TKeySeen> FLastKey;
};
