// The main window on a real X server with a window manager: input that reaches it
// the way the window system delivers it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string>

#include "ErrorBox.h"
#include "MainForm.h"
#include "TestFolder.h"

namespace {

class TMainFormInputTest : public ::testing::Test {
 public:
  TMainFormInputTest() : Here(Folder.Path()) {
    TBaseForm::SetSettingsFileName(Folder / "quorvel.ini");
    TBaseForm::SetCommandLine({"quorvel"});
    PreviousBox = SetErrorBox([](const std::string& Message) { ADD_FAILURE() << Message; });
    Form = std::make_unique<TMainForm>();
    Form->show();
    Form->activateWindow();
  }
  ~TMainFormInputTest() override {
    Form.reset();
    SetErrorBox(PreviousBox);
    TBaseForm::SetCommandLine({});
    TBaseForm::SetSettingsFileName("");
  }

  std::string Mem2Text() const { return Form->Mem2->toPlainText().toStdString(); }

  TTestFolder Folder;
  TInFolder Here;
  TErrorBox PreviousBox;
  std::unique_ptr<TMainForm> Form;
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

}  // namespace
