#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace {
TErrorBox& CurrentBox() {
  static TErrorBox Box;
  return Box;
}
}  // namespace

void ShowErrorBox(const std::string& Message) {
  if (CurrentBox()) return CurrentBox()(Message);
  QMessageBox::critical(QApplication::activeWindow(), QGuiApplication::applicationDisplayName(),
                        QString::fromStdString(Message));
}

TErrorBox SetErrorBox(TErrorBox Box) { return std::exchange(CurrentBox(), std::move(Box)); }
