// The main window used from the keyboard and through assistive technology: its
// window-wide keys, and what QAccessible tells a screen reader about its controls.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QTextCursor>
#include <memory>
#include <vector>

#include "ErrorBox.h"
#include "Graph.h"
#include "Layout.h"
#include "MainForm.h"
#include "MainWindowFixture.h"
#include "QtFont.h"
#include "TestFolder.h"

namespace {

// A shown, active main window in a fresh current folder with its own settings file.
class TMainAccessTest : public TMainWindowFixture {
 public:
  // Window-wide shortcuts fire only in an active window, so the constructor waits for the
  // activation before it gives Mem1 the focus and a test sends its first key.
  TMainAccessTest() {
    Form = std::make_unique<TMainForm>();
    Form->show();
    QApplication::setActiveWindow(Form.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->Mem1->setFocus();
  }

  // Sends a press and a release for each character, so what the window does at a key's release
  // runs once per character.
  void Type(const char* Text) { QTest::keyClicks(Form->Mem1, Text); }
  void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers) {
    QTest::keyClick(Form->Mem1, Key, Modifiers);
  }
  // Reads the name as a screen reader gets it, through the accessible interface and not from a
  // property of the widget. The interface is used unchecked, so Object must have one.
  static QString Name(QObject* Object) {
    return QAccessible::queryAccessibleInterface(Object)->text(QAccessible::Name);
  }
};

constexpr Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

TEST_F(TMainAccessTest, CtrlShiftCCopiesThePictureAndCtrlCStillCopiesText) {
  Type("a/b");
  QClipboard* Clipboard = QGuiApplication::clipboard();
  Clipboard->setText("before");
  Press(Qt::Key_C, CtrlShift);
  // The clipboard held only text before the chord, so a picture of the formula's size can only
  // come from Ctrl+Shift+C.
  const QImage Picture = Clipboard->image();
  EXPECT_EQ(Picture.size(), QSize(RectWidth(Form->FormulaRect), RectHeight(Form->FormulaRect)));
  EXPECT_EQ(Form->Mem1->toPlainText(), "a/b");

  // The formula box's own keys: Ctrl+A, Ctrl+C copy its text, Ctrl+V pastes it.
  Press(Qt::Key_A, Qt::ControlModifier);
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard->text(), "a/b");
  // Ctrl+End drops the selection that Ctrl+A made. The paste then appends, and "a/b" becomes
  // "a/ba/b"; over the selection it would put back the same text and prove nothing.
  Press(Qt::Key_End, Qt::ControlModifier);
  Press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Form->Mem1->toPlainText(), "a/ba/b");
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TMainAccessTest, CtrlShiftFChoosesTheFont) {
  int Runs = 0;
  // Runner answers in place of the dialog: it sets a height of 24 and returns true, which counts
  // as a confirmed choice.
  Form->FontDialog1->Runner = [&](TFont& Font) {
    ++Runs;
    Font.Height = 24;
    return true;
  };
  Press(Qt::Key_F, CtrlShift);
  EXPECT_EQ(Runs, 1);
  EXPECT_EQ(Form->Surface->Canvas().Font.Height, 24);
}

TEST_F(TMainAccessTest, CtrlQClosesAndSavesAsEscDoes) {
  Type("1+2");
  Press(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(Form->isVisible());
  Form.reset();
  EXPECT_EQ(ReadBytes(Folder / DataFileName), "1+2");
}

TEST_F(TMainAccessTest, ButtonsNameTheirKeysInTooltipsAndKeepTheirCaptions) {
  const struct {
    QPushButton* Button;
    const char* Caption;
    const char* Keys;
  } Cases[] = {{Form->BitBtn3, "コピー", "Ctrl+Shift+C"},
               {Form->BitBtn2, "フォント", "Ctrl+Shift+F"}};
  for (const auto& Case : Cases) {
    EXPECT_EQ(Case.Button->text(), Case.Caption);
    EXPECT_TRUE(Case.Button->toolTip().contains(Case.Keys)) << Case.Button->toolTip().toStdString();
  }
}

TEST_F(TMainAccessTest, ThePictureIsNamedByItsLinearText) {
  Type("(a)+b");
  // The linear text drops the brackets around a single name: "(a)+b" is named "a+b".
  EXPECT_EQ(Name(Form->PB1), "a+b");
  Type("/c");
  EXPECT_EQ(Name(Form->PB1), "a+b/c");
  Press(Qt::Key_Return, {});
  EXPECT_EQ(Name(Form->PB1), "");  // an empty line: no formula
}

TEST_F(TMainAccessTest, EditBoxesAndSpinEditsHaveNamesAndLabels) {
  EXPECT_FALSE(Name(Form->Mem1).isEmpty());
  EXPECT_FALSE(Name(Form->Mem2).isEmpty());
  EXPECT_NE(Name(Form->Mem1), Name(Form->Mem2));
  // In the order of Spins(), so that index K pairs a label with its spin edit.
  const std::array<QLabel*, 8> Labels = {Form->Lbl01, Form->Lbl02, Form->Lbl03, Form->Lbl04,
                                         Form->Lbl05, Form->Lbl06, Form->Lbl07, Form->Lbl08};
  for (int K = 0; K < 8; ++K) {
    TSpinEdit* Spin = Form->Spins()[K];
    EXPECT_EQ(Labels[K]->buddy(), Spin) << K;
    EXPECT_EQ(Name(Spin), Labels[K]->text()) << K;
    QAccessibleInterface* Label = QAccessible::queryAccessibleInterface(Labels[K]);
    // A relation is matched by the object behind the interface, so Labelled tells whether this
    // very label is among those reported for the spin edit.
    bool Labelled = false;
    for (const auto& [Other, Relation] :
         QAccessible::queryAccessibleInterface(Spin)->relations(QAccessible::Label))
      Labelled = Labelled || Other->object() == Label->object();
    EXPECT_TRUE(Labelled) << K;
  }
}

}  // namespace
