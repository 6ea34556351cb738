/*
 * Drives a TMainForm with keys, clicks, drops, input method events and closes, and checks what
 * comes out: the picture, the linear text in Mem2, the clipboard, the files and the error
 * messages. Start shows a window and Stop destroys it, which also saves, so a test reads the saved
 * files only after Stop or a close. Rendered results are compared with RectOf, which renders a
 * formula apart from the window, or with pictures grabbed earlier. The safety tests add a data
 * folder of their own and a scripted answer to the restore question.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "EndedCopy.h"
#include "ErrorBox.h"
#include "Graph.h"
#include "Journal.h"
#include "Layout.h"
#include "LongLineMemo.h"
#include "MainForm.h"
#include "MainWindowFixture.h"
#include "Messages.h"
#include "QtFont.h"
#include "Render.h"
#include "TestFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string Japanese = "\xE3\x81\x82\xE4\xBA\x9C";  // "あ亜" in UTF-8

// A main window in a fresh current folder, with its own settings file and error
// boxes recorded instead of shown.
class TMainFormTest : public TMainWindowFixture {
 public:
  std::string DataFile() const { return Folder / DataFileName; }

  // Destroying the window runs its close as well: the data file and the settings are written
  // before this returns, or an error is recorded in Errors.
  void Stop() { Form.reset(); }

  // Puts the caret at the start of Line and clicks there, as the user does.
  void ClickLine(int Line) {
    // The caret is set first because cursorRect then gives the place of the line, in the
    // coordinates of the viewport, which is the widget that takes the click. This works for an
    // empty line too.
    QTextCursor Cursor(Form->Mem1->document()->findBlockByNumber(Line));
    Form->Mem1->setTextCursor(Cursor);
    QPoint Place = Form->Mem1->cursorRect().center();
    QTest::mouseClick(Form->Mem1->viewport(), Qt::LeftButton, {}, Place);
  }

  std::string Mem2Text() const { return Form->Mem2->toPlainText().toStdString(); }

  // The rectangle of Text rendered alone in Surface's font.
  TRect RectOf(const std::string& Text) {
    // The font is copied because the rectangle depends on it; a test that changes the font gets a
    // matching expectation. The rectangle is not cut to the 1000 x 1000 scratch bitmap: the test
    // with 400 terms compares the full width of its formula with it.
    TBitmap Scratch(1000, 1000);
    Scratch.Canvas().Font = Form->Surface->Canvas().Font;
    std::string LinearText;
    TRect Rect{0, 0, -1, -1};
    RenderFormula(Text, LinearText, Scratch.Canvas(), Rect);
    return Rect;
  }

  // The loops include the last row and column, since bottom() and right() of a QRect lie inside
  // it. The mask drops the alpha byte, so only the colour counts. An empty area counts as white.
  static bool AllWhite(const QImage& Image, QRect Area) {
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
      for (int X = Area.left(); X <= Area.right(); ++X)
        if ((Image.pixel(X, Y) & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
  }
  static bool AllWhite(const QImage& Image) { return AllWhite(Image, Image.rect()); }
};

TEST_F(TMainFormTest, FirstStartInAnEmptyFolder) {
  Start();
  EXPECT_EQ(Form->objectName(), "MainForm");
  EXPECT_EQ(Form->windowTitle(), "Quorvel");
  EXPECT_EQ(Form->frameGeometry(), QRect(359, 449, 303, 300));
  // The smallest size is meant for the whole frame: the client's minimum plus what the frame adds
  // must give 300 x 300.
  EXPECT_EQ(Form->minimumSize() + (Form->frameGeometry().size() - Form->size()), QSize(300, 300));
  EXPECT_EQ(Form->font().family(), "ＭＳ ゴシック");
  EXPECT_EQ(Form->font().pixelSize(), 13);

  EXPECT_EQ(Form->Page->currentWidget(), Form->Tab1);
  EXPECT_EQ(Form->Page->tabText(0), "MAIN");
  EXPECT_EQ(Form->Page->tabText(1), "CONF");
  EXPECT_EQ(Form->Page12->currentWidget(), Form->Tab11);
  EXPECT_EQ(Form->Page12->tabText(0), "BMP");
  EXPECT_EQ(Form->Page12->tabText(1), "STR");
  EXPECT_EQ(Form->BitBtn1->text(), "設定");
  EXPECT_EQ(Form->BitBtn2->text(), "フォント");
  EXPECT_EQ(Form->BitBtn3->text(), "コピー");
  EXPECT_EQ(Form->BitBtn2->geometry(), QRect(8, 8, 75, 25));
  EXPECT_EQ(Form->BitBtn3->geometry(), QRect(88, 8, 75, 25));
  EXPECT_EQ(Form->BitBtn1->geometry(), QRect(208, 176, 75, 25));
  EXPECT_EQ(Form->Pnl1->geometry(), QRect(0, 0, Form->width(), 41));

  const char* Captions[8] = {"(,)の幅",
                             "Nodeと+-*の隙間",
                             "Nodeと/の縦の隙間",
                             "Nodeと/の横幅の余分",
                             "Nodeと(,)の横の隙間",
                             "Nodeと(,)の縦の隙間(未実装)",
                             "Nodeと√の隙間",
                             "ルートのひげの基本長"};
  for (int K = 0; K < 8; ++K) {
    // The rows are 24 pixels apart, so the last spin edit (K = 7) lies at y = 8 + 168 = 176 and
    // its label at 16 + 168 = 184. Object names count from 1, hence K + 1.
    TSpinEdit* Spin = Form->Spins()[K];
    EXPECT_EQ(Spin->objectName(), QString("Spin0%1").arg(K + 1));
    EXPECT_EQ(Spin->Value(), 5);
    EXPECT_EQ(Spin->MinValue(), 0);
    EXPECT_EQ(Spin->MaxValue(), 50);
    EXPECT_EQ(Spin->geometry(), QRect(8, 8 + 24 * K, 49, 22));
    auto* Label = Form->findChild<QLabel*>(QString("Lbl0%1").arg(K + 1));
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->text(), Captions[K]);
    EXPECT_EQ(Label->pos(), QPoint(64, 16 + 24 * K));
  }
  // The show has applied the spin edits' values. A show that breaks off before that leaves 10 in
  // the first place, as the tests with an unreadable data file check.
  EXPECT_EQ(LayoutParams, (TLayoutParams{5, 5, 5, 5, 5, 5, 5, 5}));

  for (const char* Name : {"Pnl1", "Page", "Tab1", "Tab2", "Mem1", "SP1", "Page12", "Tab11",
                           "Tab12", "PB1", "Mem2", "FontDialog1", "BitBtn1"})
    EXPECT_NE(Form->findChild<QObject*>(Name), nullptr) << Name;
  EXPECT_EQ(Form->Mem1->parentWidget(), Form->SP1);
  EXPECT_EQ(Form->SP1->orientation(), Qt::Vertical);
  EXPECT_EQ(Form->Mem1->height(), 81);
  for (QPlainTextEdit* Memo : {Form->Mem1, Form->Mem2}) {
    EXPECT_TRUE(Memo->toPlainText().isEmpty());
    EXPECT_EQ(Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  }

  // A larger window gives the room to the result pages.
  const QSize PaintBox = Form->PB1->size();
  // The 200 x 100 pixels must go to the paint box alone, while Mem1 keeps its height of 81. The
  // events are processed first so that the new layout is in place.
  Form->resize(Form->size() + QSize(200, 100));
  QCoreApplication::processEvents();
  EXPECT_EQ(Form->Mem1->height(), 81);
  EXPECT_EQ(Form->PB1->size(), PaintBox + QSize(200, 100));
  Form->resize(Form->size() - QSize(200, 100));

  // With this attribute Qt does not clear the background before a paint, so the paint box has to
  // fill every pixel itself, the white ones included.
  EXPECT_TRUE(Form->PB1->testAttribute(Qt::WA_OpaquePaintEvent));
  EXPECT_TRUE(AllWhite(Form->PB1->grab().toImage()));
  // Without a formula the rectangle is that of the whole paint box, not an empty one. Later tests
  // use this to recognize a line that builds nothing.
  EXPECT_EQ(Form->FormulaRect, Form->PB1->ClientRect());
  QSize Screen = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(Form->Surface->Width(), Screen.width());
  EXPECT_EQ(Form->Surface->Height(), Screen.height());
  EXPECT_EQ(Form->Surface->Canvas().Font, TFont{});  // "ＭＳ ゴシック", 13 px
}

TEST_F(TMainFormTest, TypingAndClickingRenderTheCaretLine) {
  Start();
  Form->Mem1->setFocus();
  // No explicit render is needed here: the release of each key renders the line that holds the
  // caret.
  QTest::keyClicks(Form->Mem1, "a+b");
  EXPECT_EQ(Mem2Text(), "a+b");
  EXPECT_EQ(Form->FormulaRect, RectOf("a+b"));
  EXPECT_FALSE(AllWhite(Form->PB1->grab().toImage()));

  QTest::keyClick(Form->Mem1, Qt::Key_Return);
  EXPECT_EQ(Mem2Text(), "");  // the new, empty line
  EXPECT_EQ(Form->FormulaRect, Form->PB1->ClientRect());
  EXPECT_TRUE(AllWhite(Form->PB1->grab().toImage()));
  QTest::keyClicks(Form->Mem1, "x");
  EXPECT_EQ(Mem2Text(), "x");

  ClickLine(0);
  EXPECT_EQ(Mem2Text(), "a+b");
  EXPECT_EQ(Form->FormulaRect, RectOf("a+b"));

  // A line of blanks and "(" builds no formula.
  Form->Mem1->setPlainText("  ((");
  ClickLine(0);
  EXPECT_EQ(Mem2Text(), "");
  EXPECT_EQ(Form->FormulaRect, Form->PB1->ClientRect());
}

TEST_F(TMainFormTest, TheLinearTextIsSetOnlyWhenItDiffersFromWhatMem2Shows) {
  Start();
  Form->Mem1->setFocus();
  QTest::keyClicks(Form->Mem1, "a+b");
  // The revision of a document rises with each change to it, so an equal number later shows that
  // Mem2 was not set again, even to the same text.
  const int Revision = Form->Mem2->document()->revision();
  // Moving the caret within the line renders the same linear text again.
  QTest::keyClick(Form->Mem1, Qt::Key_Left);
  QTest::keyClick(Form->Mem1, Qt::Key_Home);
  EXPECT_EQ(Form->Mem2->document()->revision(), Revision);
  EXPECT_EQ(Mem2Text(), "a+b");
  // A user's edit in Mem2 is replaced at the next render.
  Form->Mem2->setPlainText("edited");
  QTest::keyClick(Form->Mem1, Qt::Key_End);
  EXPECT_EQ(Mem2Text(), "a+b");
}

// A render of a line whose text, font, parameters and paint box have not changed
// since the last one shows what a fresh render shows: the same picture, rectangle
// and linear text; a change of any of them, or a copy that drew on a grown
// surface, renders afresh.
TEST_F(TMainFormTest, ACaretMoveWithinTheLineShowsWhatARenderShows) {
  Start();
  QClipboard* Clipboard = QGuiApplication::clipboard();
  Form->Mem1->setFocus();
  QTest::keyClicks(Form->Mem1, "(a+b)/c");
  // The grabbed picture, the rectangle and the copied image of this first render are the reference
  // for the later checks.
  const QImage Shown = Form->PB1->grab().toImage();
  const TRect Rect = Form->FormulaRect;
  QTest::mouseClick(Form->BitBtn3, Qt::LeftButton);
  const QImage Copied = Clipboard->image();
  // Checks the copy too, because the image on the clipboard comes from the surface and could
  // differ from what the paint box shows.
  const auto ExpectAsRendered = [&] {
    EXPECT_EQ(Form->PB1->grab().toImage(), Shown);
    EXPECT_EQ(Form->FormulaRect, Rect);
    EXPECT_EQ(Mem2Text(), "(a+b)/c");
    QTest::mouseClick(Form->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(Clipboard->image(), Copied);
  };
  Form->Mem1->setFocus();
  QTest::keyClick(Form->Mem1, Qt::Key_Left);
  QTest::keyClick(Form->Mem1, Qt::Key_Home);
  ExpectAsRendered();

  // The parameter is changed behind the window's back, so that only the next render can notice it.
  // A render that reused the last picture would keep the old width.
  const TLayoutParams Kept = Form->View.Params;
  Form->View.Params.OperatorGap += 20;
  QTest::keyClick(Form->Mem1, Qt::Key_End);
  EXPECT_GT(RectWidth(Form->FormulaRect), RectWidth(Rect));
  // Going back must render again as well: the picture to show now is the first one, not the wide
  // one drawn last.
  Form->View.Params = Kept;
  QTest::keyClick(Form->Mem1, Qt::Key_Home);
  ExpectAsRendered();

  // The same check for the font: 10 pixels more must make the formula higher, and taking them back
  // must restore the first picture.
  Form->Surface->Canvas().Font.Height += 10;
  QTest::keyClick(Form->Mem1, Qt::Key_End);
  EXPECT_GT(RectHeight(Form->FormulaRect), RectHeight(Rect));
  Form->Surface->Canvas().Font.Height -= 10;
  QTest::keyClick(Form->Mem1, Qt::Key_Home);
  ExpectAsRendered();
}

TEST_F(TMainFormTest, ACaretMoveAfterTheCopyOfAFormulaLargerThanTheScreenShowsWhatARenderShows) {
  Start();
  // 400 terms give "a" and 399 times "+a", 799 characters. The assertion below makes sure that
  // this is wider than the screen, since otherwise the copy would not need a grown surface.
  std::string Sum = "a";
  for (int I = 1; I < 400; ++I) Sum += "+a";
  Form->Mem1->setPlainText(QString::fromStdString(Sum));
  ASSERT_GT(RectWidth(Form->FormulaRect), Form->Surface->Width());
  const QImage Shown = Form->PB1->grab().toImage();
  QTest::mouseClick(Form->BitBtn3, Qt::LeftButton);  // renders on a grown surface
  Form->Mem1->setFocus();
  QTest::keyClick(Form->Mem1, Qt::Key_Home);
  EXPECT_EQ(Form->PB1->grab().toImage(), Shown);
  EXPECT_EQ(RectWidth(Form->FormulaRect), RectWidth(RectOf(Sum)));
}

// Mem2 shows the linear text of the last render once its page is shown, after
// renders made while it was hidden; a user's edit in it, the caret anywhere, is
// replaced at the next render, the caret at the start, with nothing to undo.
TEST_F(TMainFormTest, Mem2ShowsTheLastLinearTextWhenItsPageIsShown) {
  Start();
  // Grows past three times LongLine, so that the memo's handling of long lines is at work. Each
  // pass adds a whole "+a", which keeps the text a valid sum.
  std::string Long = "a";
  while (Long.size() < 3 * TLongLineMemo::LongLine) Long += "+a";
  Form->Mem1->setPlainText(QString::fromStdString("x/y\n" + Long));
  // Two different lines are rendered while Mem2 is hidden, so a text left over from the first
  // would be noticed when the page is shown.
  ClickLine(0);
  ClickLine(1);
  Form->Mem1->setFocus();
  QTest::keyClick(Form->Mem1, Qt::Key_End);
  QTest::keyClicks(Form->Mem1, "+b");
  ASSERT_FALSE(Form->Mem2->isVisible());
  Form->Page12->setCurrentWidget(Form->Tab12);
  QApplication::processEvents();
  EXPECT_EQ(Mem2Text(), Long + "+b");
  EXPECT_EQ(Form->Mem2->textCursor().position(), 0);
  // The reference is what Mem2 painted by itself; the same text set through setPlainText must then
  // look the same to the pixel.
  const QImage Shown = Form->Mem2->grab().toImage();
  Form->Mem2->setPlainText(QString::fromStdString(Long + "+b"));
  QApplication::processEvents();
  EXPECT_EQ(Form->Mem2->grab().toImage(), Shown);

  // The edit is made once at the end and once at the start of the long text, so a replacement that
  // looked at only one end of it would fail.
  for (const Qt::Key Where : {Qt::Key_End, Qt::Key_Home}) {
    Form->Mem2->setFocus();
    QTest::keyClick(Form->Mem2, Where);
    QTest::keyClicks(Form->Mem2, "zz");
    Form->Mem1->setFocus();
    QTest::keyClick(Form->Mem1, Qt::Key_Left);
    EXPECT_EQ(Mem2Text(), Long + "+b");
    EXPECT_EQ(Form->Mem2->textCursor().position(), 0);
    // With nothing to undo, the user cannot bring the replaced "zz" back into a box that shows
    // only results.
    EXPECT_FALSE(Form->Mem2->document()->isUndoAvailable());
  }
}

// The click renders once the box has moved the caret: inside a selection the caret
// moves at the release. Buttons other than the left one render nothing.
TEST_F(TMainFormTest, ALeftClickRendersTheLineItPutTheCaretOn) {
  Start();
  Form->Mem1->setPlainText("a\nb+c");
  Form->Mem1->selectAll();
  // The point lies after the "b" of "b+c" and so inside the selection that selectAll made, which
  // is the case where the press alone does not move the caret.
  QTextCursor InB(Form->Mem1->document()->findBlockByNumber(1));
  InB.movePosition(QTextCursor::NextCharacter);
  const QPoint OnB = Form->Mem1->cursorRect(InB).center();
  QTest::mouseClick(Form->Mem1->viewport(), Qt::LeftButton, {}, OnB);
  EXPECT_EQ(CaretLineIndex(*Form->Mem1), 1);
  EXPECT_EQ(Mem2Text(), "b+c");

  // Moving the caret from code renders nothing, so Mem2 still holds "b+c". If the middle click on
  // the first line rendered, it would no longer do so.
  Form->Mem1->setTextCursor(QTextCursor(Form->Mem1->document()));
  const QPoint OnA = Form->Mem1->cursorRect().center();
  QTest::mouseClick(Form->Mem1->viewport(), Qt::MiddleButton, {}, OnA);
  EXPECT_EQ(Mem2Text(), "b+c");
}

// Text that comes without a key release (the way an input method types) is
// rendered as a key release would render it; a key still renders at its release.
TEST_F(TMainFormTest, TextThatArrivesWithoutAKeyIsRendered) {
  Start();
  QTextDocument* Text = Form->Mem1->document();
  struct TStep {
    const char* Name;
    std::function<void()> Change;
    std::string Shown;
  };
  // The steps build on each other and must keep this order: "" becomes "x^2", then "x^2+1", back
  // to "x^2" by the undo, and "y*x^2" by the drop.
  const std::vector<TStep> Steps = {
      {"an input method's commit",
       [&] {
         // A commit puts text into the box without any key event, so neither a press nor a release
         // is there to start a render.
         QInputMethodEvent Commit;
         Commit.setCommitString("x^2");
         QApplication::sendEvent(Form->Mem1, &Commit);
       },
       "x^2"},
      {"a paste from the menu",
       [&] {
         QGuiApplication::clipboard()->setText("+1");
         Form->Mem1->paste();
       },
       "x^2+1"},
      {"undo from the menu", [&] { Form->Mem1->undo(); }, "x^2"},
      {"a text dropped at the line's start",
       [&] {
         QMimeData Data;
         Data.setText("y*");
         // The top left corner of the caret's rectangle at the start of the document, two pixels
         // down, so the drop lands before the first character of the first line.
         const QPointF At = Form->Mem1->cursorRect(QTextCursor(Text)).topLeft() + QPointF(0, 2);
         QDragEnterEvent Enter(At.toPoint(), Qt::CopyAction, &Data, Qt::LeftButton, {});
         QApplication::sendEvent(Form->Mem1->viewport(), &Enter);
         QDropEvent Drop(At, Qt::CopyAction, &Data, Qt::LeftButton, {});
         QApplication::sendEvent(Form->Mem1->viewport(), &Drop);
       },
       "y*x^2"},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Step.Change();
    EXPECT_EQ(Form->Mem1->toPlainText().toStdString(), Step.Shown);
    EXPECT_EQ(Mem2Text(), Step.Shown);
  }

  // Press and release are sent apart, because a key click would send both and hide the state
  // between them.
  QKeyEvent Press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z");
  QApplication::sendEvent(Form->Mem1, &Press);
  EXPECT_EQ(Form->Mem1->toPlainText().toStdString(), "y*zx^2");  // after the drop
  EXPECT_EQ(Mem2Text(), "y*x^2");                                // not before the key's release
  QKeyEvent Release(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, "z");
  QApplication::sendEvent(Form->Mem1, &Release);
  EXPECT_EQ(Mem2Text(), "y*zx^2");
}

// The text that the show loads is the program's own: the show renders once, with
// the restored layout.
TEST_F(TMainFormTest, TheShowRendersOnce) {
  WriteBytes(DataFile(), "a+b\nc");
  WriteBytes(SettingsFile(), "[MainForm]\nSpin02=9\n");
  // Start is not used here: the spy has to be connected between the construction and the show.
  Form = std::make_unique<TMainForm>();
  // Counts the changes to Mem2's text. A render of the loaded text before its layout or caret was
  // ready could show up as a further change.
  QSignalSpy Renders(Form->Mem2, &QPlainTextEdit::textChanged);
  Form->show();
  EXPECT_EQ(Renders.count(), 1);
  EXPECT_EQ(Mem2Text(), "a+b");
  // With Spin02 at 9 a render made before the settings were applied would leave a rectangle of
  // another width.
  EXPECT_EQ(Form->FormulaRect, RectOf("a+b"));
}

TEST_F(TMainFormTest, ShiftReturnBreaksTheLineLikeReturn) {
  Start();
  QTest::keyClicks(Form->Mem1, "a");
  // By default Qt puts a line separator here, which stays within the same block. Two blocks show
  // that the window makes a true line break, so only "b" is rendered.
  QTest::keyClick(Form->Mem1, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(Form->Mem1, "b");
  EXPECT_EQ(Form->Mem1->blockCount(), 2);
  EXPECT_EQ(Mem2Text(), "b");
}

TEST_F(TMainFormTest, ASelectionRendersTheLineOfItsStartInEitherDirection) {
  Start();
  Form->Mem1->setPlainText("x\ny+z\nw");
  QTextDocument* Text = Form->Mem1->document();
  // In "x\ny+z\nw" the second line starts at 2 and the third at 6, so the two ends are 3, just
  // after the "y", and 7, after the "w".
  const int StartOfY = Text->findBlockByNumber(1).position() + 1;
  const int InW = Text->findBlockByNumber(2).position() + 1;
  // The same selection made forwards and backwards: the caret itself is once in the third line and
  // once in the second, yet the second line must be taken both times.
  for (auto [Anchor, Position] : {std::pair{StartOfY, InW}, std::pair{InW, StartOfY}}) {
    QTextCursor Cursor(Text);
    Cursor.setPosition(Anchor);
    Cursor.setPosition(Position, QTextCursor::KeepAnchor);
    Form->Mem1->setTextCursor(Cursor);
    EXPECT_EQ(CaretLineIndex(*Form->Mem1), 1);
    // Shift changes neither text nor selection; its release is there only to cause a render.
    QTest::keyClick(Form->Mem1, Qt::Key_Shift);
    EXPECT_EQ(Mem2Text(), "y+z");
    Form->BitBtn3Click();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(),
              QSize(RectWidth(RectOf("y+z")), RectHeight(RectOf("y+z"))));
  }
}

TEST_F(TMainFormTest, SpinValuesReachTheTypesetterOnlyThroughApply) {
  Start();
  Form->Mem1->setPlainText("a+b");
  ClickLine(0);
  const TRect Before = Form->FormulaRect;

  Form->Page->setCurrentWidget(Form->Tab2);
  Form->Spin02->setFocus();
  Form->Spin02->selectAll();
  QTest::keyClicks(Form->Spin02, "30");
  Form->Spin01->setFocus();
  Form->Spin01->selectAll();
  // 99 lies above the largest value of 50 and stays as typed text as long as the box has the
  // focus.
  QTest::keyClicks(Form->Spin01, "99");
  EXPECT_EQ(LayoutParams.OperatorGap, 5);
  // A render between the typing and the button must still use the old parameters.
  ClickLine(0);
  EXPECT_EQ(Form->FormulaRect, Before);

  // Pressing the button takes the focus, and the spin edit that loses it brings 99
  // into its range.
  QTest::mouseClick(Form->BitBtn1, Qt::LeftButton);
  EXPECT_EQ(Form->Spin01->text(), "50");
  EXPECT_EQ(LayoutParams, (TLayoutParams{50, 30, 5, 5, 5, 5, 5, 5}));
  // "a+b" has one operator with a gap on either side, so raising the gap from 5 to 30 widens it by
  // 2 * 25 = 50 pixels. The width of the brackets, now 50, plays no part without brackets.
  EXPECT_EQ(Form->FormulaRect.Right, Before.Right + 2 * (30 - 5));
}

TEST_F(TMainFormTest, AConfirmedFontIsUsedAtOnceAndACancelledOneChangesNothing) {
  Start();
  Form->Mem1->setPlainText("a+b");
  ClickLine(0);
  const TRect Before = Form->FormulaRect;

  // Keeps the font that the dialog is opened with, which must be the one in use.
  TFont Offered;
  // The font is changed before the refusal on purpose: what a cancelled dialog did to its copy
  // must not reach the surface.
  Form->FontDialog1->Runner = [&](TFont& Font) {
    Offered = Font;
    Font.Height = 40;
    Font.Italic = true;
    return false;
  };
  Form->BitBtn2->click();
  EXPECT_EQ(Offered, TFont{});
  EXPECT_EQ(Form->Surface->Canvas().Font, TFont{});
  EXPECT_EQ(Form->FormulaRect, Before);

  Form->FontDialog1->Runner = [&](TFont& Font) {
    Font.Height = 24;
    Font.Bold = true;
    Font.Color = 0x0000FF;
    return true;
  };
  Form->BitBtn2->click();
  TFont Chosen;
  Chosen.Height = 24;
  Chosen.Bold = true;
  Chosen.Color = 0x0000FF;
  EXPECT_EQ(Form->Surface->Canvas().Font, Chosen);
  EXPECT_EQ(Form->FormulaRect, RectOf("a+b"));
  EXPECT_GT(RectHeight(Form->FormulaRect), RectHeight(Before));

  // The chosen font is not among the settings, so a new window has the default font again.
  Stop();
  Start();  // every start begins with the window's font
  EXPECT_EQ(Form->Surface->Canvas().Font, TFont{});
}

TEST(FontChooser, KeepsEveryAttributeAndThePixelHeight) {
  TFont Font;
  Font.Name = "Courier New";
  Font.Height = 17;
  Font.Italic = true;
  Font.StrikeOut = true;
  Font.Color = 0x123456;
  // The font goes into the chooser and comes straight out, without a user. A height of 17 pixels
  // must not be altered by a conversion to another unit on the way.
  EXPECT_EQ(TFontChooser(Font).ChosenFont(), Font);
  Font.Name = "ＭＳ ゴシック";
  // One pixel is the extreme case, where rounding down would leave nothing.
  Font.Height = 1;
  Font.Bold = Font.Underline = true;
  EXPECT_EQ(TFontChooser(Font).ChosenFont(), Font);
}

TEST_F(TMainFormTest, CopyPutsTheWholeFormulaOnTheClipboard) {
  Start();
  QClipboard* Clipboard = QGuiApplication::clipboard();
  const std::string Long(80, 'a');
  // Four lines for four cases: a formula wider than the paint box, a short one, blanks only, and
  // the empty line after the last break.
  Form->Mem1->setPlainText(QString::fromStdString(Long + "+b\nb\n  \n"));
  ClickLine(0);
  // The two assertions fix the case: the formula is cut off in the paint box but still fits on the
  // surface of the screen's size.
  ASSERT_GT(RectWidth(Form->FormulaRect), RectWidth(Form->PB1->ClientRect()));
  ASSERT_LT(RectWidth(Form->FormulaRect), Form->Surface->Width());
  QTest::mouseClick(Form->BitBtn3, Qt::LeftButton);
  QImage Copied = Clipboard->image();
  EXPECT_EQ(Copied.size(), QSize(RectWidth(Form->FormulaRect), RectHeight(Form->FormulaRect)));
  // The last 20 columns hold the end of the formula; they would be white if the copy stopped at
  // the edge of the paint box.
  EXPECT_FALSE(AllWhite(Copied, QRect(Copied.width() - 20, 0, 20, Copied.height())));

  // A smaller formula after it: neither the surface nor the copy keeps leftovers.
  ClickLine(1);
  QTest::mouseClick(Form->BitBtn3, Qt::LeftButton);
  Copied = Clipboard->image();
  EXPECT_EQ(Copied.size(), QSize(RectWidth(Form->FormulaRect), RectHeight(Form->FormulaRect)));
  // To the right of the paint box, in the rows 0 to 40, the long formula had been drawn before.
  // White there shows that the surface was cleared over its full width.
  const QImage& Surface = Form->Surface->Image();
  EXPECT_TRUE(
      AllWhite(Surface, QRect(QPoint(Form->PB1->width(), 0), QPoint(Surface.width() - 1, 40))));

  // Blanks only: a white picture as large as the paint box.
  ClickLine(2);
  QTest::mouseClick(Form->BitBtn3, Qt::LeftButton);
  Copied = Clipboard->image();
  EXPECT_EQ(Copied.size(), Form->PB1->size());
  EXPECT_TRUE(AllWhite(Copied));

  // An empty line: the clipboard keeps what it had.
  Clipboard->setText("kept");
  ClickLine(3);
  QTest::mouseClick(Form->BitBtn3, Qt::LeftButton);
  EXPECT_EQ(Clipboard->text(), "kept");
}

// A formula larger than the screen is copied whole, on a surface grown for it;
// one beyond the largest picture is refused in the error box, with no picture.
TEST_F(TMainFormTest, AFormulaLargerThanTheScreenIsCopiedWholeWithinTheLimit) {
  Start();
  QClipboard* Clipboard = QGuiApplication::clipboard();
  const QSize Screen(Form->Surface->Width(), Form->Surface->Height());
  auto Sum = [](int Terms) {
    std::string Text = "a";
    for (int I = 1; I < Terms; ++I) Text += "+a";
    return QString::fromStdString(Text);
  };
  Form->Mem1->setPlainText(Sum(400));
  const std::int32_t Width = RectWidth(Form->FormulaRect), Height = RectHeight(Form->FormulaRect);
  // The case in between: larger than the screen, so the surface must grow, and still within what
  // TBitmap allows.
  ASSERT_GT(Width, Screen.width());
  ASSERT_TRUE(TBitmap::AllowsPicture(Width, Height));
  QTest::mouseClick(Form->BitBtn3, Qt::LeftButton);
  QImage Copied = Clipboard->image();
  EXPECT_EQ(Copied.size(), QSize(Width, Height));
  EXPECT_FALSE(AllWhite(Copied, QRect(Width - 20, 0, 20, Height)));  // its end is there
  // The first 20 columns past the screen's width are checked as well as the last ones, so a gap
  // where the old surface ended would be found.
  EXPECT_FALSE(AllWhite(Copied, QRect(Screen.width(), 0, 20, Height)));
  EXPECT_TRUE(Errors.empty());
  Form->Mem1->setPlainText("a");  // a formula within the screen: the screen's surface again
  EXPECT_EQ(QSize(Form->Surface->Width(), Form->Surface->Height()), Screen);

  // 3000 terms are 5999 characters, which is beyond MaxSide. The formula is still measured, since
  // its width goes into the message.
  Form->Mem1->setPlainText(Sum(3000));
  const std::int32_t TooWide = RectWidth(Form->FormulaRect);
  ASSERT_GT(TooWide, TBitmap::MaxSide);
  Clipboard->setText("kept");
  // The handler is called directly, so an exception leaving it would arrive here and not in Qt's
  // event code.
  EXPECT_NO_THROW(Form->BitBtn3Click());
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], PictureTooLargeText(TooWide, RectHeight(Form->FormulaRect), 1));
  EXPECT_EQ(Clipboard->text(), "kept");
  // A refused copy must not leave a grown surface behind.
  EXPECT_EQ(QSize(Form->Surface->Width(), Form->Surface->Height()), Screen);
}

// The window's own show, callable as a handler.
class TShownForm : public TMainForm {
 public:
  using TMainForm::FormShow;
};

// A folder where the data file should be: the show's handler reports that it cannot
// read it, the close's that it cannot write it, each in its own words, and neither
// lets the error out into the event code.
TEST_F(TMainFormTest, AFolderInTheDataFilesPlaceIsReportedInTheRightWords) {
  // A folder under the name of the data file makes both the reading and the writing fail, whatever
  // rights the user has.
  fs::create_directory(DataFile());
  TTestFolder Data;
  // Text that cannot be saved is put under this variable's folder, in "quorvel", so the test can
  // look for it there and leaves the user's own folder alone.
  TEnvironment DataHome("XDG_DATA_HOME", Data.Path().c_str());
  auto Shown = std::make_unique<TShownForm>();
  EXPECT_NO_THROW(Shown->FormShow());
  ASSERT_EQ(Errors.size(), 1u);
  // rfind from position 0 finds only a match at the very start, so this checks how the message
  // begins and leaves the reason after it open.
  EXPECT_EQ(Errors[0].rfind(CannotReadText(DataFileName, ""), 0), 0u) << Errors[0];
  EXPECT_EQ(LayoutParams, (TLayoutParams{10, 5, 5, 5, 5, 5, 5, 5}));  // the rest was skipped
  Shown->Mem1->setPlainText("1+2");
  // Destroying the window tries to save "1+2"; the failure is the second error, and the text goes
  // to the rescue folder.
  Shown.reset();
  ASSERT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Errors[1].rfind(CannotWriteText(DataFileName, ""), 0), 0u) << Errors[1];
  std::vector<fs::path> Rescued(fs::directory_iterator(Data / "quorvel"), {});
  ASSERT_EQ(Rescued.size(), 1u);
  EXPECT_NE(Errors[1].find(TextSavedToText(Rescued[0].string())), std::string::npos) << Errors[1];
}

TEST_F(TMainFormTest, DataFileRoundTrip) {
  // Reading accepts CR LF, LF and CR as line breaks, while saving writes CR LF and adds none at
  // the end. Bytes that are no valid UTF-8 are read in the older Japanese encoding and come back
  // as UTF-8: the first character of Japanese takes two bytes before and three after.
  struct {
    std::string OnDisk;
    std::string Shown;
    std::string Saved;
  } Cases[] = {
      {"1+2\r\nx\r\n", "1+2\nx\n", "1+2\r\nx\r\n"},
      {"", "", ""},
      {"1+2\nx\ry", "1+2\nx\ny", "1+2\r\nx\r\ny"},
      {"\x82\xA0+1\r\nb", Japanese.substr(0, 3) + "+1\nb", Japanese.substr(0, 3) + "+1\r\nb"},
  };
  for (const auto& Case : Cases) {
    WriteBytes(DataFile(), Case.OnDisk);
    Start();
    EXPECT_EQ(Form->Mem1->toPlainText().toStdString(), Case.Shown);
    EXPECT_EQ(CaretLineIndex(*Form->Mem1), 0);
    // Only the first line is rendered at the start. Without a line break find gives npos, and
    // substr then takes the whole text.
    EXPECT_EQ(Mem2Text(), Case.Shown.substr(0, Case.Shown.find('\n')));
    Stop();
    EXPECT_EQ(ReadBytes(DataFile()), Case.Saved);
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TMainFormTest, AnEmptyBoxLeavesAnEmptyFile) {
  Start();
  // A window that was never typed into still writes its file, and the next start has to accept a
  // file of no bytes.
  Stop();
  ASSERT_TRUE(fs::exists(DataFile()));
  EXPECT_EQ(fs::file_size(DataFile()), 0u);
  Start();
  EXPECT_TRUE(Form->Mem1->toPlainText().isEmpty());
}

TEST_F(TMainFormTest, AnUnwritableFolderKeepsTheOldFileAndRescuesTheText) {
  WriteBytes(DataFile(), "old");
  TTestFolder Data;
  ::chmod(Data.Path().c_str(), 0777);
  TEnvironment DataHome("XDG_DATA_HOME", Data.Path().c_str());
  Start();
  Form->Mem1->setPlainText("1+2\nnew");
  {
    // The write access is missing only within this block, so that the start before it works and
    // the test can clean up after it.
    TNoWriteAccess ReadOnly(Folder.Path());
    Stop();
  }
  EXPECT_EQ(ReadBytes(DataFile()), "old");
  EXPECT_FALSE(fs::exists(SettingsFile()));  // not written after the failure
  ASSERT_EQ(Errors.size(), 1u);
  std::vector<fs::path> Rescued(fs::directory_iterator(Data / "quorvel"), {});
  ASSERT_EQ(Rescued.size(), 1u);
  // The rescued text has the form of a data file, with CR LF between the lines.
  EXPECT_EQ(ReadBytes(Rescued[0]), "1+2\r\nnew");
  EXPECT_NE(Errors[0].find(DataFileName), std::string::npos) << Errors[0];
  EXPECT_NE(Errors[0].find(Rescued[0].string()), std::string::npos) << Errors[0];
}

TEST_F(TMainFormTest, AnUnreadableDataFileIsReportedAndTheRestOfShowSkipped) {
  fs::create_directory(DataFile());
  // A value that differs from the default of 5 shows how far the show got: the settings are read
  // before the data file, but the parameters are applied after it.
  WriteBytes(SettingsFile(), "[MainForm]\nSpin02=9\n");
  Start();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find(DataFileName), std::string::npos) << Errors[0];
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(Form->Spin02->Value(), 9);  // the settings came first
  EXPECT_EQ(LayoutParams, (TLayoutParams{10, 5, 5, 5, 5, 5, 5, 5}));
  // The window must remain usable after the error: a key still types and renders.
  QTest::keyClicks(Form->Mem1, "q");
  EXPECT_EQ(Mem2Text(), "q");
}

// A drop of files, as the desktop makes it, on any part of the window: the paths
// are sorted into the lists, and nothing that the window shows changes.
TEST_F(TMainFormTest, DroppedFilesAreSortedIntoTheLists) {
  fs::create_directory(Folder / "dir");
  WriteBytes(Folder / "a.txt", "x");
  WriteBytes(Folder / "b.txt", "y");
  Start();
  Form->Mem1->setPlainText("1+2");
  // "missing" names nothing on the disk and must end up in neither list. The files keep the order
  // in which they were dropped.
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Folder / "a.txt")),
                QUrl::fromLocalFile(QString::fromStdString(Folder / "dir")),
                QUrl::fromLocalFile(QString::fromStdString(Folder / "missing")),
                QUrl::fromLocalFile(QString::fromStdString(Folder / "b.txt"))});
  // Receiver is the widget that the event is sent to, Target the one that the form names. They
  // differ for the formula box, whose viewport takes the drop on behalf of Mem1.
  struct TCase {
    const char* Name;
    QWidget* Receiver;
    QWidget* Target;
  };
  const TCase Cases[] = {{"formula box", Form->Mem1->viewport(), Form->Mem1},
                         {"paint box", Form->PB1, Form->PB1},
                         {"button", Form->BitBtn3, Form->BitBtn3}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Emptied for each case, so that the lists compared below hold the paths of this drop alone.
    Form->FileList.clear();
    Form->FolderList.clear();
    const QPoint At(5, 5);
    QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(C.Receiver, &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    QDropEvent Drop(At, Qt::CopyAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(C.Receiver, &Drop);
    EXPECT_TRUE(Drop.isAccepted());
    EXPECT_EQ(Form->FileList, (std::vector<std::string>{Folder / "a.txt", Folder / "b.txt"}));
    EXPECT_EQ(Form->FolderList, std::vector<std::string>{Folder / "dir"});
    EXPECT_EQ(Form->DropTarget, C.Target);
    // The event carries a point within the receiver, while the form reports it in its own
    // coordinates, so (5, 5) has to be shifted by the receiver's place.
    const QPoint Client = C.Receiver->mapTo(Form.get(), At);
    EXPECT_EQ(Form->DropPoint, (TPoint{Client.x(), Client.y()}));
    EXPECT_EQ(Form->Mem1->toPlainText(), "1+2");
    EXPECT_EQ(Mem2Text(), "1+2");
  }
}

TEST_F(TMainFormTest, EscInTheFormulaBoxClosesAndSaves) {
  Start();
  Form->Mem1->setFocus();
  QTest::keyClicks(Form->Mem1, "1+2");
  QTest::keyClick(Form->Mem1, Qt::Key_Escape);
  EXPECT_FALSE(Form->isVisible());
  Stop();
  EXPECT_EQ(ReadBytes(DataFile()), "1+2");
}

TEST_F(TMainFormTest, SettingsHoldTheFourteenKeysInOrder) {
  Start();
  // The value is set but not applied. It is saved from the spin edit all the same, and the next
  // start applies it.
  Form->Spin03->SetValue(7);
  Form->Page12->setCurrentIndex(1);
  Stop();
  std::vector<std::string> Lines;
  std::istringstream In(ReadBytes(SettingsFile()));
  // Empty lines are skipped and each key is cut at "=". The section's line has no "=", so it stays
  // whole and comes first, before the 4 + 2 + 8 = 14 keys.
  for (std::string Line; std::getline(In, Line);)
    if (!Line.empty()) Lines.push_back(Line.substr(0, Line.find('=')));
  EXPECT_EQ(Lines,
            (std::vector<std::string>{"[MainForm]", "MainForm_1", "MainForm_2", "MainForm_3",
                                      "MainForm_4", "Page", "Page12", "Spin01", "Spin02", "Spin03",
                                      "Spin04", "Spin05", "Spin06", "Spin07", "Spin08"}));
  Start();
  EXPECT_EQ(Form->Spin03->Value(), 7);
  EXPECT_EQ(Form->Page12->currentIndex(), 1);
  EXPECT_EQ(LayoutParams.FractionGap, 7);
  EXPECT_EQ(Form->frameGeometry(), QRect(359, 449, 303, 300));
}

// The journal and the rescue folder in a folder of the test's own.
class TMainFormSafetyTest : public TMainFormTest {
 public:
  // Data is declared before DataHome and so is built first: its path exists when the variable is
  // set to it.
  TMainFormSafetyTest() : DataHome("XDG_DATA_HOME", Data.Path().c_str()) {
    ::chmod(Data.Path().c_str(), 0777);  // also for TNoWriteAccess's user
    // The box answers with the current value of Restore, so a test can choose the answer before
    // each start. The lambda holds this, and the destructor therefore has to put the previous box
    // back.
    PreviousQuestion = SetQuestionBox([this](const std::string& Message) {
      Questions.push_back(Message);
      return Restore;
    });
  }
  ~TMainFormSafetyTest() override {
    // The window goes first, while the test's question box and folders are still there for
    // whatever its close does.
    Form.reset();
    SetQuestionBox(PreviousQuestion);
  }

  std::vector<std::string> RescueFiles() const {
    std::vector<std::string> Names;
    // With an error code a missing folder gives an empty range and no exception, so "no rescue
    // folder yet" reads as "no files".
    std::error_code Ignored;
    for (const auto& Entry : fs::directory_iterator(Data / "quorvel", Ignored))
      Names.push_back(Entry.path().filename());
    return Names;
  }
  std::string JournalFile() const { return TJournal(DataFileName).FileName(); }

  TTestFolder Data;
  TEnvironment DataHome;
  std::vector<std::string> Questions;
  bool Restore = true;
  TQuestionBox PreviousQuestion;
};

TEST_F(TMainFormSafetyTest, TypingIsJournaledAndACloseRemovesTheJournal) {
  WriteBytes(DataFile(), "1+2");
  Start();
  QTest::keyClicks(Form->Mem1, "x");
  // The journal is written some time after the typing, from the event loop, so the test waits for
  // it, ten seconds at most.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(JournalFile()); }, 10000));
  // The text is the last part of the journal and follows a line break. The "x" stands in front
  // because the caret is at the start after loading.
  EXPECT_TRUE(ReadBytes(JournalFile()).ends_with("\nx1+2"));
  Form->close();
  EXPECT_FALSE(fs::exists(JournalFile()));
  EXPECT_EQ(ReadBytes(DataFile()), "x1+2");
  Stop();
  EXPECT_TRUE(RescueFiles().empty());
  EXPECT_TRUE(Questions.empty());
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TMainFormSafetyTest, AJournalLeftByACrashIsRestoredOrKeptAside) {
  for (const bool Choice : {true, false}) {
    WriteBytes(DataFile(), "1+2");
    // Leaves a journal as a copy that ended without closing would, with a text that differs from
    // the data file.
    JournalOfEndedCopy(DataFileName, "1+2\nlost");
    Restore = Choice;
    Questions.clear();
    Start();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_NE(Questions[0].find(Folder / DataFileName), std::string::npos) << Questions[0];
    EXPECT_EQ(Form->Mem1->toPlainText().toStdString(), Choice ? "1+2\nlost" : "1+2");
    // One file is there after either answer, but not the same one: after a restore it is the
    // journal of the running window, after a refusal the lost text set aside.
    const std::vector<std::string> Kept = RescueFiles();
    ASSERT_EQ(Kept.size(), 1u);
    if (Choice) {
      EXPECT_EQ("/" + Kept[0], JournalFile().substr(JournalFile().rfind('/')));
    } else {
      EXPECT_EQ(ReadBytes(Data / "quorvel/" + Kept[0]), "1+2\r\nlost");
      // The window does not remove what it set aside. The test does, so that the folder can be
      // expected to be empty after Stop.
      fs::remove(Data / "quorvel/" + Kept[0]);
    }
    Stop();
    EXPECT_EQ(ReadBytes(DataFile()), Choice ? "1+2\r\nlost" : "1+2");
    EXPECT_TRUE(RescueFiles().empty());
  }
  // Without a crash nothing is asked.
  Questions.clear();
  // The last window was closed properly and left no journal, so this start has nothing to offer.
  Start();
  EXPECT_TRUE(Questions.empty());
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TMainFormSafetyTest, AWindowWhoseTextIsSafeNowhereStaysOpen) {
  Start();
  Form->Mem1->setPlainText("a/b");
  // The folder is made beforehand so that it can be closed to writing too. With both places
  // blocked the text could be saved nowhere.
  fs::create_directory(Data / "quorvel");
  {
    TNoWriteAccess ReadOnlyWork(Folder.Path());
    TNoWriteAccess ReadOnlyData(Data / "quorvel");
    // close is used and not Stop, because only close can be refused; destroying the window would
    // end it in any case.
    EXPECT_FALSE(Form->close());
  }
  EXPECT_TRUE(Form->isVisible());
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("閉じません"), std::string::npos) << Errors[0];
  EXPECT_FALSE(fs::exists(DataFile()));
  // Room again: the next close saves and closes.
  EXPECT_TRUE(Form->close());
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(ReadBytes(DataFile()), "a/b");
  // The second close succeeded, so no message has joined the first one.
  EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(TMainFormSafetyTest, ADataFileAnotherCopyWroteIsNotReplacedAtClose) {
  WriteBytes(DataFile(), "1+2");
  Start();
  Form->Mem1->setPlainText("mine");
  // The file changes after the window has loaded it. At the close its content is no longer what
  // was read, and the window must not write over it.
  WriteBytes(DataFile(), "theirs, written meanwhile");
  // The close is allowed although the data file was left alone, since the text is kept in the
  // rescue folder.
  EXPECT_TRUE(Form->close());
  EXPECT_EQ(ReadBytes(DataFile()), "theirs, written meanwhile");
  const std::vector<std::string> Kept = RescueFiles();
  ASSERT_EQ(Kept.size(), 1u);
  EXPECT_EQ(ReadBytes(Data / "quorvel/" + Kept[0]), "mine");
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find(Kept[0]), std::string::npos) << Errors[0];
  EXPECT_NE(Errors[0].find("上書きしません"), std::string::npos) << Errors[0];
  Stop();
  // Destroying the window after its close must not rescue the same text a second time.
  EXPECT_EQ(RescueFiles().size(), 1u);
  EXPECT_FALSE(fs::exists(SettingsFile()));  // as after any close that could not save
}

}  // namespace
