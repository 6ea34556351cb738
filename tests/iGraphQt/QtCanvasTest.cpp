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

constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000;

QRgb At(const TBitmap& b, int x, int y) { return b.Image().pixel(x, y); }

// The pixels of row y (or column x) in [from, to) that are `color`.
int CountRow(const TBitmap& b, int y, int from, int to, QRgb color) {
  int n = 0;
  for (int x = from; x < to; ++x) n += At(b, x, y) == color;
  return n;
}

void Fill(TBitmap& b, std::uint32_t rgb) {
  b.Canvas().BrushColor = rgb;
  b.Canvas().FillRect(TRect{0, 0, b.Width(), b.Height()});
}

TEST(BitmapTest, NewBitmapIsWhiteAndSizesClamp) {
  TBitmap b(20, 10);
  EXPECT_EQ(b.Width(), 20);
  EXPECT_EQ(b.Height(), 10);
  EXPECT_EQ(At(b, 19, 9), kWhite);
  TBitmap empty(-5, 7);
  EXPECT_EQ(empty.Width(), 0);
  empty.Canvas().FillRect(TRect{0, 0, 10, 10});  // draws nothing, fails nothing
  empty.SetWidth(3);
  EXPECT_EQ(empty.Width(), 3);
  EXPECT_EQ(empty.Height(), 7);
  EXPECT_EQ(empty.Image().size(), QSize(3, 7));
}

TEST(BitmapTest, ScreenBitmapTakesTheScreenSizeAndTheFont) {
  TBitmap window;
  window.Canvas().Font.Name = "Courier New";
  window.Canvas().Font.Height = 24;
  const auto surface = CreateScreenBitmap(window.Canvas());
  const QSize screen = QGuiApplication::primaryScreen()->size();
  EXPECT_FALSE(screen.isEmpty());
  EXPECT_EQ(surface->Width(), screen.width());
  EXPECT_EQ(surface->Height(), screen.height());
  EXPECT_EQ(surface->Canvas().Font, window.Canvas().Font);
  EXPECT_EQ(surface->Canvas().BrushColor, 0xFFFFFFu);
  EXPECT_EQ(surface->Canvas().PenColor, 0x000000u);
}

TEST(SegmentTest, EndPixelLeftOutPenLeftThere) {
  TBitmap b(40, 40);
  TBitmapCanvas& c = b.Canvas();
  DrawSegment(c, TPoint{2, 3}, TPoint{10, 3});
  EXPECT_EQ(CountRow(b, 3, 0, 40, kBlack), 8);
  EXPECT_EQ(At(b, 2, 3), kBlack);
  EXPECT_EQ(At(b, 9, 3), kBlack);
  EXPECT_EQ(At(b, 10, 3), kWhite);
  EXPECT_EQ(c.PenPos(), (TPoint{10, 3}));
  // Leftwards and upwards alike: the start is set, the end is not.
  DrawSegment(c, TPoint{30, 20}, TPoint{25, 20});
  EXPECT_EQ(CountRow(b, 20, 0, 40, kBlack), 5);
  EXPECT_EQ(At(b, 30, 20), kBlack);
  EXPECT_EQ(At(b, 25, 20), kWhite);
  DrawSegment(c, TPoint{35, 30}, TPoint{35, 10});
  EXPECT_EQ(At(b, 35, 30), kBlack);
  EXPECT_EQ(At(b, 35, 11), kBlack);
  EXPECT_EQ(At(b, 35, 10), kWhite);
  // A diagonal: the radical sign's tick.
  DrawSegment(c, TPoint{0, 30}, TPoint{5, 35});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(At(b, i, 30 + i), kBlack) << i;
  EXPECT_EQ(At(b, 5, 35), kWhite);
  // LineTo continues from where the last one ended.
  c.LineTo(5, 38);
  EXPECT_EQ(At(b, 5, 35), kBlack);
  EXPECT_EQ(At(b, 5, 37), kBlack);
  EXPECT_EQ(At(b, 5, 38), kWhite);
}

TEST(SegmentTest, FractionBarCoversTheMeasuredWidth) {
  TBitmap b(200, 100);
  const TLayoutParams params;
  const auto tree = Finish(Div(Leaf("abc"), Leaf("x")));
  const TLayoutTree layout(tree.get(), b.Canvas(), params);
  const int W = layout.Width();
  const int hL = TLayoutTree(tree->Left.get(), b.Canvas(), params).Height();
  DrawLayout(layout, b.Canvas(), 0, 0);
  const int bar = hL + params.FractionGap;
  EXPECT_EQ(CountRow(b, bar, 0, 200, kBlack), W);
  EXPECT_EQ(At(b, 0, bar), kBlack);
  EXPECT_EQ(At(b, W - 1, bar), kBlack);
  EXPECT_EQ(At(b, W, bar), kWhite);
}

