#include "BaseForm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <type_traits>

#include "FileSystem.h"
#include "ShellOpen.h"
#include "SysCommand.h"
#include "Utils.h"
#include "WindowPlacement.h"

namespace {

std::string& SettingsFileOverride() {
  static std::string FileName;
  return FileName;
}

QStringList& CommandLineOverride() {
  static QStringList Arguments;
  return Arguments;
}

std::string ToBytes(const QString& Path) { return QFile::encodeName(Path).toStdString(); }

// Holds Form's settings file for one restore or save: read once at its start and
// written once at its end when changed. Every error is swallowed, as the wrappers'.
class THeldSettings {
 public:
  explicit THeldSettings(TIniFile* File) : FFile(File) {
    if (FFile) FFile->BeginUpdate();
  }
  THeldSettings(const THeldSettings&) = delete;
  THeldSettings& operator=(const THeldSettings&) = delete;
  ~THeldSettings() {
    try {
      if (FFile) FFile->EndUpdate();
    } catch (...) {
      // A failed write leaves the file as it was; nothing is reported.
    }
  }

 private:
  TIniFile* FFile;
};

// The one guard of the six settings wrappers: Operation(file, section, Ident,
// Argument) on Form's settings file, every error caught. A reader's result, or its
// default Argument when there is no file or an error was caught.
template <class TOperation, class TArgument>
auto Guarded(const TBaseForm& Form, TOperation Operation, const std::string& Ident,
             const TArgument& Argument) noexcept {
  using TResult = std::invoke_result_t<TOperation, TIniFile&, const std::string&,
                                       const std::string&, const TArgument&>;
  try {
    if (Form.IniFile)
      return std::invoke(Operation, *Form.IniFile, Form.objectName().toStdString(), Ident,
                         Argument);
  } catch (...) {
  }
  if constexpr (std::is_void_v<TResult>)
    return;
  else
    return TResult(Argument);
}

// The wrapper for a value type, so that one table row serves every kind.
std::string IniRead(TBaseForm& Form, const std::string& Ident, const std::string& Default) {
  return Form.IniReadString(Ident, Default);
}
bool IniRead(TBaseForm& Form, const std::string& Ident, bool Default) {
  return Form.IniReadBool(Ident, Default);
}
std::int32_t IniRead(TBaseForm& Form, const std::string& Ident, std::int32_t Default) {
  return Form.IniReadInteger(Ident, Default);
}
void IniWrite(TBaseForm& Form, const std::string& Ident, const std::string& Value) {
  Form.IniWriteString(Ident, Value);
}
void IniWrite(TBaseForm& Form, const std::string& Ident, bool Value) {
  Form.IniWriteBool(Ident, Value);
}
void IniWrite(TBaseForm& Form, const std::string& Ident, std::int32_t Value) {
  Form.IniWriteInteger(Ident, Value);
}

std::string EditText(const TEdit& Edit) { return Edit.text().toStdString(); }
void SetEditText(TEdit& Edit, const std::string& Text) {
  Edit.setText(QString::fromStdString(Text));
}

// One kept control class: whether a component is of it (or derives from it), and
// how its property is restored from and saved to the key named after it.
using TControlStep = void (*)(TBaseForm& Form, QObject& Control, const std::string& Key);
struct TControlKind {
  const QMetaObject* Class;
  TControlStep Restore;
  TControlStep Save;
};

// The row of TControl whose property is read with Get and set with Set (member
// functions or free functions of the control).
template <class TControl, auto Get, auto Set>
constexpr TControlKind Kind() {
  using TValue = std::decay_t<std::invoke_result_t<decltype(Get), const TControl&>>;
  return {&TControl::staticMetaObject,
          [](TBaseForm& Form, QObject& Control, const std::string& Key) {
            auto& Typed = static_cast<TControl&>(Control);
            const TValue Value = IniRead(Form, Key, TValue(std::invoke(Get, Typed)));
            std::invoke(Set, Typed, Value);
          },
          [](TBaseForm& Form, QObject& Control, const std::string& Key) {
            IniWrite(Form, Key, TValue(std::invoke(Get, static_cast<const TControl&>(Control))));
          }};
}

// The kept control classes, tested in this order: the first a component matches
// decides its key. A spin edit or a memo is no TEdit, a page control no tab strip.
const TControlKind ControlKinds[] = {
    Kind<TEdit, &EditText, &SetEditText>(),
    Kind<TCheckBox, &TCheckBox::isChecked, &TCheckBox::setChecked>(),
    Kind<TRadioButton, &TRadioButton::isChecked, &TRadioButton::setChecked>(),
    Kind<TRadioGroup, &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex>(),
    Kind<TPageControl, &TPageControl::ActivePageIndex, &TPageControl::SetActivePageIndex>(),
    Kind<TTabControl, &TTabControl::TabIndex, &TTabControl::SetTabIndex>(),
    Kind<TTrackBar, &TTrackBar::Position, &TTrackBar::SetPosition>(),
    Kind<TSpinEdit, &TSpinEdit::Value, &TSpinEdit::SetValue>(),
};

// Runs the Step (Restore or Save) of its kind for each component of a kept class,
// in registration order, each under its own error guard: an error ends that
// component's step only.
void EachKeptControl(TBaseForm& Form, const std::vector<QPointer<QObject>>& Components,
                     TControlStep TControlKind::*Step) {
  for (const QPointer<QObject>& Component : Components) {
    if (!Component || Component->objectName().isEmpty()) continue;
    const auto Kind = std::find_if(std::begin(ControlKinds), std::end(ControlKinds),
                                   [&](const TControlKind& K) { return K.Class->cast(Component); });
    if (Kind == std::end(ControlKinds)) continue;
    try {
      (Kind->*Step)(Form, *Component, Component->objectName().toStdString());
    } catch (...) {
    }
  }
}

bool HasLocalFiles(const QMimeData* Data) {
  if (!Data || !Data->hasUrls()) return false;
  const QList<QUrl> Urls = Data->urls();
  return std::any_of(Urls.begin(), Urls.end(), [](const QUrl& Url) { return Url.isLocalFile(); });
}

// A drag (enter, move or drop) that carries local files is taken as a copy, and
// at its drop Form takes in the files over Receiver; false for any other drag.
bool TakeDrag(TBaseForm& Form, QDropEvent* Event, QWidget* Receiver) {
  if (!HasLocalFiles(Event->mimeData())) return false;
  if (Event->type() == QEvent::Drop) Form.DropFiles(*Event, Receiver);
  Event->setDropAction(Qt::CopyAction);
  Event->accept();
  return true;
}

}  // namespace

