#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <memory>

#include "AboutBox.h"
#include "MainForm.h"
#include "QtFont.h"
#include "SysCommand.h"
#include "TestFolder.h"
#include "Utils.h"

namespace {

// The main window and the About box as the program makes them, in a fresh folder.
class MainMenuTest : public ::testing::Test {
 protected:
  MainMenuTest() : Here(Folder.Path()) {
    InstallFontSubstitutions();
    TBaseForm::SetSettingsFileName(Folder / "quorvel.ini");
    Form = std::make_unique<TMainForm>();
    Box = std::make_unique<TAboutBox>();
    Form->SetAboutBox(Box.get());
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  ~MainMenuTest() override {
    Form.reset();
    Box.reset();
    TBaseForm::SetSettingsFileName("");
  }

  // Right button (or the menu key) at the middle of Target; true when the window's
  // menu came up.
  bool OpensTheMenu(QWidget* Target, QContextMenuEvent::Reason Reason = QContextMenuEvent::Mouse) {
    const QPoint At = Target->rect().center();
    QContextMenuEvent Event(Reason, At, Target->mapToGlobal(At));
    QApplication::sendEvent(Target, &Event);
    const bool Open = Form->SystemMenu()->isVisible();
    Form->SystemMenu()->hide();
    return Open;
  }

  TTestFolder Folder;
  TInFolder Here;
  std::unique_ptr<TMainForm> Form;
  std::unique_ptr<TAboutBox> Box;
};

TEST_F(MainMenuTest, TheWindowsPanelsAndBackgroundOpenItsMenu) {
  for (QWidget* Target : {static_cast<QWidget*>(Form->Pnl1), static_cast<QWidget*>(Form->PB1),
                          Form->Tab1, static_cast<QWidget*>(Form.get())}) {
    SCOPED_TRACE(Target->objectName().toStdString());
    EXPECT_TRUE(OpensTheMenu(Target));
  }
  // The formula box keeps its own menu of editing commands on the right button.
  EXPECT_FALSE(OpensTheMenu(Form->Mem1->viewport()));
}

TEST_F(MainMenuTest, TheMenuKeyOpensItWhereverTheFocusIs) {
  for (QWidget* Target : {static_cast<QWidget*>(Form->Mem1), Form->Mem1->viewport(),
                          static_cast<QWidget*>(Form->Mem2), static_cast<QWidget*>(Form->Spin01),
                          static_cast<QWidget*>(Form.get())}) {
    SCOPED_TRACE(Target->objectName().toStdString());
    EXPECT_TRUE(OpensTheMenu(Target, QContextMenuEvent::Keyboard));
  }
  // Not for another window, such as the About box.
  Box->show();
  EXPECT_FALSE(OpensTheMenu(Box.get(), QContextMenuEvent::Keyboard));
  Box->hide();
}

TEST_F(MainMenuTest, TheAboutEntryShowsTheBoxModallyOverTheWindow) {
  bool Modal = false;
  QTimer WhileUp;
  WhileUp.setInterval(0);
  QObject::connect(&WhileUp, &QTimer::timeout, Box.get(), [&] {
    if (!Box->isVisible()) return;
    WhileUp.stop();
    Modal = QApplication::activeModalWidget() == Box.get() && Box->isModal();
    QTest::keyClick(Box.get(), Qt::Key_Escape);
  });
  WhileUp.start();
  Form->SystemMenu()->actions().at(Form->SystemMenu()->actions().size() - 2)->trigger();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(Modal);
  EXPECT_FALSE(Box->isVisible());
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(Box->lblCopy->text().toStdString(), ExeBaseName());
}

}  // namespace
