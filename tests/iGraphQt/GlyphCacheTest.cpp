// Texts drawn from remembered glyph runs, where pixels are the contract.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "GlyphCache.h"
#include "QtFont.h"

namespace {

// Beside plain texts there are a combining accent, a ligature, a character outside the basic
// plane, right-to-left letters, a tab, a control character and a zero-width space, where one
// character need not mean one glyph or one advance.
const std::vector<std::string> Texts = {
    "a",    "x1",           "3.14",         "\u00D7",       "\uFF0B",     "\uFF1D", "sin(x)",
    "a b",  "\u65E5\u672C", "\u03B1\u03B2", "e\u0301",      "\U0001F600", "\uFB01", "x\ty",
    "\x01", "\u05E9\u05DC", "a \u0628 c",   "\uFF21\uFF22", "\u200Ba",    "W.AV",
};

// The text as QPainter::drawText puts it at (X, Y + ascent), on white.
QImage DrawnByQt(const TFont& Font, const std::string& Text, int X, int Y, QSize Size) {
  QImage Image(Size, QImage::Format_RGB32);
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::TextAntialiasing, true);
  const QFont Q = ToQFont(Font);
  Painter.setFont(Q);
  Painter.setPen(QColor(0, 0, 0));
  // drawText takes the baseline, the canvas takes the top of the text, so the ascent is added.
  Painter.drawText(QPoint(X, Y + QFontMetrics(Q).ascent()), QString::fromStdString(Text));
  return Image;
}

// The first drawing must equal Qt's own, and the second must equal the first.
TEST(TGlyphCacheTest, TextsDrawAsDrawTextDrawsThemFirstAndAgain) {
  for (const char* Face : {"IPAGothic", "DejaVu Sans"}) {
    TFont Font;
    Font.Name = Face;
    Font.Height = 19;
    for (const std::string& Text : Texts) {
      TBitmap Bitmap(160, 40);
      Bitmap.Canvas().Font = Font;
      // No brush fill over the text's cell, so that only the glyphs count.
      Bitmap.Canvas().BrushColor = 0xFFFFFF;
      Bitmap.Canvas().TextOut(7, 5, Text);
      // A deep copy, so that drawing on the bitmap again cannot change it.
      const QImage First = Bitmap.Image().copy();
      // Wiped to white first: antialiased edges drawn over themselves would come out darker.
      Bitmap.Canvas().FillRect(TRect{0, 0, 160, 40});
      Bitmap.Canvas().TextOut(7, 5, Text);
      EXPECT_EQ(Bitmap.Image(), First) << Face << " \"" << Text << "\" drawn again";
      EXPECT_EQ(First, DrawnByQt(Font, Text, 7, 5, QSize(160, 40))) << Face << " \"" << Text << '"';
    }
  }
}

// Both heights use the same bitmap, so advances remembered for height 13 would be wrong at 31 if
// they outlived the change of font.
TEST(TGlyphCacheTest, AdvancesAreTheFontsAndFollowAChangeOfFont) {
  TBitmap Bitmap(10, 10);
  TFont Font;
  Font.Name = "DejaVu Sans";
  for (std::int32_t Height : {13, 31}) {
    Font.Height = Height;
    Bitmap.Canvas().Font = Font;
    const QFontMetrics Metrics(ToQFont(Font));
    for (const std::string& Text : Texts) {
      EXPECT_EQ(Bitmap.Canvas().TextWidth(Text),
                Metrics.horizontalAdvance(QString::fromStdString(Text)))
          << Height << " \"" << Text << '"';
    }
  }
}

TEST(TGlyphCacheTest, StaysWithinItsBudgetAndKeepsWhatIsInUse) {
  constexpr std::size_t Budget = 64 * 1024;
  TGlyphCache Cache(Budget);
  TFont Font;
  // The cache gets its font before the first text, and the metrics are made from the same font.
  Cache.Reset(ToQFont(Font));
  const QFontMetrics Metrics(ToQFont(Font));
  for (int I = 0; I < 20000; ++I) {
    const std::string Text = "x" + std::to_string(I);
    EXPECT_EQ(Cache.Find(Text).Advance, Metrics.horizontalAdvance(QString::fromStdString(Text)));
    // Used again every 50 texts, "kept" must outlast the thousands of texts that are asked for
    // once.
    if (I % 50 == 0) Cache.Shape("kept");
    EXPECT_LE(Cache.Bytes(), Budget);
  }
  // "kept" was last shaped at 19950, so 49 newer texts have not pushed it out, while "x0", never
  // asked for again, is gone.
  EXPECT_TRUE(Cache.Holds("kept"));
  EXPECT_TRUE(Cache.Holds("x19999"));
  EXPECT_FALSE(Cache.Holds("x0"));
  // The lower bound rules out a cache that meets its budget by dropping nearly everything, the
  // upper one a cache that forgets nothing.
  EXPECT_GT(Cache.Count(), 100u);
  EXPECT_LT(Cache.Count(), 20000u);
  // A text forgotten is measured afresh, to the same advance.
  EXPECT_EQ(Cache.Find("x0").Advance, Metrics.horizontalAdvance(QStringLiteral("x0")));
}

}  // namespace