TBaseForm::TBaseForm(QWidget* Parent) : QWidget(Parent, Qt::Window) {
  setObjectName("BaseForm");
  setWindowTitle("BaseForm");
  move(198, 143);
  resize(250, 199);
}

TBaseForm::~TBaseForm() { Destroy(); }

const bool TBaseForm::InstalledBuild = QUORVEL_INSTALLED_BUILD;

std::string TBaseForm::SettingsFileName() {
  if (!SettingsFileOverride().empty()) return SettingsFileOverride();
  return SettingsFileFor(ExeFullPath(), InstalledBuild);
}

void TBaseForm::SetSettingsFileName(const std::string& FileName) {
  SettingsFileOverride() = FileName;
}

void TBaseForm::SetCommandLine(const QStringList& Arguments) { CommandLineOverride() = Arguments; }

void TBaseForm::AddComponent(QObject* Component) { FComponents.emplace_back(Component); }

void TBaseForm::Create() {
  if (FCreated) return;
  FCreated = true;
  FormCreate();
}

void TBaseForm::Destroy() {
  if (!FCreated || FDestroyed) return;
  FDestroyed = true;
  FormDestroy();
}

void TBaseForm::FormCreate() {
  setAcceptDrops(true);
  // Sees the key presses and drops of every control of this window before the
  // control does: the window's key preview, and drops that no control swallows;
  // and, as the application-wide hook, the window commands of the event queue.
  qApp->installEventFilter(this);
  FileList.clear();
  FolderList.clear();
  DropPoint = TPoint{-1, -1};
  DropTarget = nullptr;
  CloseOnEscape = true;
  const std::string FileName = SettingsFileName();
  // The user's configuration folder may not exist yet; a failure is left to the
  // writes, which fail silently.
  if (SettingsFileOverride().empty() && !FileName.empty() &&
      FileName != ChangeFileExt(ExeFullPath(), ".ini"))
    MakeFolders(ExtractFolder(FileName), 0700);
  IniFile = std::make_unique<TIniFile>(FileName);
  setWindowTitle(QGuiApplication::applicationDisplayName());
  AddSystemMenuItems();
}

