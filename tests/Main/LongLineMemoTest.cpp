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

}  // namespace
