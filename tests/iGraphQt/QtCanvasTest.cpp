// The Qt drawing surface, where pixels are the contract.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <climits>

#include "Bitmap.h"
#include "Draw.h"
#include "Graph.h"
#include "Layout.h"
#include "QtFont.h"
#include "TreeBuilder.h"

namespace {

// Pixels read from an RGB32 image carry full alpha in the top byte. Canvas colours have none, so a
// fill with 0xFF0000 reads back as 0xFFFF0000.
constexpr QRgb White = 0xFFFFFFFF, Black = 0xFF000000, Red = 0xFFFF0000;

QRgb At(const TBitmap& B, int X, int Y) { return B.Image().pixel(X, Y); }

// The pixels of row Y (or column X) in [From, To) that are Color.
int CountRow(const TBitmap& B, int Y, int From, int To, QRgb Color) {
  // The comparison adds 1 or 0. To itself is not counted, so neighbouring ranges can be counted
  // without overlap.
  int N = 0;
  for (int X = From; X < To; ++X) N += At(B, X, Y) == Color;
  return N;
}

// The brush keeps this colour afterwards; a test that needs another one sets it again.
void Fill(TBitmap& B, std::uint32_t Rgb) {
  B.Canvas().BrushColor = Rgb;
  B.Canvas().FillRect(TRect{0, 0, B.Width(), B.Height()});
}

TEST(BitmapTest, NewBitmapIsWhiteAndSizesClamp) {
  TBitmap B(20, 10);
  EXPECT_EQ(B.Width(), 20);
  EXPECT_EQ(B.Height(), 10);
  EXPECT_EQ(At(B, 19, 9), White);
  // Only the negative size becomes 0. The height of 7 is kept, though there is no pixel, and is
  // still there when the width grows to 3.
  TBitmap Empty(-5, 7);
  EXPECT_EQ(Empty.Width(), 0);
  Empty.Canvas().FillRect(TRect{0, 0, 10, 10});  // draws nothing, fails nothing
  Empty.SetWidth(3);
  EXPECT_EQ(Empty.Width(), 3);
  EXPECT_EQ(Empty.Height(), 7);
  EXPECT_EQ(Empty.Image().size(), QSize(3, 7));
}

TEST(BitmapTest, ScreenBitmapTakesTheScreenSizeAndTheFont) {
  TBitmap Window;
  // A font unlike the default, so that a surface which merely kept its own default would fail the
  // comparison.
  Window.Canvas().Font.Name = "Courier New";
  Window.Canvas().Font.Height = 24;
  const auto Surface = CreateScreenBitmap(Window.Canvas());
  // Needs the application object to exist, since the screen comes from it.
  const QSize Screen = QGuiApplication::primaryScreen()->size();
  EXPECT_FALSE(Screen.isEmpty());
  EXPECT_EQ(Surface->Width(), Screen.width());
  EXPECT_EQ(Surface->Height(), Screen.height());
  EXPECT_EQ(Surface->Canvas().Font, Window.Canvas().Font);
  EXPECT_EQ(Surface->Canvas().BrushColor, 0xFFFFFFu);
  EXPECT_EQ(Surface->Canvas().PenColor, 0x000000u);
}

TEST(SegmentTest, EndPixelLeftOutPenLeftThere) {
  TBitmap B(40, 40);
  TBitmapCanvas& C = B.Canvas();
  DrawSegment(C, TPoint{2, 3}, TPoint{10, 3});
  // Pixels 2 to 9, so 10 - 2 = 8.
  EXPECT_EQ(CountRow(B, 3, 0, 40, Black), 8);
  EXPECT_EQ(At(B, 2, 3), Black);
  EXPECT_EQ(At(B, 9, 3), Black);
  EXPECT_EQ(At(B, 10, 3), White);
  EXPECT_EQ(C.PenPos(), (TPoint{10, 3}));
  // Leftwards and upwards alike: the start is set, the end is not.
  DrawSegment(C, TPoint{30, 20}, TPoint{25, 20});
  // Pixels 30 down to 26. Swapping the ends to draw from left to right would set 25 and lose 30.
  EXPECT_EQ(CountRow(B, 20, 0, 40, Black), 5);
  EXPECT_EQ(At(B, 30, 20), Black);
  EXPECT_EQ(At(B, 25, 20), White);
  DrawSegment(C, TPoint{35, 30}, TPoint{35, 10});
  EXPECT_EQ(At(B, 35, 30), Black);
  EXPECT_EQ(At(B, 35, 11), Black);
  EXPECT_EQ(At(B, 35, 10), White);
  // A diagonal: the radical sign's tick.
  DrawSegment(C, TPoint{0, 30}, TPoint{5, 35});
  for (int I = 0; I < 5; ++I) EXPECT_EQ(At(B, I, 30 + I), Black) << I;
  EXPECT_EQ(At(B, 5, 35), White);
  // LineTo continues from where the last one ended.
  C.LineTo(5, 38);
  // The tick left this pixel white; the next segment sets it as its start. Joined segments thus
  // set each corner once and leave no gap.
  EXPECT_EQ(At(B, 5, 35), Black);
  EXPECT_EQ(At(B, 5, 37), Black);
  EXPECT_EQ(At(B, 5, 38), White);
}

TEST(SegmentTest, FractionBarCoversTheMeasuredWidth) {
  TBitmap B(200, 100);
  const TLayoutParams Params;
  const auto Tree = Finish(Div(Leaf("abc"), Leaf("x")));
  const TLayoutTree Layout(Tree.get(), B.Canvas(), Params);
  const int W = Layout.Width();
  // The numerator is laid out alone to learn its height. With the fraction drawn at 0, 0 the bar
  // lies at that height plus the gap.
  const int HL = TLayoutTree(Tree->Left.get(), B.Canvas(), Params).Height();
  DrawLayout(Layout, B.Canvas(), 0, 0);
  const int Bar = HL + Params.FractionGap;
  // The bar covers 0 to W - 1. The count holds only because no glyph reaches into the bar's row.
  EXPECT_EQ(CountRow(B, Bar, 0, 200, Black), W);
  EXPECT_EQ(At(B, 0, Bar), Black);
  EXPECT_EQ(At(B, W - 1, Bar), Black);
  EXPECT_EQ(At(B, W, Bar), White);
}

TEST(SegmentTest, FarOutsideIsClippedNotWrapped) {
  TBitmap B(50, 50);
  TBitmapCanvas& C = B.Canvas();
  // The ends lie 4294967295 apart, which no 32-bit integer holds, so clipping has to reckon in
  // something wider.
  DrawSegment(C, TPoint{INT32_MIN, 5}, TPoint{INT32_MAX, 5});
  EXPECT_EQ(CountRow(B, 5, 0, 50, Black), 50);
  DrawSegment(C, TPoint{INT32_MIN, INT32_MIN}, TPoint{INT32_MAX, INT32_MAX});
  // Both ends have X equal to Y, so the visible part is the exact diagonal.
  for (int I = 0; I < 50; ++I) EXPECT_EQ(At(B, I, I), Black) << I;
  Fill(B, 0xFFFFFF);
  // Wholly outside: nothing.
  DrawSegment(C, TPoint{-100000, -40000}, TPoint{100000, -40001});
  DrawSegment(C, TPoint{60, INT32_MIN}, TPoint{60, INT32_MAX});
  for (int Y = 0; Y < 50; ++Y) EXPECT_EQ(CountRow(B, Y, 0, 50, White), 50) << Y;
}

TEST(TextTest, FontResolvesToIpaGothicAtItsPixelSize) {
  const QFont Font = ToQFont(TFont{});
  // QFontInfo tells the font really found, not the one asked for, so this test needs both
  // IPAGothic and Liberation Mono installed.
  EXPECT_EQ(QFontInfo(Font).family(), QStringLiteral("IPAGothic"));
  EXPECT_EQ(QFontInfo(Font).pixelSize(), 13);
  TFont Courier;
  Courier.Name = "Courier New";
  EXPECT_EQ(QFontInfo(ToQFont(Courier)).family(), QStringLiteral("Liberation Mono"));
  // A QFont has no colour, so it is handed over beside it.
  const TFont Back = FromQFont(Font, 0x123456);
  EXPECT_EQ(Back.Height, 13);
  EXPECT_EQ(Back.Color, 0x123456u);
}

TEST(TextTest, AdvancesAreWholePixelsThatAddUp) {
  TBitmap B(10, 10);
  TBitmapCanvas& C = B.Canvas();
  // All these characters lie in the basic plane, so one QChar is one character. A character
  // outside it would be torn into two halves by the loop below.
  for (const std::string& Text : {std::string("abc"), std::string("x+y=2"),
                                  std::string("\u00D7\uFF0B\uFF0D\uFF1D"), std::string("WiW")}) {
    int Sum = 0;
    QString Q = QString::fromStdString(Text);
    for (QChar Ch : Q) Sum += C.TextWidth(QString(Ch).toStdString());
    EXPECT_EQ(C.TextWidth(Text), Sum) << Text;
  }
  EXPECT_GT(C.TextWidth("a"), 0);
  // The height comes from the font and not from the text, so even an empty text has a full line's
  // height.
  EXPECT_EQ(C.TextHeight("a"), C.TextHeight("\uFF0B"));
  EXPECT_EQ(C.TextHeight(""), C.TextHeight("a"));
}

TEST(TextTest, OpaqueCellCoversWhatWasUnder) {
  TBitmap B(100, 60);
  // Red ground, so that a pixel the brush missed differs from every grey that black on white can
  // give.
  Fill(B, 0xFF0000);
  TBitmapCanvas& C = B.Canvas();
  C.BrushColor = 0xFFFFFF;
  C.TextOut(10, 20, "a+b");
  const int W = C.TextWidth("a+b"), H = C.TextHeight("a+b");
  int Dark = 0;
  for (int Y = 0; Y < 60; ++Y) {
    for (int X = 0; X < 100; ++X) {
      const QRgb P = At(B, X, Y);
      // Right and bottom are left out, as with the filled rectangles.
      const bool InCell = X >= 10 && X < 10 + W && Y >= 20 && Y < 20 + H;
      if (InCell) {
        // Brush white under greyscale antialiased black text: no red left.
        EXPECT_TRUE(qRed(P) == qGreen(P) && qGreen(P) == qBlue(P)) << X << "," << Y;
        // Counts clearly dark pixels; without this an empty white cell would pass.
        Dark += qGreen(P) < 128;
      } else {
        EXPECT_EQ(P, Red) << X << "," << Y;
      }
    }
  }
  EXPECT_GT(Dark, 3);
}

TEST(TextTest, FarLeftLongTextDrawsWhereItStands) {
  // Digits are all one advance in the Gothic face, so the tail of a text that
  // starts far to the left looks like the tail drawn at 0.
  std::string Digits;
  // Ten digits 20000 times make 200000 characters.
  for (int I = 0; I < 20000; ++I) Digits += "0123456789";
  TBitmap Far(300, 30), Near(300, 30);
  const int Advance = Far.Canvas().TextWidth("0");
  ASSERT_EQ(Far.Canvas().TextWidth(Digits), Advance * 200000);
  // The start lies 100000 advances left of 0, so the character at 0 is number 100000, a multiple
  // of ten and thus a '0', like the first one of Near. The 100 digits of Near reach across 300
  // pixels when an advance is at least 3.
  Far.Canvas().TextOut(-Advance * 100000, 5, Digits);
  Near.Canvas().TextOut(0, 5, Digits.substr(0, 100));
  EXPECT_EQ(Far.Image(), Near.Image());
  // Wholly outside: nothing at all.
  TBitmap None(300, 30);
  // At the lowest X the text ends long before the bitmap; at the highest, adding its width would
  // leave the 32-bit range.
  None.Canvas().TextOut(INT32_MIN, 5, Digits);
  None.Canvas().TextOut(INT32_MAX, 5, Digits);
  None.Canvas().TextOut(0, INT32_MAX, Digits);
  None.Canvas().TextOut(0, -1000, Digits);
  EXPECT_EQ(None.Image(), TBitmap(300, 30).Image());
}

TEST(CurveTest, ParenStaysInItsRectangleAndReachesItsCorners) {
  TBitmap B(60, 60);
  // The rectangle is 10 wide, so the check halfway down, in row 30, looks at 20 - 30 / 4 = 13 in
  // whole numbers. Here Right and Bottom belong to the curve, unlike in a fill.
  const TRect R{10, 10, 20, 50};
  DrawParen(B.Canvas(), R, psOpen);
  int Set = 0;
  for (int Y = 0; Y < 60; ++Y) {
    for (int X = 0; X < 60; ++X) {
      if (At(B, X, Y) == White) continue;
      ++Set;
      EXPECT_TRUE(X >= R.Left && X <= R.Right && Y >= R.Top && Y <= R.Bottom) << X << "," << Y;
    }
  }
  // One pixel in each of the rows 10 to 50 already makes 41.
  EXPECT_GT(Set, 40);
  EXPECT_EQ(At(B, 20, 10), Black);
  EXPECT_EQ(At(B, 20, 50), Black);
  // At half height it reaches three quarters of the way to the left edge.
  EXPECT_EQ(At(B, 20 - 10 * 3 / 4, 30), Black);
  // Huge curves clip; wholly outside ones draw nothing.
  DrawParen(B.Canvas(), TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, psClose);
  // A fresh bitmap, since the first one already carries two curves.
  TBitmap Clean(60, 60);
  DrawParen(Clean.Canvas(), TRect{100, 0, 200, 60}, psOpen);
  DrawParen(Clean.Canvas(), TRect{-300000, -300000, -200000, 300000}, psOpen);
  EXPECT_EQ(Clean.Image(), TBitmap(60, 60).Image());
}

TEST(BlockTest, ClearFillsFromTheOriginBySizeOnly) {
  TBitmap B(400, 200);
  Fill(B, 0x000000);
  B.Canvas().BrushColor = 0xFFFFFF;
  // The rectangle is 200 by 100, so columns 0 to 199 and rows 0 to 99 turn white. The point 250,
  // 120 lies inside the rectangle as given and still stays black.
  ClearCanvasRect(B.Canvas(), TRect{100, 50, 300, 150});
  EXPECT_EQ(At(B, 0, 0), White);
  EXPECT_EQ(At(B, 199, 99), White);
  EXPECT_EQ(At(B, 200, 99), Black);
  EXPECT_EQ(At(B, 199, 100), Black);
  EXPECT_EQ(At(B, 250, 120), Black);
  // Far beyond the bitmap: fills what there is.
  ClearCanvasRect(B.Canvas(), TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  EXPECT_EQ(At(B, 399, 199), White);
}

// Red holds the column and green the row, so a copied pixel tells where it came from. This is
// unambiguous up to 256 by 256, as each channel has 8 bits.
QImage Pattern(int W, int H) {
  QImage Image(W, H, QImage::Format_RGB32);
  for (int Y = 0; Y < H; ++Y) {
    for (int X = 0; X < W; ++X) Image.setPixel(X, Y, qRgb(X, Y, 77));
  }
  return Image;
}

TEST(BlockTest, CopyTakesTheSourceOriginToTheShiftedRectangle) {
  TBitmap Source(200, 100), Dest(200, 100);
  Source.Canvas().CopyRect(TRect{0, 0, 200, 100}, Source.Canvas(), TRect{0, 0, 200, 100});
  {
    // The inner block ends the painter before a canvas draws on or reads the same image.
    QPainter P(const_cast<QImage*>(&Source.Image()));
    P.drawImage(0, 0, Pattern(200, 100));
  }
  Fill(Dest, 0x000000);
  // The target is the rectangle moved by 5 and 0, so columns 15 to 114 and rows 20 to 69; the
  // source is read from its own origin. Target pixel 15, 20 therefore shows source pixel 0, 0.
  CopyCanvasRect(Source.Canvas(), Dest.Canvas(), TRect{10, 20, 110, 70}, 5, 0);
  for (int Y = 0; Y < 100; ++Y) {
    for (int X = 0; X < 200; ++X) {
      const bool InBlock = X >= 15 && X < 115 && Y >= 20 && Y < 70;
      EXPECT_EQ(At(Dest, X, Y), InBlock ? qRgb(X - 15, Y - 20, 77) : Black) << X << "," << Y;
    }
  }
}

TEST(BlockTest, CopyWithinOneBitmapAndIntoAPainter) {
  TBitmap B(100, 100);
  {
    QPainter P(const_cast<QImage*>(&B.Image()));
    P.drawImage(0, 0, Pattern(100, 100));
  }
  // Overlapping block, moved down and right.
  CopyCanvasRect(B.Canvas(), B.Canvas(), TRect{3, 4, 53, 54}, 0, 0);
  EXPECT_EQ(At(B, 3, 4), qRgb(0, 0, 77));
  // Target and source overlap, and a plain copy from the top left would overwrite pixels before
  // reading them. The far corner must still show what stood at 49, 49 before the copy.
  EXPECT_EQ(At(B, 52, 53), qRgb(49, 49, 77));
  // A paint box: the painter adapter receives the block.
  QImage Screen(60, 40, QImage::Format_RGB32);
  Screen.fill(Qt::black);
  {
    QPainter Painter(&Screen);
    TPainterCanvas Box(Painter);
    CopyCanvasRect(B.Canvas(), Box, TRect{0, 0, 60, 40}, 0, 0);
    Box.BrushColor = 0x00FF00;
    // Clipped to the screen, this covers columns 50 to 59 and rows 30 to 39. The pixel 49, 29
    // checked below is the nearest one it must not touch.
    Box.FillRect(TRect{50, 30, INT32_MAX, INT32_MAX});
    DrawSegment(Box, TPoint{0, 39}, TPoint{10, 39});
  }
  EXPECT_EQ(Screen.pixel(0, 0), At(B, 0, 0));
  EXPECT_EQ(Screen.pixel(49, 29), At(B, 49, 29));
  EXPECT_EQ(Screen.pixel(59, 39), qRgb(0, 255, 0));
  EXPECT_EQ(Screen.pixel(9, 39), Black);
  EXPECT_EQ(Screen.pixel(10, 39), At(B, 10, 39));
}

}  // namespace
