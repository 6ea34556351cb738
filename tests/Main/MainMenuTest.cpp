#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "AboutBox.h"
#include "ErrorBox.h"
#include "MainForm.h"
#include "Messages.h"
#include "QtFont.h"
#include "ShellOpen.h"
#include "SysCommand.h"
#include "TestFolder.h"
#include "Utils.h"

namespace {

// The main window and the About box as the program makes them, in a fresh folder.
class TMainMenuTest : public ::testing::Test {
 public:
  TMainMenuTest() : Here(Folder.Path()) {
    InstallFontSubstitutions();
    // Set before either form exists, so that a form using the name while it is constructed already
    // gets the path in the test folder.
    TBaseForm::SetSettingsFileName(Folder / "quorvel.ini");
    Form = std::make_unique<TMainForm>();
    Box = std::make_unique<TAboutBox>();
    Form->SetAboutBox(Box.get());
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  ~TMainMenuTest() override {
    // The window was given a bare pointer to the box, so it goes first. Left to the members' own
    // destruction, which runs in reverse order of declaration, the box would go first.
    Form.reset();
    Box.reset();
    TBaseForm::SetSettingsFileName("");
  }

  // Right button (or the menu key) at the middle of Target; true when the window's
  // menu came up.
  bool OpensTheMenu(QWidget* Target, QContextMenuEvent::Reason Reason = QContextMenuEvent::Mouse) {
    const QPoint At = Target->rect().center();
    QContextMenuEvent Event(Reason, At, Target->mapToGlobal(At));
    // sendEvent returns only after delivery, so the menu's visibility can be read on the next
    // line.
    QApplication::sendEvent(Target, &Event);
    const bool Open = Form->SystemMenu()->isVisible();
    // Hidden again so that a menu left open by one target can't count as a success for the next.
    Form->SystemMenu()->hide();
    return Open;
  }

  TTestFolder Folder;
  // Must stay declared after Folder, whose path its constructor takes.
  TInFolder Here;
  std::unique_ptr<TMainForm> Form;
  std::unique_ptr<TAboutBox> Box;
};

TEST_F(TMainMenuTest, TheWindowsPanelsAndBackgroundOpenItsMenu) {
  for (QWidget* Target : {static_cast<QWidget*>(Form->Pnl1), static_cast<QWidget*>(Form->PB1),
                          Form->Tab1, static_cast<QWidget*>(Form.get())}) {
    SCOPED_TRACE(Target->objectName().toStdString());
    EXPECT_TRUE(OpensTheMenu(Target));
  }
  // The formula box keeps its own menu of editing commands on the right button.
  EXPECT_FALSE(OpensTheMenu(Form->Mem1->viewport()));
}

// "メニュー" beside "コピー" opens the same menu under itself, by click and by the
// keyboard; it comes after "コピー" in the tab order, and its tooltip names the
// menu key.
TEST_F(TMainMenuTest, TheMenuButtonOpensTheMenuUnderItself) {
  QPushButton* Button = Form->BitBtn4;
  EXPECT_EQ(Button->objectName(), "BitBtn4");
  EXPECT_EQ(Button->parentWidget(), Form->Pnl1);
  EXPECT_EQ(Button->text(), "メニュー");
  EXPECT_EQ(Button->geometry(), QRect(168, 8, 75, 25));
  EXPECT_TRUE(Button->toolTip().contains("Menu")) << Button->toolTip().toStdString();
  EXPECT_EQ(Form->BitBtn2->nextInFocusChain(), Form->BitBtn3);
  EXPECT_EQ(Form->BitBtn3->nextInFocusChain(), Button);
  QMenu* Menu = Form->SystemMenu();
  QTest::mouseClick(Button, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Menu->isVisible(); }));
  const QPoint Under = Button->mapToGlobal(QPoint(0, Button->height()));
  // Right under the button, or above it where the screen has no room below.
  EXPECT_EQ(Menu->geometry().left(), Under.x());
  const QRect Place = Menu->geometry();
  EXPECT_TRUE(Place.top() == Under.y() || Place.bottom() < Button->mapToGlobal(QPoint(0, 0)).y())
      << Place.top() << " " << Under.y();
  Menu->hide();
  Button->setFocus();
  QTest::keyClick(Button, Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Menu->isVisible(); }));
  Menu->hide();
}

