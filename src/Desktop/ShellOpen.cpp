#include "ShellOpen.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

TUrlOpener& Opener() {
  static TUrlOpener Current;
  return Current;
}

// An address of one of the schemes the program hands out, or an invalid QUrl.
QUrl WebAddress(const std::string& Text) {
  if (Text.empty() || Text.front() == '-') return QUrl();
  const QUrl Url(QString::fromStdString(Text), QUrl::StrictMode);
  if (!Url.isValid()) return QUrl();
  const QString Scheme = Url.scheme().toLower();
  if ((Scheme == "http" || Scheme == "https") && !Url.host().isEmpty()) return Url;
  if (Scheme == "mailto" && !Url.path().isEmpty()) return Url;
  return QUrl();
}

// The address ShellOpen hands on for FileName; an invalid QUrl for a refusal.
QUrl OpenedAddress(const std::string& FileName) {
  QUrl Url;
  struct stat Info {};
  if (!FileName.empty() && ::stat(FileName.c_str(), &Info) == 0) {
    std::error_code Error;
    const std::filesystem::path Absolute = std::filesystem::absolute(FileName, Error);
    if (Error) return QUrl();
    Url = QUrl::fromLocalFile(
        QFile::decodeName(QByteArray::fromStdString(Absolute.lexically_normal().string())));
  } else {
    Url = WebAddress(FileName);
  }
  return Url;
}

// The program xdg-open where the desktop's open action is that program, else "".
QString XdgOpen() {
  // In a Flatpak sandbox Qt opens through the desktop portal instead.
  if (QFile::exists(QStringLiteral("/.flatpak-info"))) return QString();
  const QString Platform = QGuiApplication::platformName();
  if (Platform != "xcb" && !Platform.startsWith("wayland")) return QString();
  return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

// Runs Program on Url and tells Done whether it started and ended with success.
// The process has no parent: a QProcess destroyed while its program runs kills it,
// and a file manager that xdg-open waits for must outlive the window.
void RunOpener(const QString& Program, const QUrl& Url, QObject& Context,
               std::function<void(bool Opened)> Done) {
  auto* Process = new QProcess;
  Process->setProgram(Program);
  Process->setArguments({QString::fromUtf8(Url.toEncoded())});
  Process->setWorkingDirectory(QCoreApplication::applicationDirPath());
  Process->setStandardInputFile(QProcess::nullDevice());
  Process->setStandardOutputFile(QProcess::nullDevice());
  Process->setStandardErrorFile(QProcess::nullDevice());
  const QPointer<QObject> Alive(&Context);
  const auto End = [Process, Alive, Done](bool Opened) {
    if (Alive) Done(Opened);
    Process->deleteLater();
  };
  QObject::connect(Process, &QProcess::finished, Process,
                   [End](int Code, QProcess::ExitStatus Status) {
                     End(Status == QProcess::NormalExit && Code == 0);
                   });
  QObject::connect(Process, &QProcess::errorOccurred, Process, [End](QProcess::ProcessError Error) {
    if (Error == QProcess::FailedToStart) End(false);
  });
  Process->start();
}

}  // namespace

TUrlOpener SetUrlOpener(TUrlOpener NewOpener) {
  return std::exchange(Opener(), std::move(NewOpener));
}

bool ShellOpen(const std::string& FileName, const std::string& /*Parameters*/) {
  const QUrl Url = OpenedAddress(FileName);
  if (!Url.isValid()) return false;
  const TUrlOpener& Current = Opener();
  return Current ? Current(Url) : QDesktopServices::openUrl(Url);
}

bool ShellOpen(const std::string& FileName, const std::string& Parameters, QObject& Context,
               std::function<void(bool Opened)> Done) {
  const QString Program = Opener() ? QString() : XdgOpen();
  const QUrl Url = OpenedAddress(FileName);
  if (Program.isEmpty() || !Url.isValid()) {
    const bool Taken = ShellOpen(FileName, Parameters);
    QTimer::singleShot(0, &Context, [Done = std::move(Done), Taken] { Done(Taken); });
    return Taken;
  }
  RunOpener(Program, Url, Context, std::move(Done));
  return true;
}
