#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The application object. An error that escapes an event handler is shown in the
// standard error box (ShowErrorBox) with the error's message; the rest of that
// handler is skipped and the program goes on. When no display can be opened, the
// process ends with one line on standard error and exit status 1.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* Receiver, QEvent* Event) override;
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
