#pragma once

#include <QEvent>
#include <cstdint>

// The two window commands every program window offers. Compared whole: the
// value is 32 bits, and none of them is masked off.
inline constexpr std::uint32_t cmAbout = 101;       // "バージョン情報"
inline constexpr std::uint32_t cmOpenFolder = 103;  // "インストールフォルダ"

// A window command, the program's own event. It comes one of two ways, and each
// way has its one handler, so that a command is carried out once:
//   posted (PostSysCommand, through the event queue): the application-wide hook
//     TBaseForm::AppMessage acts on cmAbout and cmOpenFolder and swallows them,
//     whichever object they were posted to;
//   sent (SendSysCommand, straight to the window): the window's own handler
//     TBaseForm::WMSysCommand acts and passes the command on to QWidget::event.
// The event says which way it came, since an application-wide event filter
// sees sent events as well as posted ones.
class TSysCommandEvent : public QEvent {
 public:
  enum TDelivery { Posted, Sent };

  TSysCommandEvent(std::uint32_t CmdType, TDelivery Delivery)
      : QEvent(EventType()), FCmdType(CmdType), FDelivery(Delivery) {}

  // Registered with Qt on first use.
  static QEvent::Type EventType();

  std::uint32_t CmdType() const { return FCmdType; }
  TDelivery Delivery() const { return FDelivery; }

 private:
  std::uint32_t FCmdType;
  TDelivery FDelivery;
};

// Queues the command for Target; the event loop delivers it later.
void PostSysCommand(QObject* Target, std::uint32_t CmdType);
// Delivers the command to Target now; the result of Target's handling.
bool SendSysCommand(QObject* Target, std::uint32_t CmdType);
