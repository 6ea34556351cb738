// RenderFormula on the recording canvas: every byte 7 px wide, every text 16 px
// high.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeCanvas.h"
#include "Graph.h"
#include "Layout.h"
#include "Render.h"
#include "SmallStack.h"

namespace {

// Glyph widths by UTF-8 length: three bytes for the full-width plus, two for the multiplication
// sign.
constexpr int wa = 7, wSign = 21, wTimes = 14, h = 16;

// CurrentCanvas starts out null so that a test can see RenderFormula set it, and is cleared
// afterwards because the canvas belongs to the fixture.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LayoutParams = TLayoutParams{};
    CurrentCanvas = nullptr;
  }
  void TearDown() override { CurrentCanvas = nullptr; }
  // Renders `text` over preset outputs; true when they were written.
  bool Render(const std::string& text) {
    Linear = "preset";
    Rect = kPreset;
    Canvas.Ops.clear();
    RenderFormula(text, Linear, Canvas, Rect);
    // Written outputs are recognised by Rect alone; Linear is left for the tests to compare.
    return !(Rect == kPreset);
  }
  // The corner 1, 2 can't be mistaken for a result, as the rectangles expected in these tests
  // start at 0, 0.
  static constexpr TRect kPreset{1, 2, 279, 90};
  TFakeCanvas Canvas;
  std::string Linear;
  TRect Rect;
};

TEST_F(RenderTest, NoTreeLeavesTheOutputsAndDrawsNothing) {
  for (const std::string text : {"", "   ", "(", " ( ( "}) {
    EXPECT_FALSE(Render(text)) << '"' << text << '"';
    EXPECT_EQ(Linear, "preset");
    EXPECT_TRUE(Canvas.Ops.empty());
    // The canvas became CurrentCanvas all the same.
    EXPECT_EQ(CurrentCanvas, &Canvas);
    // Cleared so that the next text has to set it again.
    CurrentCanvas = nullptr;
  }
}

TEST_F(RenderTest, SumAtTheCanvasOrigin) {
  ASSERT_TRUE(Render("a+b"));
  EXPECT_EQ(Rect, (TRect{0, 0, wa + wSign + wa + 10, h}));
  EXPECT_EQ(Linear, "a+b");
  EXPECT_THAT(Canvas.Ops, ::testing::ElementsAre(FakeText(0, 0, "a"), FakeText(wa + 5, 0, "\uFF0B"),
                                                 FakeText(wa + wSign + 10, 0, "b")));
  EXPECT_EQ(CurrentCanvas, &Canvas);
}

TEST_F(RenderTest, PowerOfSum) {
  ASSERT_TRUE(Render("(a+b)^2"));
  // 45 for the sum, 30 for its parentheses and 7 for the exponent make 82; the 40 holds the sum's
  // gaps and the allowance together.
  EXPECT_EQ(Rect, (TRect{0, 0, wa + wSign + wa + 40 + wa, h + h / 2}));
  EXPECT_EQ(Linear, "(a+b)^2");
}

// The question mark is an operand like any other: it has a width, is drawn, and appears in Linear.
// So *a measures 7 + 14 + 7 + 10 = 38.
TEST_F(RenderTest, LeadingInfixSignGetsAQuestionMark) {
  ASSERT_TRUE(Render("*a"));
  EXPECT_EQ(Linear, "?*a");
  EXPECT_EQ(Rect, (TRect{0, 0, wa + wTimes + wa + 10, h}));
  EXPECT_THAT(Canvas.Ops, ::testing::ElementsAre(FakeText(0, 0, "?"), FakeText(wa + 5, 0, "\u00D7"),
                                                 FakeText(wa + wTimes + 10, 0, "a")));
  ASSERT_TRUE(Render("/b"));
  EXPECT_EQ(Linear, "?/b");
  EXPECT_THAT(Canvas.Ops, ::testing::ElementsAre(FakeText(5, 0, "?"), FakeText(5, h + 10, "b"),
                                                 FakeLine(0, h + 5, wa + 10, h + 5)));
  ASSERT_TRUE(Render("^2"));
  EXPECT_EQ(Linear, "?^2");
  EXPECT_THAT(Canvas.Ops, ::testing::ElementsAre(FakeText(0, h / 2, "?"), FakeText(wa, 0, "2")));
}

// A blank or parenthesis before the star is enough to prevent the question mark, and so is a first
// sign other than the three above.
TEST_F(RenderTest, OnlyTheVeryFirstByteCounts) {
  for (const std::string text : {" *a", "+a", "-a", "=a", "|a", "a*b", "(*a"}) {
    ASSERT_TRUE(Render(text)) << text;
    for (const TFakeOp& op : Canvas.Ops) EXPECT_NE(op.S, "?") << text;
  }
}

// A Fill mark would mean that the canvas was cleared first.
TEST_F(RenderTest, DrawsOverWhatTheCanvasHolds) {
  ASSERT_TRUE(Render("x"));
  for (const TFakeOp& op : Canvas.Ops) EXPECT_NE(op.Kind, TFakeOp::Fill);
}

TEST_F(RenderTest, DeepLinesOnASmallStack) {
  RunOnSmallStack([this] {
    // The nesting comes from roots, prefix signs, parentheses left open, and closed parentheses
    // followed by a power of roots. ASSERT_TRUE on failure leaves only the lambda.
    for (const std::string& text : {std::string(100000, '|') + "x", std::string(100000, '-') + "x",
                                    std::string(100000, '(') + "a",
                                    std::string(50000, '(') + "a" + std::string(50000, ')') + "^" +
                                        std::string(50000, '|') + "b"}) {
      Canvas.Recording = false;
      ASSERT_TRUE(Render(text));
      EXPECT_GT(RectWidth(Rect), 0);
    }
  });
}

}  // namespace
