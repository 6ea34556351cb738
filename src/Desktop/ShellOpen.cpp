#include "ShellOpen.h"

#include <sys/stat.h>

#include <QDesktopServices>
#include <QFile>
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

}  // namespace

TUrlOpener SetUrlOpener(TUrlOpener NewOpener) {
  return std::exchange(Opener(), std::move(NewOpener));
}

bool ShellOpen(const std::string& FileName, const std::string& /*Parameters*/) {
  QUrl Url;
  struct stat Info {};
  if (!FileName.empty() && ::stat(FileName.c_str(), &Info) == 0) {
    std::error_code Error;
    const std::filesystem::path Absolute = std::filesystem::absolute(FileName, Error);
    if (Error) return false;
    Url = QUrl::fromLocalFile(
        QFile::decodeName(QByteArray::fromStdString(Absolute.lexically_normal().string())));
  } else {
    Url = WebAddress(FileName);
  }
  if (!Url.isValid()) return false;
  const TUrlOpener& Current = Opener();
  return Current ? Current(Url) : QDesktopServices::openUrl(Url);
}