void TBaseForm::FormShow() {
  {
    const THeldSettings Held(IniFile.get());
    RestoreSettings();
    RestoreOwnSettings();
  }
  ReadCommandLine();
}

void TBaseForm::FormDestroy() {
  {
    const THeldSettings Held(IniFile.get());
    SaveSettings();
    SaveOwnSettings();
  }
  IniFile.reset();
  FileList.clear();
  FolderList.clear();
  setAcceptDrops(false);
  qApp->removeEventFilter(this);
}

void TBaseForm::RestoreOwnSettings() {}

void TBaseForm::SaveOwnSettings() {}

void TBaseForm::FormKeyDown(int& Key, Qt::KeyboardModifiers /*Shift*/) {
  if (CloseOnEscape && Key == Qt::Key_Escape) close();
}

void TBaseForm::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // A spontaneous show is the window coming back from the task bar, no new show.
  if (FCreated && !FDestroyed && !Event->spontaneous()) FormShow();
}

// Geometry: Top and Left are the window's frame position (pos()), Width and
// Height the size of its client area. The frame's size is unknown when the window
// is first shown under many window managers, so an outer size could not be set
// back exactly and would grow the window by its frame at every start.
void TBaseForm::RestoreSettings() {
  const THeldSettings Held(IniFile.get());
  const std::string Name = objectName().toStdString();
  move(x(), IniReadInteger(Name + "_1", y()));
  move(IniReadInteger(Name + "_2", x()), y());
  resize(IniReadInteger(Name + "_3", width()), height());
  resize(width(), IniReadInteger(Name + "_4", height()));
  PlaceOnScreens();
  EachKeptControl(*this, FComponents, &TControlKind::Restore);
}

void TBaseForm::SaveSettings() {
  const THeldSettings Held(IniFile.get());
  const std::string Name = objectName().toStdString();
  IniWriteInteger(Name + "_1", y());
  IniWriteInteger(Name + "_2", x());
  IniWriteInteger(Name + "_3", width());
  IniWriteInteger(Name + "_4", height());
  EachKeptControl(*this, FComponents, &TControlKind::Save);
}

std::string TBaseForm::IniReadString(const std::string& Ident, const std::string& Default) {
  return Guarded(*this, &TIniFile::ReadString, Ident, Default);
}

void TBaseForm::IniWriteString(const std::string& Ident, const std::string& Value) {
  Guarded(*this, &TIniFile::WriteString, Ident, Value);
}

bool TBaseForm::IniReadBool(const std::string& Ident, bool Default) {
  return Guarded(*this, &TIniFile::ReadBool, Ident, Default);
}

void TBaseForm::IniWriteBool(const std::string& Ident, bool Value) {
  Guarded(*this, &TIniFile::WriteBool, Ident, Value);
}

std::int32_t TBaseForm::IniReadInteger(const std::string& Ident, std::int32_t Default) {
  return Guarded(*this, &TIniFile::ReadInteger, Ident, Default);
}

void TBaseForm::IniWriteInteger(const std::string& Ident, std::int32_t Value) {
  Guarded(*this, &TIniFile::WriteInteger, Ident, Value);
}

void TBaseForm::AddPath(const std::string& Path) {
  try {
    (IsFolder(Path) ? FolderList : FileList).push_back(Path);
  } catch (...) {
    // Names nothing that exists: left out without a word.
  }
}

void TBaseForm::ReadCommandLine() {
  FileList.clear();
  FolderList.clear();
  const QStringList Arguments =
      CommandLineOverride().isEmpty() ? QCoreApplication::arguments() : CommandLineOverride();
  for (qsizetype I = 1; I < Arguments.size(); ++I) AddPath(ToBytes(Arguments[I]));
  FilesReceived();
}

void TBaseForm::DropFiles(const QDropEvent& Event, QWidget* Receiver) {
  const QPoint Local = Event.position().toPoint();
  const QPoint Client = Receiver && Receiver != this ? Receiver->mapTo(this, Local) : Local;
  DropPoint = TPoint{Client.x(), Client.y()};
  DropTarget = ComponentAt(Client);
  FileList.clear();
  FolderList.clear();
  if (const QMimeData* Data = Event.mimeData()) {
    for (const QUrl& Url : Data->urls())
      if (Url.isLocalFile()) AddPath(ToBytes(Url.toLocalFile()));
  }
  Dropping = true;
  try {
    FilesReceived();
  } catch (...) {
    Dropping = false;
    throw;
  }
  Dropping = false;
}

