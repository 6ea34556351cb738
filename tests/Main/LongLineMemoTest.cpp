// The edit box with long lines paints what Qt's own edit box paints, pixel for pixel:
// the visible part of a long line laid out alone, with the caret and the selection,
// wherever the line is scrolled to, and Qt's own paint where the part cannot be laid
// out alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "LongLineMemo.h"

namespace {

QString Repeated(const QString& Piece, int Count) {
  QString Text;
  for (int I = 0; I < Count; ++I) Text += Piece;
  return Text;
}

const QString Long = Repeated("a+", 3000) + "a";  // longer than TLongLineMemo::LongLine
const QString Lines = "x/y\n" + Long + "\n(a+b)^2";

struct TCase {
  const char* Name;
  QString Text;
  int Anchor;            // the selection's fixed end, a character index
  int Position;          // the caret
  int Scroll;            // the horizontal scroll bar's value after the caret moved; -1: as it moved
  bool Colours = false;  // a palette of its own, every colour a different one
};

void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Each case's box: the caret and the selection as given, the text as the caret
// left it scrolled or scrolled on to Scroll.
class TLongLineMemoTest : public ::testing::TestWithParam<TCase> {
 public:
  TLongLineMemoTest() {
    auto* Row = new QHBoxLayout(&Window);
    Row->addWidget(Fast = new TLongLineMemo);
    Row->addWidget(Plain = new TMemo);
    QFont Font("ＭＳ ゴシック");
    Font.setPixelSize(13);
    for (QPlainTextEdit* Memo :
         {static_cast<QPlainTextEdit*>(Fast), static_cast<QPlainTextEdit*>(Plain)}) {
      Memo->setFont(Font);
      Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
      Memo->setFixedSize(287, 81);
    }
    Window.show();
    QApplication::setActiveWindow(&Window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
  }

  void Prepare(QPlainTextEdit* Memo, const TCase& Case) {
    if (Case.Colours) {
      QPalette Colours = Memo->palette();
      Colours.setColor(QPalette::Text, Qt::blue);
      Colours.setColor(QPalette::WindowText, Qt::red);
      Colours.setColor(QPalette::Base, Qt::darkGray);
      Colours.setColor(QPalette::Window, Qt::green);
      Colours.setColor(QPalette::Highlight, Qt::darkBlue);
      Colours.setColor(QPalette::HighlightedText, Qt::yellow);
      Memo->setPalette(Colours);
    }
    Memo->setPlainText(Case.Text);
    QTextCursor Cursor(Memo->document());
    Cursor.setPosition(Case.Anchor);
    Cursor.setPosition(Case.Position, QTextCursor::KeepAnchor);
    Memo->setTextCursor(Cursor);
    if (Case.Scroll >= 0) Memo->horizontalScrollBar()->setValue(Case.Scroll);
  }

  // The box as painted, with the focus: the caret shows at once when it comes.
  static QImage Picture(QPlainTextEdit* Memo) {
    Memo->setFocus();
    return Memo->viewport()->grab().toImage();
  }

  QWidget Window;
  TLongLineMemo* Fast;
  TMemo* Plain;
};

TEST_P(TLongLineMemoTest, PaintsAsQtDoes) {
  const TCase& Case = GetParam();
  Prepare(Fast, Case);
  Prepare(Plain, Case);
  ASSERT_EQ(Fast->horizontalScrollBar()->value(), Plain->horizontalScrollBar()->value());
  const QImage Expected = Picture(Plain);
  const QImage Painted = Picture(Fast);
  ASSERT_EQ(Painted.size(), Expected.size());
  int Differing = 0;
  for (int Y = 0; Y < Painted.height(); ++Y)
    for (int X = 0; X < Painted.width(); ++X)
      Differing += Painted.pixel(X, Y) != Expected.pixel(X, Y);
  EXPECT_EQ(Differing, 0);
}

const int Middle = 3000, End = static_cast<int>(Long.size());
const int Second = 4;  // where the long line starts in Lines

INSTANTIATE_TEST_SUITE_P(
    Cases, TLongLineMemoTest,
    ::testing::Values(
        TCase{"LineStart", Long, 0, 0, -1}, TCase{"LineMiddle", Long, Middle, Middle, -1},
        TCase{"LineEnd", Long, End, End, -1}, TCase{"ScrolledAwayFromTheCaret", Long, 0, 0, 20000},
        TCase{"SelectionAcrossTheView", Long, Middle - 20, Middle + 20, -1},
        TCase{"SelectionBackwards", Long, Middle + 20, Middle - 20, -1},
        TCase{"SelectionBeyondTheView", Long, 10, End - 10, 15000},
        TCase{"CaretOnTheLongOfThreeLines", Lines, Second + Middle, Second + Middle, -1},
        TCase{"CaretOnAShortLine", Lines, 1, 1, 9000},
        TCase{"SelectionOverThreeLines", Lines, 1, Second + Middle, -1},
        TCase{"SelectionThroughTheLineBreak", Lines, Second + End - 10, Second + End + 3, 1 << 30},
        TCase{"SelectionToTheLineEnd", Lines, Second + End - 10, Second + End, -1},
        TCase{"WideCharacters", Repeated("亜+", 3000), Middle, Middle, -1},
        TCase{"WideCharactersHereAndThere", Repeated("a+", 1500) + "あ亜" + Long, Middle, Middle,
              -1},
        TCase{"Tabs", Repeated("a\t", 3000), Middle, Middle, -1},
        TCase{"OwnColours", Long, Middle - 20, Middle + 20, -1, true},
        TCase{"RightToLeft", Repeated("a+", 1500) + "שלום" + Long, Middle, Middle, -1}),
    [](const ::testing::TestParamInfo<TCase>& Info) { return std::string(Info.param.Name); });

// A text set by the program (SetText) leaves the box as setPlainText leaves it: the
// same text, the caret at the start with nothing selected, no undo history, not
// modified, the same scrolling and the same pixels once shown, whether the box was
// shown or hidden when the text came and wherever its caret stood.
struct TSetTextCase {
  std::string Name;
  QString Before;
  int Caret;   // in Before, a character index; -1: at its end
  int Scroll;  // the horizontal scroll bar's value before the change
  QString After;
  bool Hidden;
};

void PrintTo(const TSetTextCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TSetTextTest : public ::testing::TestWithParam<TSetTextCase> {
 public:
  TSetTextTest() {
    auto* Row = new QHBoxLayout(&Window);
    Row->addWidget(Own = new TLongLineMemo);
    Row->addWidget(Qts = new TLongLineMemo);
    QFont Font("ＭＳ ゴシック");
    Font.setPixelSize(13);
    for (TLongLineMemo* Memo : {Own, Qts}) {
      Memo->setFont(Font);
      Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
      Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      Memo->setFocusPolicy(Qt::NoFocus);  // no caret blinking in either picture
      Memo->setFixedSize(287, 81);
    }
    Window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
  }

  QWidget Window;
  TLongLineMemo* Own;
  TLongLineMemo* Qts;
};

TEST_P(TSetTextTest, LeavesTheBoxAsSetPlainTextDoes) {
  const TSetTextCase& Case = GetParam();
  for (TLongLineMemo* Memo : {Own, Qts}) {
    Memo->setPlainText(Case.Before);
    QTest::keyClicks(Memo, "z");  // something to undo, at the start
    QTextCursor Cursor(Memo->document());
    Cursor.setPosition(Case.Caret < 0 ? Memo->document()->characterCount() - 1 : Case.Caret);
    Memo->setTextCursor(Cursor);
    Memo->horizontalScrollBar()->setValue(Case.Scroll);
    QApplication::processEvents();
    if (Case.Hidden) Memo->hide();
  }
  Own->SetText(Case.After);
  Qts->setPlainText(Case.After);
  for (TLongLineMemo* Memo : {Own, Qts}) Memo->show();
  QApplication::processEvents();

  EXPECT_EQ(Own->toPlainText(), Case.After);
  EXPECT_EQ(Own->textCursor().position(), 0);
  EXPECT_EQ(Own->textCursor().anchor(), 0);
  EXPECT_FALSE(Own->document()->isUndoAvailable());
  EXPECT_FALSE(Own->document()->isModified());
  EXPECT_EQ(Own->document()->blockCount(), Qts->document()->blockCount());
  EXPECT_EQ(Own->horizontalScrollBar()->value(), Qts->horizontalScrollBar()->value());
  EXPECT_EQ(Own->horizontalScrollBar()->maximum(), Qts->horizontalScrollBar()->maximum());
  EXPECT_EQ(Own->verticalScrollBar()->value(), Qts->verticalScrollBar()->value());
  EXPECT_EQ(Own->grab().toImage(), Qts->grab().toImage());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TSetTextTest, ::testing::ValuesIn([] {
      const QString Longer = Long + "+b";
      std::vector<TSetTextCase> Cases;
      for (const bool Hidden : {false, true}) {
        const std::string Where = Hidden ? "Hidden" : "Shown";
        for (const TSetTextCase& Case : std::initializer_list<TSetTextCase>{
                 {"LongForLongCaretAtTheStart", Long, 0, 0, Longer, Hidden},
                 {"LongForLongCaretInside", Long, Middle, 0, Longer, Hidden},
                 {"LongForLongCaretAtTheEnd", Long, -1, 0, Longer, Hidden},
                 {"LongForLongScrolled", Long, Middle, 15000, Longer, Hidden},
                 {"LongForShort", Long, Middle, 15000, "x/y", Hidden},
                 {"ShortForLong", "x/y", 1, 0, Long, Hidden},
                 {"EmptyForLong", "", 0, 0, Long, Hidden},
                 {"LinesForLines", Lines, Second + Middle, 9000, "a\nb+c\n" + Long, Hidden},
                 {"SomethingForNothing", Long, Middle, 0, "", Hidden},
             }) {
          Cases.push_back(Case);
          Cases.back().Name = Where + Case.Name;
        }
      }
      return Cases;
    }()),
    [](const ::testing::TestParamInfo<TSetTextCase>& Info) { return Info.param.Name; });

}  // namespace