TEST_F(TMainMenuTest, TheMenuKeyOpensItWhereverTheFocusIs) {
  // The formula box's viewport, refused for the mouse in the test above, is accepted here: the
  // event's reason decides, not the widget alone.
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

TEST_F(TMainMenuTest, TheAboutEntryShowsTheBoxModallyOverTheWindow) {
  bool Modal = false;
  QTimer WhileUp;
  WhileUp.setInterval(0);
  // A modal box can hold trigger() in its own event loop, so the check runs from a timer inside
  // that loop. Ticks before the box is visible do nothing; the first one after stops the timer,
  // records the state and sends Escape to close the box. If the box never appears, Modal stays
  // false and the test fails.
  QObject::connect(&WhileUp, &QTimer::timeout, Box.get(), [&] {
    if (!Box->isVisible()) return;
    WhileUp.stop();
    Modal = QApplication::activeModalWidget() == Box.get() && Box->isModal();
    QTest::keyClick(Box.get(), Qt::Key_Escape);
  });
  WhileUp.start();
  // The About entry is the last but one: with 10 actions, index 8. The order test below pins this
  // place.
  Form->SystemMenu()->actions().at(Form->SystemMenu()->actions().size() - 2)->trigger();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(Modal);
  EXPECT_FALSE(Box->isVisible());
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(Box->lblCopy->text().toStdString(), ExeBaseName());
}

// The menu's entries, a separator as "-".
QStringList EntryTexts(QMenu* Menu) {
  QStringList Texts;
  // Separators keep their slot, so an index in this list is also the index in actions().
  for (QAction* Entry : Menu->actions()) Texts << (Entry->isSeparator() ? "-" : Entry->text());
  return Texts;
}

// Returns the first exact match, with any mnemonic such as "(&C)" counted as part of the text, or
// null when there is none.
QAction* Entry(QMenu* Menu, const char* Text) {
  for (QAction* Action : Menu->actions())
    if (Action->text() == QString::fromUtf8(Text)) return Action;
  return nullptr;
}

TEST_F(TMainMenuTest, CopyAsLatexAndMathMLComeBeforeTheProgramsCommands) {
  const QStringList Texts = EntryTexts(Form->SystemMenu());
  const qsizetype Latex = Texts.indexOf(QString::fromUtf8("LaTeX としてコピー"));
  ASSERT_GE(Latex, 0) << Texts.join('|').toStdString();
  EXPECT_EQ(Texts.value(Latex + 1), QString::fromUtf8("MathML としてコピー"));
  const qsizetype Svg = Texts.indexOf(QString::fromUtf8("SVG としてコピー"));
  // The SVG entry is optional. When it is absent indexOf gives -1 and its position isn't checked.
  if (Svg >= 0) {
    EXPECT_EQ(Svg + 1, Latex);
  }
  // After the window's commands, before the program's, which still end the menu.
  EXPECT_GT(Latex, Texts.indexOf(QString::fromUtf8("閉じる(&C)")));
  ASSERT_GE(Texts.size(), 3);
  EXPECT_EQ(Texts.mid(Texts.size() - 3), QStringList({"-", QString::fromUtf8("バージョン情報"),
                                                      QString::fromUtf8("インストールフォルダ")}));
  // The closing separator sits at size - 3, so both copy entries must come before it: with 12
  // entries it is at 9, and LaTeX can be at 7 at most.
  EXPECT_LT(Latex + 1, Texts.size() - 3);
}

TEST_F(TMainMenuTest, CopyAsLatexAndMathMLTakeTheCaretsLine) {
  Form->Mem1->setPlainText("x\n(a*b)/c\n");
  Form->Mem1->setTextCursor(QTextCursor(Form->Mem1->document()->findBlockByNumber(1)));
  QClipboard* Clipboard = QGuiApplication::clipboard();
  const std::string MathML =
      "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" displaystyle=\"true\"><mfrac>"
      "<mrow displaystyle=\"true\" scriptlevel=\"0\"><mo stretchy=\"true\">(</mo><mrow>"
      "<mi mathvariant=\"normal\">a</mi><mo>\u00D7</mo><mi mathvariant=\"normal\">b</mi>"
      "</mrow><mo stretchy=\"true\">)</mo></mrow>"
      "<mi mathvariant=\"normal\" displaystyle=\"true\" scriptlevel=\"0\">c</mi></mfrac></math>";

  Entry(Form->SystemMenu(), "LaTeX としてコピー")->trigger();
  EXPECT_EQ(Clipboard->text().toStdString(),
            "\\frac{\\left(\\mathrm{a}\\times\\mathrm{b}\\right)}{\\mathrm{c}}");

  Entry(Form->SystemMenu(), "MathML としてコピー")->trigger();
  const QMimeData* Data = Clipboard->mimeData();
  ASSERT_NE(Data, nullptr);
  EXPECT_EQ(Data->data("application/mathml+xml").toStdString(), MathML);
  EXPECT_EQ(Data->text().toStdString(), MathML);

  // A line without a formula leaves the clipboard as it was.
  Form->Mem1->setTextCursor(QTextCursor(Form->Mem1->document()->findBlockByNumber(2)));
  Clipboard->setText("kept");
  Entry(Form->SystemMenu(), "LaTeX としてコピー")->trigger();
  Entry(Form->SystemMenu(), "MathML としてコピー")->trigger();
  EXPECT_EQ(Clipboard->text(), "kept");
}

// "インストールフォルダ" where the desktop cannot open the folder says so in a box
// that names the folder.
TEST_F(TMainMenuTest, AProgramFolderThatCannotBeOpenedIsToldInABox) {
  std::vector<std::string> Shown;
  const TErrorBox PreviousBox =
      SetErrorBox([&](const std::string& Message) { Shown.push_back(Message); });
  std::vector<QUrl> Asked;
  const TUrlOpener PreviousOpener = SetUrlOpener([&](const QUrl& Url) {
    Asked.push_back(Url);
    return false;
  });
  Form->SystemMenu()->findChild<QAction*>("FolderItem")->trigger();
  const bool Told = QTest::qWaitFor([&] { return !Shown.empty(); });
  SetUrlOpener(PreviousOpener);
  SetErrorBox(PreviousBox);
  ASSERT_TRUE(Told);
  EXPECT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Asked, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(ExeFolder()))});
  EXPECT_EQ(Shown[0], CannotOpenFolderText(ExeFolder()));
  EXPECT_NE(Shown[0].find("\"" + ExeFolder() + "\""), std::string::npos) << Shown[0];
}

