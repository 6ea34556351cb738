/*
 * Shows errors, warnings and questions in modal Qt message boxes, unless a replacement function is
 * set, which then gets the message instead. Errors and warnings share one replacement and
 * questions have their own; each stays in force until it is set again.
 */
#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace {
// A static inside a function is built at its first use, so it is ready even for calls made during
// static initialisation.
TErrorBox& CurrentBox() {
  static TErrorBox Box;
  return Box;
}
TQuestionBox& CurrentQuestionBox() {
  static TQuestionBox Box;
  return Box;
}
}  // namespace

void ShowErrorBox(const std::string& Message) {
  if (CurrentBox()) return CurrentBox()(Message);
  QMessageBox::critical(QApplication::activeWindow(), QGuiApplication::applicationDisplayName(),
                        QString::fromStdString(Message));
}

void ShowWarningBox(const std::string& Message) {
  if (CurrentBox()) return CurrentBox()(Message);
  QMessageBox::warning(QApplication::activeWindow(), QGuiApplication::applicationDisplayName(),
                       QString::fromStdString(Message));
}

TErrorBox SetErrorBox(TErrorBox Box) { return std::exchange(CurrentBox(), std::move(Box)); }

bool ShowQuestionBox(const std::string& Message, const std::string& Yes, const std::string& No) {
  // The replacement gets only Message, not the button texts.
  if (CurrentQuestionBox()) return CurrentQuestionBox()(Message);
  QMessageBox Box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                  QString::fromStdString(Message), QMessageBox::NoButton,
                  QApplication::activeWindow());
  QPushButton* YesButton = Box.addButton(QString::fromStdString(Yes), QMessageBox::AcceptRole);
  QPushButton* NoButton = Box.addButton(QString::fromStdString(No), QMessageBox::RejectRole);
  Box.setDefaultButton(YesButton);
  Box.setEscapeButton(NoButton);
  Box.exec();
  // Closing the box without a button counts as the escape button, so that gives false too.
  return Box.clickedButton() == YesButton;
}

TQuestionBox SetQuestionBox(TQuestionBox Box) {
  return std::exchange(CurrentQuestionBox(), std::move(Box));
}
