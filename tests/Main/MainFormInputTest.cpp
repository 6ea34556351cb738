// The main window on a real X server with a window manager: input that reaches it
// the way the window system delivers it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string>

#include "ErrorBox.h"
#include "MainForm.h"
#include "MainWindowFixture.h"
#include "TestFolder.h"

namespace {

// The main window shown and activated; no error box may come up.
class TMainFormInputTest : public TMainWindowFixture {
 public:
  TMainFormInputTest() { TBaseForm::SetCommandLine({"quorvel"}); }
  ~TMainFormInputTest() override {
    Form.reset();  // a close's error box counts too
    TBaseForm::SetCommandLine({});
    for (const std::string& Message : Errors) ADD_FAILURE() << "error box: " << Message;
  }
  void SetUp() override {
    Start();
    Form->activateWindow();
  }

  std::string Mem2Text() const { return Form->Mem2->toPlainText().toStdString(); }
};

// The middle button pastes the X selection: a change without a key, rendered.
TEST_F(TMainFormInputTest, AMiddleButtonPasteIsRendered) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());
  QGuiApplication::clipboard()->setText("x^2", QClipboard::Selection);
  QTest::mouseClick(Form->Mem1->viewport(), Qt::MiddleButton, {}, QPoint(5, 5));
  EXPECT_EQ(Form->Mem1->toPlainText().toStdString(), "x^2");
  EXPECT_EQ(Mem2Text(), "x^2");
}

// Keys that come from the window system: typed into the formula box, then Esc with
// the window itself focused closes it.
TEST_F(TMainFormInputTest, EscOnTheWindowAfterTypingCloses) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Form->Mem1->setFocus();
  for (char Typed : std::string("a+b")) QTest::keyClick(Form->windowHandle(), Typed);
  EXPECT_EQ(Mem2Text(), "a+b");
  Form->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), Form.get());
  QTest::keyClick(Form->windowHandle(), Qt::Key_Escape);
  EXPECT_FALSE(Form->isVisible());
}

// Counts the paint events a widget is sent.
class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget* Widget) { Widget->installEventFilter(this); }
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

// A key released in the formula box shows the new picture on the screen at once,
// and leaves the formula box's own repaint, which the key's press asked for, to
// the event loop.
TEST_F(TMainFormInputTest, AReleasedKeyShowsThePictureAndPaintsNothingElse) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Form->Mem1->setFocus();
  QCoreApplication::processEvents();
  TPaintCounter Mem1Paints(Form->Mem1->viewport());
  QKeyEvent Press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QApplication::sendEvent(Form->Mem1, &Press);
  QKeyEvent Release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
  QApplication::sendEvent(Form->Mem1, &Release);
  EXPECT_EQ(Mem2Text(), "x");
  EXPECT_EQ(Mem1Paints.Paints, 0);
  // What the screen shows where the paint box is, before any event is handled.
  const QPoint At = Form->PB1->mapToGlobal(QPoint(0, 0));
  const QImage Shown = Form->screen()
                           ->grabWindow(0, At.x(), At.y(), Form->PB1->width(), Form->PB1->height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  const QImage Painted = Form->PB1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(Shown, Painted);
  bool Inked = false;
  for (int Y = 0; Y < Painted.height() && !Inked; ++Y)
    for (int X = 0; X < Painted.width() && !Inked; ++X)
      Inked = Painted.pixel(X, Y) != qRgb(255, 255, 255);
  EXPECT_TRUE(Inked) << "the picture holds the formula";
  ASSERT_TRUE(QTest::qWaitFor([&] { return Mem1Paints.Paints > 0; }));
}

// A window that starts with a data file: the first keys typed once the window is
// there go into the formula box at the start of its first line, not to "フォント",
// the first control of the tab order.
class TMainFormFirstKeysTest : public TMainFormInputTest {
 public:
  void SetUp() override {
    WriteBytes(Folder / DataFileName, "1+2\r\nx");
    TMainFormInputTest::SetUp();
  }
};

TEST_F(TMainFormFirstKeysTest, TheFirstKeysGoToTheFormulaBox) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  // Elsewhere the blank would press a button, and "フォント" would wait for its dialog.
  ASSERT_EQ(QApplication::focusWidget(), Form->Mem1);
  EXPECT_EQ(Form->Mem1->textCursor().position(), 0);
  for (char Typed : std::string("y ")) QTest::keyClick(Form->windowHandle(), Typed);
  EXPECT_EQ(Form->Mem1->toPlainText().toStdString(), "y 1+2\nx");
  EXPECT_EQ(Mem2Text(), "y 1+2");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // no font dialog came up
  // The tab order is the written one: "フォント" first, then "コピー" and "メニュー".
  EXPECT_EQ(Form->BitBtn2->nextInFocusChain(), Form->BitBtn3);
  EXPECT_EQ(Form->BitBtn3->nextInFocusChain(), Form->BitBtn4);
}

}  // namespace