// The manual page of the window names every entry that the program adds to the
// window's menu (those after the window commands), as the menu shows it.
TEST_F(TMainMenuTest, TheManualPageNamesEveryEntryOfTheMenu) {
  std::ifstream In(QUORVEL_MAN_DIR "/quorvel.1", std::ios::binary);
  std::ostringstream Page;
  Page << In.rdbuf();
  // A page that couldn't be opened leaves the stream empty, so this catches a wrong path too.
  ASSERT_FALSE(Page.str().empty());
  const QList<QAction*> Items = Form->SystemMenu()->actions();
  qsizetype First = 0;
  for (qsizetype I = 0; I < Items.size(); ++I)
    if (Items[I]->text() == QString::fromUtf8("閉じる(&C)")) First = I + 1;
  // A match sets First to at least 1, so 0 means the closing window command wasn't found.
  ASSERT_GT(First, 0);
  int Named = 0;
  for (qsizetype I = First; I < Items.size(); ++I) {
    if (Items[I]->isSeparator()) continue;
    // \(dq is the roff escape for a double quote, so the page must hold the entry's whole text
    // between two of them.
    const std::string Quoted = "\\(dq" + Items[I]->text().toStdString() + "\\(dq";
    EXPECT_NE(Page.str().find(Quoted), std::string::npos) << Items[I]->text().toStdString();
    ++Named;
  }
  // Named counts the entries checked, found or not, so the loop can't pass by having had nothing
  // to look at.
  EXPECT_GE(Named, 2);
}

}  // namespace
