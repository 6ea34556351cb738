// Rectangle helpers and the surface operations, on the recording canvas.

#include <gtest/gtest.h>

#include <climits>

#include "FakeCanvas.h"
#include "Graph.h"

namespace {

TEST(RectTest, SizesAndCorners) {
  const TRect R{10, 20, 110, 70};
  // Right and bottom lie just past the rectangle, so the width is 110 - 10 = 100 with no 1 added.
  EXPECT_EQ(RectWidth(R), 100);
  EXPECT_EQ(RectHeight(R), 50);
  EXPECT_EQ(RectTopLeft(R), (TPoint{10, 20}));
  EXPECT_EQ(RectTopRight(R), (TPoint{110, 20}));
  EXPECT_EQ(RectBottomLeft(R), (TPoint{10, 70}));
  EXPECT_EQ(RectBottomRight(R), (TPoint{110, 70}));
  // An inverted rectangle gives a negative size, 2 - 5, rather than zero.
  EXPECT_EQ(RectWidth(TRect{5, 0, 2, 0}), -3);
  // Sizes beyond 32 bits saturate.
  EXPECT_EQ(RectWidth(TRect{INT32_MIN, 0, INT32_MAX, 0}), INT32_MAX);
  EXPECT_EQ(RectHeight(TRect{0, INT32_MAX, 0, INT32_MIN}), INT32_MIN);
}

TEST(SurfaceTest, DrawSegmentMovesThenDraws) {
  TFakeCanvas Canvas;
  DrawSegment(Canvas, TPoint{1, 2}, TPoint{30, 40});
  ASSERT_EQ(Canvas.Marks.size(), 1u);
  EXPECT_EQ(Canvas.Marks[0], FakeLine(1, 2, 30, 40));
  EXPECT_EQ(Canvas.Pen, (TPoint{30, 40}));
}

TEST(SurfaceTest, ClearUsesOnlyTheSize) {
  TFakeCanvas Canvas;
  ClearCanvasRect(Canvas, TRect{100, 50, 300, 150});
  ASSERT_EQ(Canvas.Marks.size(), 1u);
  // 300 - 100 by 150 - 50, filled from (0, 0): the rectangle's own corner plays no part.
  EXPECT_EQ(Canvas.Marks[0], (TFakeOp{TFakeOp::Fill, 0, 0, 200, 100, 0, 0, 0, 0, {}}));
}

TEST(SurfaceTest, CopyTakesTheBlockAtTheSourceOrigin) {
  TFakeCanvas Source, Dest;
  CopyCanvasRect(Source, Dest, TRect{10, 20, 110, 70}, 5, 0);
  ASSERT_EQ(Dest.Marks.size(), 1u);
  EXPECT_TRUE(Source.Marks.empty());
  // The rectangle lands shifted by (5, 0), so 10 becomes 15 and 110 becomes 115, while the block
  // is read from (0, 0) to (100, 50).
  EXPECT_EQ(Dest.Marks[0], (TFakeOp{TFakeOp::Copy, 15, 20, 115, 70, 0, 0, 100, 50, {}}));
}

TEST(SurfaceTest, CopyAtTheLimitsSaturates) {
  TFakeCanvas Source, Dest;
  // Both x edges pass INT32_MAX when shifted and meet there, yet the source block stays 1 by 1, as
  // its size comes from the unshifted rectangle.
  CopyCanvasRect(Source, Dest, TRect{INT32_MAX - 1, 0, INT32_MAX, 1}, INT32_MAX, INT32_MIN);
  ASSERT_EQ(Dest.Marks.size(), 1u);
  EXPECT_EQ(
      Dest.Marks[0],
      (TFakeOp{TFakeOp::Copy, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN + 1, 0, 0, 1, 1, {}}));
}

}  // namespace