// The innermost enabled component under ClientPoint; Qt's inner parts of a
// component count as the component, and the window stands for its bare area.
QWidget* TBaseForm::ComponentAt(const QPoint& ClientPoint) const {
  if (!rect().contains(ClientPoint)) return nullptr;
  for (QWidget* W = childAt(ClientPoint); W && W != this; W = W->parentWidget()) {
    if (!W->isEnabled()) continue;
    const bool Registered = std::any_of(FComponents.begin(), FComponents.end(),
                                        [W](const QPointer<QObject>& C) { return C.data() == W; });
    if (Registered) return W;
  }
  return const_cast<TBaseForm*>(this);
}

void TBaseForm::dragEnterEvent(QDragEnterEvent* Event) { TakeDrag(*this, Event, this); }

void TBaseForm::dragMoveEvent(QDragMoveEvent* Event) { TakeDrag(*this, Event, this); }

void TBaseForm::dropEvent(QDropEvent* Event) { TakeDrag(*this, Event, this); }

// The window comes back where its frame was left. Before the window is first
// mapped its frame is unknown: it is placed as if it had none, and placed again
// once it is exposed and the window manager has told the frame.
void TBaseForm::PlaceOnScreens() {
  FPlacement = TWindowBounds{x(), y(), width(), height()};
  ApplyPlacement();
}

void TBaseForm::ApplyPlacement() {
  if (!FPlacement) return;
  const QMargins Frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  resize(FPlacement->Width, FPlacement->Height);  // within the window's own limits
  const QSize Outer = size().grownBy(Frame);
  std::vector<TRect> Areas;
  for (const QScreen* Screen : QGuiApplication::screens()) {
    const QRect A = Screen->availableGeometry();
    Areas.push_back(TRect{A.left(), A.top(), A.left() + A.width(), A.top() + A.height()});
  }
  const TWindowBounds Placed = PlaceWindow(
      TWindowBounds{FPlacement->Left, FPlacement->Top, Outer.width(), Outer.height()}, Areas);
  setGeometry(QRect(QPoint(Placed.Left, Placed.Top), QSize(Placed.Width, Placed.Height)) - Frame);
}

bool TBaseForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::Expose && Watched == windowHandle() && FPlacement &&
      windowHandle()->isExposed()) {
    ApplyPlacement();
    FPlacement.reset();
  }
  bool Handled = false;
  AppMessage(Event, Handled);
  if (Handled || MenuKeyOpensSystemMenu(Watched, Event)) return true;
  const QEvent::Type Type = Event->type();
  if (Type != QEvent::KeyPress && Type != QEvent::DragEnter && Type != QEvent::DragMove &&
      Type != QEvent::Drop)
    return false;
  // A key from the window system reaches a window before its widgets: a new key.
  if (Type == QEvent::KeyPress && Watched->isWindowType()) FLastKey.reset();
  auto* Receiver = qobject_cast<QWidget*>(Watched);
  if (!Receiver || Receiver->window() != this) return false;
  if (Type == QEvent::KeyPress) return PreviewKey(Receiver, static_cast<QKeyEvent*>(Event));
  return TakeDrag(*this, static_cast<QDropEvent*>(Event), Receiver);
}

// A key press not taken by the focused control travels on to its parents, one at
// a time, and this filter sees it at each; it is previewed only at its first stop.
// The same key arriving at the parent of its last stop is taken as travelling on;
// an event's address says nothing, as a new event may reuse it.
bool TBaseForm::PreviewKey(QWidget* Receiver, QKeyEvent* Event) {
  const TKeySeen Seen{Event->key(),          Event->modifiers(), Event->text(),
                      Event->isAutoRepeat(), Event->timestamp(), Receiver};
  const bool TravelsOn = FLastKey && FLastKey->Receiver && !FLastKey->Receiver->isWindow() &&
                         Receiver == FLastKey->Receiver->parentWidget() && FLastKey->SameKey(Seen);
  FLastKey = Seen;
  if (TravelsOn) return false;
  int Key = Event->key();
  FormKeyDown(Key, Event->modifiers());
  return Key == 0;
}

void TBaseForm::SetAboutBox(QDialog* Box) { FAboutBox = Box; }

