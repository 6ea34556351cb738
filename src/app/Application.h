#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

class TMainForm;

// The application object. An error that escapes an event handler is shown in the
// standard error box (ShowErrorBox) with the error's message; the rest of that
// handler is skipped and the program goes on. When no display can be opened, the
// process ends with one line on standard error and exit status 1.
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

  // Qt's own texts (the edit boxes' menus, the standard dialogs) in the language of
  // Locale, in place of those loaded before; false, and Qt's English, where Qt has
  // none for it. The constructor loads them for the user's locale.
  bool LoadQtTranslations(const QLocale& Locale);

 private:
  QStringList FProgramArguments;
  QTranslator FQtTexts;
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

  QPointer<QWidget> FWindow;
};

// While it exists, an end of the process that Window sees no close for first saves
// what the window keeps, as its close does (Window->Destroy()). Such an end is an
// exit() from inside the event loop: Qt's X11 plugin ends the process so when the
// display goes away (the X server ends, xkill, a dropped ssh -X session). No box can
// be shown then: messages go to standard error. Only on the window's own thread.
// Where Qt's X11 code would go on with an answer of the server that the broken
// connection left missing (and crash, as at a drag's start), the process ends with
// that same exit(1) there and then (Application.cpp's xcb_wait_for_reply).
class TExitSaver {
 public:
  explicit TExitSaver(TMainForm* Window);
  ~TExitSaver();
  TExitSaver(const TExitSaver&) = delete;
  TExitSaver& operator=(const TExitSaver&) = delete;
};