TEST(SegmentTest, FarOutsideIsClippedNotWrapped) {
  TBitmap b(50, 50);
  TBitmapCanvas& c = b.Canvas();
  DrawSegment(c, TPoint{INT32_MIN, 5}, TPoint{INT32_MAX, 5});
  EXPECT_EQ(CountRow(b, 5, 0, 50, kBlack), 50);
  DrawSegment(c, TPoint{INT32_MIN, INT32_MIN}, TPoint{INT32_MAX, INT32_MAX});
  for (int i = 0; i < 50; ++i) EXPECT_EQ(At(b, i, i), kBlack) << i;
  Fill(b, 0xFFFFFF);
  // Wholly outside: nothing.
  DrawSegment(c, TPoint{-100000, -40000}, TPoint{100000, -40001});
  DrawSegment(c, TPoint{60, INT32_MIN}, TPoint{60, INT32_MAX});
  for (int y = 0; y < 50; ++y) EXPECT_EQ(CountRow(b, y, 0, 50, kWhite), 50) << y;
}

TEST(TextTest, FontResolvesToIpaGothicAtItsPixelSize) {
  const QFont font = ToQFont(TFont{});
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAGothic"));
  EXPECT_EQ(QFontInfo(font).pixelSize(), 13);
  TFont courier;
  courier.Name = "Courier New";
  EXPECT_EQ(QFontInfo(ToQFont(courier)).family(), QStringLiteral("Liberation Mono"));
  const TFont back = FromQFont(font, 0x123456);
  EXPECT_EQ(back.Height, 13);
  EXPECT_EQ(back.Color, 0x123456u);
}

TEST(TextTest, AdvancesAreWholePixelsThatAddUp) {
  TBitmap b(10, 10);
  TBitmapCanvas& c = b.Canvas();
  for (const std::string& text : {std::string("abc"), std::string("x+y=2"),
                                  std::string("\u00D7\uFF0B\uFF0D\uFF1D"), std::string("WiW")}) {
    int sum = 0;
    QString q = QString::fromStdString(text);
    for (QChar ch : q) sum += c.TextWidth(QString(ch).toStdString());
    EXPECT_EQ(c.TextWidth(text), sum) << text;
  }
  EXPECT_GT(c.TextWidth("a"), 0);
  EXPECT_EQ(c.TextHeight("a"), c.TextHeight("\uFF0B"));
  EXPECT_EQ(c.TextHeight(""), c.TextHeight("a"));
}

TEST(TextTest, OpaqueCellCoversWhatWasUnder) {
  TBitmap b(100, 60);
  Fill(b, 0xFF0000);
  TBitmapCanvas& c = b.Canvas();
  c.BrushColor = 0xFFFFFF;
  c.TextOut(10, 20, "a+b");
  const int w = c.TextWidth("a+b"), h = c.TextHeight("a+b");
  int dark = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 100; ++x) {
      const QRgb p = At(b, x, y);
      const bool inCell = x >= 10 && x < 10 + w && y >= 20 && y < 20 + h;
      if (inCell) {
        // Brush white under greyscale antialiased black text: no red left.
        EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
        dark += qGreen(p) < 128;
      } else {
        EXPECT_EQ(p, kRed) << x << "," << y;
      }
    }
  }
  EXPECT_GT(dark, 3);
}

TEST(TextTest, FarLeftLongTextDrawsWhereItStands) {
  // Digits are all one advance in the Gothic face, so the tail of a text that
  // starts far to the left looks like the tail drawn at 0.
  std::string digits;
  for (int i = 0; i < 20000; ++i) digits += "0123456789";
  TBitmap far(300, 30), near(300, 30);
  const int advance = far.Canvas().TextWidth("0");
  ASSERT_EQ(far.Canvas().TextWidth(digits), advance * 200000);
  far.Canvas().TextOut(-advance * 100000, 5, digits);
  near.Canvas().TextOut(0, 5, digits.substr(0, 100));
  EXPECT_EQ(far.Image(), near.Image());
  // Wholly outside: nothing at all.
  TBitmap none(300, 30);
  none.Canvas().TextOut(INT32_MIN, 5, digits);
  none.Canvas().TextOut(INT32_MAX, 5, digits);
  none.Canvas().TextOut(0, INT32_MAX, digits);
  none.Canvas().TextOut(0, -1000, digits);
  EXPECT_EQ(none.Image(), TBitmap(300, 30).Image());
}

