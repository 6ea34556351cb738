/*
 * Builds the window command event under one type number, registered once, and hands it to Qt
 * queued or at once.
 */
#include "SysCommand.h"

#include <QCoreApplication>

QEvent::Type TSysCommandEvent::EventType() {
  static const QEvent::Type Type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return Type;
}

void PostSysCommand(QObject* Target, std::uint32_t CmdType) {
  // Qt deletes a posted event after delivery, hence new.
  QCoreApplication::postEvent(Target, new TSysCommandEvent(CmdType, TSysCommandEvent::Posted));
}

bool SendSysCommand(QObject* Target, std::uint32_t CmdType) {
  TSysCommandEvent Event(CmdType, TSysCommandEvent::Sent);
  return QCoreApplication::sendEvent(Target, &Event);
}
