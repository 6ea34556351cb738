#include "Application.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <QSocketNotifier>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <utility>

#include "ErrorBox.h"
#include "MainForm.h"

namespace {

QtMessageHandler QtMessages = nullptr;  // Qt's own handler, while the display is opened

// Qt ends the process with abort() when it finds no window system it can open; a
// missing display is the user's setting, no crash: one line and exit status 1.
[[noreturn]] void ExitWithoutDisplay() {
  std::fputs(
      "quorvel: 画面を開けません。DISPLAY か WAYLAND_DISPLAY を設定してください / "
      "cannot open a display: set DISPLAY or WAYLAND_DISPLAY\n",
      stderr);
  std::_Exit(1);
}

void ExitOnFatalMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
  if (Type == QtFatalMsg) ExitWithoutDisplay();
  QtMessages(Type, Context, Text);
}

// Runs before QApplication opens the display. Returns Argc.
int& RequireDisplay(int& Argc) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    ExitWithoutDisplay();
  QtMessages = qInstallMessageHandler(ExitOnFatalMessage);
  return Argc;
}

// The argument count that Qt is given: the program's name alone. Qt keeps the
// reference for the application's lifetime.
int& QtArgumentCount(int argc) {
  static int Count;
  Count = argc > 0 ? 1 : 0;
  return Count;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(RequireDisplay(QtArgumentCount(argc)), argv) {
  qInstallMessageHandler(QtMessages);
  // Wayland compositors and docks match the window to its desktop entry by this name.
  setDesktopFileName(QUORVEL_APP_ID);
  for (int I = 0; I < argc; ++I) FProgramArguments.push_back(QString::fromLocal8Bit(argv[I]));
  LoadQtTranslations(QLocale::system());
}

bool TApplication::LoadQtTranslations(const QLocale& Locale) {
  removeTranslator(&FQtTexts);
  if (!FQtTexts.load(Locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  return installTranslator(&FQtTexts);
}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const std::exception& Error) {
    ShowErrorBox(Error.what());
  } catch (...) {
    ShowErrorBox("Unknown error");
  }
  return false;
}

namespace {

int SignalSockets[2] = {-1, -1};  // [0] read by the event loop, [1] written by the handler
constexpr int ClosingSignals[] = {SIGTERM, SIGHUP, SIGINT};

void OnClosingSignal(int) {
  int SavedErrno = errno;
  char Byte = 1;
  (void)!::write(SignalSockets[1], &Byte, 1);  // a full socket already has a byte waiting
  errno = SavedErrno;
}

}  // namespace

TSignalCloser::TSignalCloser(QWidget* Window) : FWindow(Window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, SignalSockets) != 0)
    return;  // no clean close on signals, the program runs all the same
  auto* Notifier = new QSocketNotifier(SignalSockets[0], QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, [this] {
    char Bytes[64];
    while (::read(SignalSockets[0], Bytes, sizeof Bytes) > 0) {
    }
    CloseWindow();
  });
  struct sigaction Action {};
  Action.sa_handler = OnClosingSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  for (int Signal : ClosingSignals) ::sigaction(Signal, &Action, nullptr);
}

TSignalCloser::~TSignalCloser() {
  if (SignalSockets[0] < 0) return;
  struct sigaction Action {};
  Action.sa_handler = SIG_DFL;
  sigemptyset(&Action.sa_mask);
  for (int Signal : ClosingSignals) ::sigaction(Signal, &Action, nullptr);
  for (int& Fd : SignalSockets) ::close(std::exchange(Fd, -1));
}

void TSignalCloser::CloseWindow() {
  // A modal box runs its own event loop inside some handler; closing it lets that
  // handler finish before the window goes.
  QWidget* Closed = nullptr;
  while (QWidget* Modal = QApplication::activeModalWidget()) {
    if (Modal == Closed || Modal == FWindow) break;
    Closed = Modal;
    Modal->close();
  }
  if (FWindow) FWindow->close();
}

namespace {

// Never destroyed: the exit handler may run after static destructors.
QPointer<TMainForm>& ExitSaverWindow() {
  static auto* Window = new QPointer<TMainForm>;
  return *Window;
}

std::atomic<bool> Exiting = false;  // the exit handler has begun: no second exit()

void SaveAtExit() {
  Exiting = true;
  TMainForm* Window = ExitSaverWindow().data();
  if (!Window || QThread::currentThread() != Window->thread()) return;
  SetErrorBox([](const std::string& Message) { std::cerr << "quorvel: " << Message << '\n'; });
  Window->Destroy();
}

}  // namespace

TExitSaver::TExitSaver(TMainForm* Window) {
  static const bool Registered = std::atexit(SaveAtExit) == 0;
  (void)Registered;
  ExitSaverWindow() = Window;
}

TExitSaver::~TExitSaver() { ExitSaverWindow() = nullptr; }

// libxcb's own, as the X11 plugin calls it for every answer of the server.
extern "C" {
struct xcb_connection_t;
struct xcb_generic_error_t;
using TWaitForReply = void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**);
using THasError = int (*)(xcb_connection_t*);
}

// Takes the place of libxcb's function for the whole process (the executable exports
// it, see CMakeLists.txt). Qt's X11 plugin ends the process with exit(1) once its
// event loop sees the connection broken, but some of its code uses an answer without
// looking at it first (Qt 6.4: the pointer query and the atoms of a drag's start,
// the pointer query of a drag's move): when the display goes away just before, the
// answer is missing and the process crashes with nothing saved. An answer missing
// because the connection broke ends the process there instead, as the event loop
// would: exit(1), on the main thread, where the exit handler saves the window.
extern "C" __attribute__((visibility("default"))) void* xcb_wait_for_reply(
    xcb_connection_t* Connection, unsigned int Request, xcb_generic_error_t** Error) {
  static const auto [Wait, HasError] = [] {
    void* Xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
    return std::pair(
        reinterpret_cast<TWaitForReply>(Xcb ? ::dlsym(Xcb, "xcb_wait_for_reply") : nullptr),
        reinterpret_cast<THasError>(Xcb ? ::dlsym(Xcb, "xcb_connection_has_error") : nullptr));
  }();
  if (!Wait || !HasError) std::abort();  // only libxcb's callers come here, with it loaded
  void* Reply = Wait(Connection, Request, Error);
  if (Reply || Exiting || ::gettid() != ::getpid()) return Reply;
  if (const int Broken = HasError(Connection)) {
    std::fprintf(stderr,
                 "quorvel: 画面との接続が切れました / the X11 connection broke (error %d)\n",
                 Broken);
    std::exit(1);
  }
  return Reply;
}