TEST(CurveTest, ParenStaysInItsRectangleAndReachesItsCorners) {
  TBitmap b(60, 60);
  const TRect r{10, 10, 20, 50};
  DrawParen(b.Canvas(), r, psOpen);
  int set = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 60; ++x) {
      if (At(b, x, y) == kWhite) continue;
      ++set;
      EXPECT_TRUE(x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) << x << "," << y;
    }
  }
  EXPECT_GT(set, 40);
  EXPECT_EQ(At(b, 20, 10), kBlack);
  EXPECT_EQ(At(b, 20, 50), kBlack);
  // At half height it reaches three quarters of the way to the left edge.
  EXPECT_EQ(At(b, 20 - 10 * 3 / 4, 30), kBlack);
  // Huge curves clip; wholly outside ones draw nothing.
  DrawParen(b.Canvas(), TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, psClose);
  TBitmap clean(60, 60);
  DrawParen(clean.Canvas(), TRect{100, 0, 200, 60}, psOpen);
  DrawParen(clean.Canvas(), TRect{-300000, -300000, -200000, 300000}, psOpen);
  EXPECT_EQ(clean.Image(), TBitmap(60, 60).Image());
}

TEST(BlockTest, ClearFillsFromTheOriginBySizeOnly) {
  TBitmap b(400, 200);
  Fill(b, 0x000000);
  b.Canvas().BrushColor = 0xFFFFFF;
  ClearCanvasRect(b.Canvas(), TRect{100, 50, 300, 150});
  EXPECT_EQ(At(b, 0, 0), kWhite);
  EXPECT_EQ(At(b, 199, 99), kWhite);
  EXPECT_EQ(At(b, 200, 99), kBlack);
  EXPECT_EQ(At(b, 199, 100), kBlack);
  EXPECT_EQ(At(b, 250, 120), kBlack);
  // Far beyond the bitmap: fills what there is.
  ClearCanvasRect(b.Canvas(), TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  EXPECT_EQ(At(b, 399, 199), kWhite);
}

QImage Pattern(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x, y, 77));
  }
  return image;
}

TEST(BlockTest, CopyTakesTheSourceOriginToTheShiftedRectangle) {
  TBitmap source(200, 100), dest(200, 100);
  source.Canvas().CopyRect(TRect{0, 0, 200, 100}, source.Canvas(), TRect{0, 0, 200, 100});
  {
    QPainter p(const_cast<QImage*>(&source.Image()));
    p.drawImage(0, 0, Pattern(200, 100));
  }
  Fill(dest, 0x000000);
  CopyCanvasRect(source.Canvas(), dest.Canvas(), TRect{10, 20, 110, 70}, 5, 0);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      const bool inBlock = x >= 15 && x < 115 && y >= 20 && y < 70;
      EXPECT_EQ(At(dest, x, y), inBlock ? qRgb(x - 15, y - 20, 77) : kBlack) << x << "," << y;
    }
  }
}

TEST(BlockTest, CopyWithinOneBitmapAndIntoAPainter) {
  TBitmap b(100, 100);
  {
    QPainter p(const_cast<QImage*>(&b.Image()));
    p.drawImage(0, 0, Pattern(100, 100));
  }
  // Overlapping block, moved down and right.
  CopyCanvasRect(b.Canvas(), b.Canvas(), TRect{3, 4, 53, 54}, 0, 0);
  EXPECT_EQ(At(b, 3, 4), qRgb(0, 0, 77));
  EXPECT_EQ(At(b, 52, 53), qRgb(49, 49, 77));
  // A paint box: the painter adapter receives the block.
  QImage screen(60, 40, QImage::Format_RGB32);
  screen.fill(Qt::black);
  {
    QPainter painter(&screen);
    TPainterCanvas box(painter);
    CopyCanvasRect(b.Canvas(), box, TRect{0, 0, 60, 40}, 0, 0);
    box.BrushColor = 0x00FF00;
    box.FillRect(TRect{50, 30, INT32_MAX, INT32_MAX});
    DrawSegment(box, TPoint{0, 39}, TPoint{10, 39});
  }
  EXPECT_EQ(screen.pixel(0, 0), At(b, 0, 0));
  EXPECT_EQ(screen.pixel(49, 29), At(b, 49, 29));
  EXPECT_EQ(screen.pixel(59, 39), qRgb(0, 255, 0));
  EXPECT_EQ(screen.pixel(9, 39), kBlack);
  EXPECT_EQ(screen.pixel(10, 39), At(b, 10, 39));
}

}  // namespace
