#include "SysCommand.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

#include "BaseForm.h"
#include "Utils.h"

QPointer<QDialog> AboutBox;

QEvent::Type TSysCommandEvent::EventType() {
  static const QEvent::Type Type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return Type;
}

void PostSysCommand(QObject* Target, std::uint32_t CmdType) {
  QCoreApplication::postEvent(Target, new TSysCommandEvent(CmdType, TSysCommandEvent::Posted));
}

bool SendSysCommand(QObject* Target, std::uint32_t CmdType) {
  TSysCommandEvent Event(CmdType, TSysCommandEvent::Sent);
  return QCoreApplication::sendEvent(Target, &Event);
}

namespace {

// The box is shown modally once at a time: a command that comes while it is
// up only brings it to the front.
void ShowAboutBox() {
  if (!AboutBox) return;
  if (AboutBox->isVisible()) {
    AboutBox->raise();
    AboutBox->activateWindow();
    return;
  }
  AboutBox->exec();
}

void OpenProgramFolder() { ShellOpen(ExeFolder(), ""); }

}  // namespace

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
  Menu->addSeparator();
  Menu->addAction(QString::fromUtf8("バージョン情報"), this,
                  [this] { PostSysCommand(this, cmAbout); });
  Menu->addAction(QString::fromUtf8("インストールフォルダ"), this,
                  [this] { PostSysCommand(this, cmOpenFolder); });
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
