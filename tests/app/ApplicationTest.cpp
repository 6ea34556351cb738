/*
 * Checks how the application object treats errors, signals, its desktop name and translations,
 * inside a running Qt application that must exist before the tests start. Errors are observed by
 * swapping the error box for one that records messages. Signals are raised in the test process
 * itself, and the tests then run the event loop until the window has closed and count its close
 * events.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Application.h"
#include "ErrorBox.h"

namespace {

class TErrorBoxTest : public ::testing::Test {
 public:
  TErrorBoxTest() {
    // SetErrorBox hands back the box it replaces, which the destructor reinstates. The lambda
    // holds this, so it must not stay installed after the fixture is gone.
    Previous = SetErrorBox([this](const std::string& Message) { Shown.push_back(Message); });
  }
  ~TErrorBoxTest() override { SetErrorBox(Previous); }
  std::vector<std::string> Shown;
  TErrorBox Previous;
};

// Throws from its event handler on the first event, handles the rest.
class TThrowingObject : public QObject {
 public:
  bool event(QEvent* Event) override {
    if (Event->type() != QEvent::User) return QObject::event(Event);
    // Counted before the throw, so the second delivery sees 2 and returns true.
    ++Events;
    if (Events == 1) throw std::runtime_error("Cannot write \"quorvel.dat\": Disk full");
    return true;
  }
  int Events = 0;
};

TEST_F(TErrorBoxTest, AnErrorEscapingAHandlerIsShownAndTheProgramGoesOn) {
  TThrowingObject Object;
  QEvent Event(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(&Object, &Event));
  ASSERT_EQ(Shown, std::vector<std::string>{"Cannot write \"quorvel.dat\": Disk full"});
  EXPECT_TRUE(QCoreApplication::sendEvent(&Object, &Event));
  EXPECT_EQ(Object.Events, 2);
  EXPECT_EQ(Shown.size(), 1u);
}

class TCountingWindow : public QWidget {
 public:
  int CloseEvents = 0;

 protected:
  void closeEvent(QCloseEvent* Event) override {
    ++CloseEvents;
    QWidget::closeEvent(Event);
  }
};

class TSignalCloserTest : public ::testing::TestWithParam<int> {};

TEST_P(TSignalCloserTest, ClosesTheWindowAsItsCloseBox) {
  TCountingWindow Window;
  Window.show();
  // Declared after Window, so it is destroyed first, while the address it was given is still
  // valid.
  TSignalCloser Closer(&Window);
  ::raise(GetParam());  // the process would end here if the signal were not caught
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Window.isVisible(); }));
  EXPECT_EQ(Window.CloseEvents, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, TSignalCloserTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT));

TEST(SignalCloserWithDialog, ClosesAModalDialogFirst) {
  TCountingWindow Window;
  Window.show();
  TSignalCloser Closer(&Window);
  QDialog Dialog(&Window);
  // Armed before exec(), which blocks: the timer fires in the dialog's own event loop, so the
  // signal arrives while the dialog is open.
  QTimer::singleShot(50, [] { ::raise(SIGTERM); });
  EXPECT_EQ(Dialog.exec(), QDialog::Rejected);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Window.isVisible(); }));
  EXPECT_EQ(Window.CloseEvents, 1);
}

// The window system matches the windows to the installed desktop entry by this name.
TEST(ApplicationIdentity, DesktopFileNameNamesTheDesktopEntry) {
  const std::filesystem::path Entry = QUORVEL_DESKTOP_ENTRY;
  EXPECT_EQ(QGuiApplication::desktopFileName().toStdString() + ".desktop",
            Entry.filename().string());
  EXPECT_TRUE(std::filesystem::exists(Entry)) << Entry;
}

// Qt's own texts follow the user's language: the edit box's menu and the colour
// dialog of a Japanese user are Japanese.
TEST(QtTranslations, FollowTheLocale) {
  auto* Application = static_cast<TApplication*>(QCoreApplication::instance());
  ASSERT_TRUE(Application->LoadQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan)));
  // translate() returns the source text when no translator has an entry, so a result that differs
  // shows the catalogue was loaded.
  const QString Undo = QCoreApplication::translate("QWidgetTextControl", "&Undo");
  const QString Colour = QCoreApplication::translate("QColorDialog", "Select Color");
  EXPECT_NE(Undo, "&Undo");
  EXPECT_TRUE(Undo.contains(QString::fromUtf8("元に戻す"))) << Undo.toStdString();
  EXPECT_NE(Colour, "Select Color");
  // The C locale is expected to load nothing and to drop the Japanese texts, which leaves later
  // tests with the source texts.
  EXPECT_FALSE(Application->LoadQtTranslations(QLocale(QLocale::C)));
  EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "&Undo"), "&Undo");
}

}  // namespace
