#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The application object. An error that escapes an event handler is shown in the
// standard error box (ShowErrorBox) with the error's message; the rest of that
// handler is skipped and the program goes on.
//
// Qt is given the program's name only, so that none of Qt's own options
// (-platform, -qwindowtitle, -reverse, ...) act: every argument is a path, for
// ProgramArguments to hand on.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* Receiver, QEvent* Event) override;

  // Every argument of the program, the program itself first.
  const QStringList& ProgramArguments() const { return FProgramArguments; }

 private:
  QStringList FProgramArguments;
};

// While it exists, SIGTERM, SIGHUP and SIGINT close Window as its close box does (a
// modal box or dialog open on top of it is closed first), so the window saves what
// it keeps. The signal handler only writes a byte into a socket; the closing runs in
// the event loop. One at a time.
class TSignalCloser : public QObject {
 public:
  explicit TSignalCloser(QWidget* Window);
  ~TSignalCloser() override;

 private:
  void CloseWindow();

  QPointer<QWidget> Window_;
};