// The box is shown modally once at a time: a command that comes while it is
// up only brings it to the front.
void TBaseForm::ShowAboutBox() {
  if (!FAboutBox) return;
  if (FAboutBox->isVisible()) {
    FAboutBox->raise();
    FAboutBox->activateWindow();
    return;
  }
  FAboutBox->exec();
}

void TBaseForm::OpenProgramFolder() {
  const std::string Folder = ExeFolder();
  ShellOpen(Folder, "", *this, [this, Folder](bool Opened) {
    if (!Opened) ProgramFolderNotOpened(Folder);
  });
}

void TBaseForm::ProgramFolderNotOpened(const std::string& /*Folder*/) {}

// Other desktops let a program add to the title bar's window menu; ours do not,
// so the window has a menu of its own with the usual window commands, opened by
// the right mouse button and the menu key.
QMenu* TBaseForm::SystemMenu() {
  if (FSystemMenu) return FSystemMenu;
  FSystemMenu = new QMenu(this);
  FSystemMenu->setObjectName(QStringLiteral("SystemMenu"));
  QAction* Restore = FSystemMenu->addAction(QString::fromUtf8("元のサイズに戻す(&R)"), this,
                                            [this] { showNormal(); });
  FSystemMenu->addAction(QString::fromUtf8("最小化(&N)"), this, [this] { showMinimized(); });
  QAction* Maximize =
      FSystemMenu->addAction(QString::fromUtf8("最大化(&X)"), this, [this] { showMaximized(); });
  FSystemMenu->addSeparator();
  FSystemMenu->addAction(QString::fromUtf8("閉じる(&C)"), this, [this] { close(); });
  connect(FSystemMenu, &QMenu::aboutToShow, this, [this, Restore, Maximize] {
    const bool Normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    Restore->setEnabled(!Normal);
    Maximize->setEnabled(!(windowState() & Qt::WindowMaximized));
  });
  return FSystemMenu;
}

void TBaseForm::AddSystemMenuItems() {
  QMenu* Menu = SystemMenu();
  // Named, so that a derived window places its own entries by name.
  Menu->addSeparator()->setObjectName(QStringLiteral("ProgramItems"));
  QAction* About = Menu->addAction(QString::fromUtf8("バージョン情報"), this,
                                   [this] { PostSysCommand(this, cmAbout); });
  About->setObjectName(QStringLiteral("AboutItem"));
  QAction* Folder = Menu->addAction(QString::fromUtf8("インストールフォルダ"), this,
                                    [this] { PostSysCommand(this, cmOpenFolder); });
  Folder->setObjectName(QStringLiteral("FolderItem"));
}

bool TBaseForm::WMSysCommand(TSysCommandEvent* Message) {
  if (Message->CmdType() == cmAbout)
    ShowAboutBox();
  else if (Message->CmdType() == cmOpenFolder)
    OpenProgramFolder();
  return QWidget::event(Message);
}

void TBaseForm::AppMessage(QEvent* Msg, bool& Handled) {
  if (Msg->type() != TSysCommandEvent::EventType()) return;
  auto* Command = static_cast<TSysCommandEvent*>(Msg);
  if (Command->Delivery() != TSysCommandEvent::Posted) return;
  if (Command->CmdType() == cmAbout) {
    ShowAboutBox();
    Handled = true;
  } else if (Command->CmdType() == cmOpenFolder) {
    OpenProgramFolder();
    Handled = true;
  }
}

bool TBaseForm::event(QEvent* Event) {
  if (Event->type() == TSysCommandEvent::EventType())
    return WMSysCommand(static_cast<TSysCommandEvent*>(Event));
  return QWidget::event(Event);
}

// The menu key opens the window's menu wherever the focus is, at the window's
// top-left corner, as the title bar's window menu would open; a control's own
// menu (the edit boxes' editing commands) stays on the right mouse button.
bool TBaseForm::MenuKeyOpensSystemMenu(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::ContextMenu ||
      static_cast<QContextMenuEvent*>(Event)->reason() != QContextMenuEvent::Keyboard)
    return false;
  auto* Receiver = qobject_cast<QWidget*>(Watched);
  if (!Receiver || Receiver->window() != this) return false;
  SystemMenu()->popup(mapToGlobal(QPoint(0, 0)));
  return true;
}

void TBaseForm::contextMenuEvent(QContextMenuEvent* Event) {
  SystemMenu()->popup(Event->globalPos());
  Event->accept();
}
