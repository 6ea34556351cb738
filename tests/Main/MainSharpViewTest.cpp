// "高精細表示" on a screen of two device pixels per pixel.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <cstdlib>

#include "Graph.h"
#include "Layout.h"
#include "MainForm.h"
#include "MainWindowFixture.h"
#include "QtFont.h"
#include "TestFolder.h"

namespace {

// Before main() makes the application: every screen of this program has a ratio of 2.
const bool ScaledScreens = [] { return ::setenv("QT_SCALE_FACTOR", "2", 1) == 0; }();

using TMainSharpViewTest = TMainWindowFixture;

TEST_F(TMainSharpViewTest, PaintBoxShowsTheFormulaAtTheScreensRatio) {
  Start();
  ASSERT_TRUE(ScaledScreens);
  ASSERT_EQ(Form->PB1->devicePixelRatioF(), 2.0);
  Form->Mem1->setPlainText("ab/c");
  Form->RenderCurrentLine();
  // Off: PB1 paints by its block copy of Surface.
  EXPECT_TRUE(Form->View.SharpView().isNull());
  Form->SystemMenu()->findChild<QAction*>("HighDensity")->trigger();
  const QImage& View = Form->View.SharpView();
  ASSERT_FALSE(View.isNull());
  EXPECT_EQ(View.devicePixelRatio(), 2.0);
  EXPECT_EQ(View.size(), Form->PB1->size() * 2);
  // The fraction bar, two device pixels thick, across the formula's whole width.
  const int Width = RectWidth(Form->FormulaRect);
  TBitmap Measure;
  Measure.Canvas().Font = Form->Surface->Canvas().Font;
  const int Bar = Measure.Canvas().TextHeight("ab") + 5;
  for (int X = 0; X < 2 * Width; ++X) {
    EXPECT_EQ(View.pixel(X, 2 * Bar), 0xFF000000u) << X;
    EXPECT_EQ(View.pixel(X, 2 * Bar + 1), 0xFF000000u) << X;
  }
  EXPECT_EQ(View.pixel(2 * Width, 2 * Bar), 0xFFFFFFFFu);
  // What PB1 shows is that picture.
  const QImage Shown = Form->PB1->grab().toImage();
  EXPECT_EQ(Shown.size(), View.size());
  EXPECT_EQ(Shown.convertToFormat(QImage::Format_RGB32),
            View.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
