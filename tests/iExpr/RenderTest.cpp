// The typesetting entry on the recording canvas (TFakeMetrics), with the start
// values of the parameters.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeCanvas.h"
#include "Graph.h"
#include "Layout.h"
#include "Render.h"
#include "SmallStack.h"

namespace {

constexpr int WA = TFakeMetrics::Byte;
constexpr int WSign = TFakeMetrics::Sign;
constexpr int WTimes = TFakeMetrics::Times;
constexpr int H = TFakeMetrics::Height;
// Start values of the parameters. Expected positions written with P hold only while the fixture's
// Params is unchanged; a test that assigns Params has to spell out its own numbers.
constexpr TLayoutParams P{};

class TRenderTest : public ::testing::Test {
 protected:
  // Typesets `Text` over a preset linear text; true when it yields a formula,
  // whose box is then in Rect.
  bool Render(const std::string& Text) {
    // A marker value, so that a test can tell a linear text left alone from one written as empty.
    // The marks are cleared as well, because some tests call Render several times and compare only
    // the last drawing.
    Linear = "preset";
    Canvas.Marks.clear();
    const std::optional<TRect> Box = TypesetFormula(Text, Canvas, Params, &Linear);
    // Without a tree Rect becomes Preset, whose width is positive, so check the result of Render
    // before relying on Rect.
    Rect = Box.value_or(Preset);
    return Box.has_value();
  }
  static constexpr TRect Preset{1, 2, 279, 90};
  TFakeCanvas Canvas;
  TLayoutParams Params;
  std::string Linear;
  TRect Rect;
};

TEST_F(TRenderTest, NoTreeLeavesTheOutputsAndDrawsNothing) {
  for (const std::string Text : {"", "   ", "(", " ( ( "}) {
    EXPECT_FALSE(Render(Text)) << '"' << Text << '"';
    EXPECT_EQ(Linear, "preset");
    EXPECT_TRUE(Canvas.Marks.empty());
  }
}

TEST_F(TRenderTest, SumAtTheCanvasOrigin) {
  ASSERT_TRUE(Render("a+b"));
  EXPECT_EQ(Rect, (TRect{0, 0, WA + WSign + WA + 2 * P.OperatorGap, H}));
  EXPECT_EQ(Linear, "a+b");
  // ElementsAre also fixes the drawing order: left operand, sign, right operand. The gap stands on
  // both sides of the sign, which puts "b" two gaps further right than the glyph widths alone
  // would.
  EXPECT_THAT(Canvas.Marks,
              ::testing::ElementsAre(FakeText(0, 0, "a"), FakeText(WA + P.OperatorGap, 0, "\uFF0B"),
                                     FakeText(WA + WSign + 2 * P.OperatorGap, 0, "b")));
}

TEST_F(TRenderTest, PowerOfSum) {
  ASSERT_TRUE(Render("(a+b)^2"));
  // The exponent adds its own width without an operator gap, and half a line of height, since the
  // base sits H / 2 below the top.
  EXPECT_EQ(Rect,
            (TRect{0, 0, WA + WSign + WA + 2 * P.OperatorGap + ParenAllowance(P) + WA, H + H / 2}));
  EXPECT_EQ(Linear, "(a+b)^2");
}

TEST_F(TRenderTest, TheParametersPassedAreTheOnesUsed) {
  Params = TLayoutParams{10, 9, 5, 5, 5, 5, 5, 5};
  ASSERT_TRUE(Render("a+b"));
  // The second parameter is OperatorGap, so the two gaps around the sign come to 2 * 9 = 18.
  EXPECT_EQ(Rect, (TRect{0, 0, WA + WSign + WA + 2 * 9, H}));
  // The module state must still have its start values here, which also depends on TRenderEntryTest
  // restoring it after each of its tests.
  EXPECT_EQ(LayoutParams, P);
  EXPECT_EQ(CurrentCanvas, nullptr);
}

// Measured once, drawn on other canvases, once each: each drawing is
// the marks a typesetting there makes, and the box and the linear text are its.
TEST_F(TRenderTest, ATypesetFormulaDrawsWhatATypesettingMakes) {
  Params = TLayoutParams{10, 9, 5, 7, 5, 3, 5, 4};
  for (const std::string Text : {"", "(", "a+b", "*x", "(a+b)/c^2", "|-a^b=x_1"}) {
    // Besides checking the result, this call leaves the expected marks, box and linear text in the
    // fixture for the comparisons below.
    ASSERT_EQ(Render(Text), Text != "" && Text != "(") << '"' << Text << '"';
    TFakeCanvas Measure, First, Second;
    std::string Out = "preset";
    const TTypesetFormula Formula(Text, Measure, Params, &Out);
    Formula.Draw(First);
    // A second drawing shows that Draw neither uses up the formula nor shifts it.
    Formula.Draw(Second);
    EXPECT_TRUE(Measure.Marks.empty());
    EXPECT_EQ(First.Marks, Canvas.Marks) << '"' << Text << '"';
    EXPECT_EQ(Second.Marks, Canvas.Marks) << '"' << Text << '"';
    // Rect holds Preset when there is no tree, so those two texts are compared with nullopt
    // instead.
    EXPECT_EQ(Formula.Box(), Text == "" || Text == "(" ? std::nullopt : std::optional(Rect));
    EXPECT_EQ(Out, Linear);
  }
}

TEST_F(TRenderTest, LeadingInfixSignGetsAQuestionMark) {
  ASSERT_TRUE(Render("*a"));
  // Without the added operand, the parser would take "*" as a leaf with two placeholders and stop
  // at "a"; "?*a" parses as a full product.
  EXPECT_EQ(Linear, "?*a");
  EXPECT_EQ(Rect, (TRect{0, 0, WA + WTimes + WA + 2 * P.OperatorGap, H}));
  EXPECT_THAT(Canvas.Marks,
              ::testing::ElementsAre(FakeText(0, 0, "?"), FakeText(WA + P.OperatorGap, 0, "\u00D7"),
                                     FakeText(WA + WTimes + 2 * P.OperatorGap, 0, "a")));
  ASSERT_TRUE(Render("/b"));
  EXPECT_EQ(Linear, "?/b");
  // The bar comes last, one gap below the numerator and one above the denominator, and reaches
  // past the operands by the overhang at both ends.
  EXPECT_THAT(Canvas.Marks,
              ::testing::ElementsAre(
                  FakeText(P.FractionOverhang, 0, "?"),
                  FakeText(P.FractionOverhang, H + 2 * P.FractionGap, "b"),
                  FakeLine(0, H + P.FractionGap, WA + 2 * P.FractionOverhang, H + P.FractionGap)));
  ASSERT_TRUE(Render("^2"));
  EXPECT_EQ(Linear, "?^2");
  EXPECT_THAT(Canvas.Marks, ::testing::ElementsAre(FakeText(0, H / 2, "?"), FakeText(WA, 0, "2")));
}

TEST_F(TRenderTest, OnlyTheVeryFirstByteCounts) {
  for (const std::string Text : {" *a", "+a", "-a", "=a", "|a", "a*b", "(*a"}) {
    ASSERT_TRUE(Render(Text)) << Text;
    // Looks at the drawn marks and not at Linear, because NodeToText prints placeholders as "?"
    // too: the tree of " *a" has two of them.
    for (const TFakeOp& Op : Canvas.Marks) EXPECT_NE(Op.S, "?") << Text;
  }
}

TEST_F(TRenderTest, DrawsOverWhatTheCanvasHolds) {
  ASSERT_TRUE(Render("x"));
  for (const TFakeOp& Op : Canvas.Marks) EXPECT_NE(Op.Kind, TFakeOp::Fill);
}

TEST_F(TRenderTest, DeepLinesOnASmallStack) {
  // One call per nesting level would exhaust a small stack at these depths, so parsing, measuring,
  // drawing and freeing the tree must not recurse by depth. The lines cover prefix chains,
  // unclosed parentheses, and closed ones joined to a root chain by a power.
  RunOnSmallStack([this] {
    for (const std::string& Text : {std::string(100000, '|') + "x", std::string(100000, '-') + "x",
                                    std::string(100000, '(') + "a",
                                    std::string(50000, '(') + "a" + std::string(50000, ')') + "^" +
                                        std::string(50000, '|') + "b"}) {
      Canvas.Recording = false;
      // A failed assertion returns from the lambda only, which skips the remaining lines.
      ASSERT_TRUE(Render(Text));
      EXPECT_GT(RectWidth(Rect), 0);
    }
  });
}

// The entry reads LayoutParams and makes the canvas CurrentCanvas; the tests
// above pass the parameters and leave the module state alone.
class TRenderEntryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Both are globals that outlive a test. CurrentCanvas would otherwise point to a canvas local
    // to the finished test body, and changed parameters would leak into later tests.
    LayoutParams = TLayoutParams{};
    CurrentCanvas = nullptr;
  }
};

TEST_F(TRenderEntryTest, TheCanvasBecomesCurrentAlsoWithoutATree) {
  // Two canvases take turns so that every call has to change the pointer; with a single one, a
  // value left by the previous call would pass.
  TFakeCanvas First, Second;
  for (const std::string Text : {"", "   ", "(", "a+b"}) {
    std::string Linear = "preset";
    TRect Rect;
    RenderFormula(Text, Linear, First, Rect);
    EXPECT_EQ(CurrentCanvas, &First) << '"' << Text << '"';
    RenderFormula(Text, Linear, Second, Rect);
    EXPECT_EQ(CurrentCanvas, &Second) << '"' << Text << '"';
  }
}

TEST_F(TRenderEntryTest, DrawsWithLayoutParams) {
  SetLayoutParams(10, 9, 5, 5, 5, 5, 5, 5);
  TFakeCanvas Canvas, Expected;
  std::string Linear, ExpectedLinear;
  TRect Rect, ExpectedRect;
  RenderFormula("(a+b)/c^2", Linear, Canvas, Rect);
  RenderFormula("(a+b)/c^2", ExpectedLinear, Expected, ExpectedRect, LayoutParams);
  EXPECT_EQ(Canvas.Marks, Expected.Marks);
  EXPECT_EQ(Rect, ExpectedRect);
  EXPECT_EQ(Linear, ExpectedLinear);
  RenderFormula("a+b", Linear, Canvas, Rect);
  // Ties the result to a number: the comparisons above only show that both overloads agree, while
  // 2 * 9 shows that the values set are in use.
  EXPECT_EQ(RectWidth(Rect), WA + WSign + WA + 2 * 9);
}

TEST_F(TRenderEntryTest, WithoutALinearTextTheSameMarksAndBox) {
  SetLayoutParams(10, 9, 5, 7, 5, 3, 5, 4);
  for (const std::string Text : {"", "(", "a+b", "*x", "(a+b)/c^2", "|-a^b=x_1"}) {
    TFakeCanvas Canvas, Expected;
    std::string Linear;
    // Both boxes start out equal, so the comparison also holds for "" and "(" when neither call
    // writes its box.
    TRect Rect{1, 2, 3, 4}, ExpectedRect{1, 2, 3, 4};
    RenderFormula(Text, Canvas, Rect);
    EXPECT_EQ(CurrentCanvas, &Canvas) << '"' << Text << '"';
    RenderFormula(Text, Linear, Expected, ExpectedRect);
    EXPECT_EQ(Canvas.Marks, Expected.Marks) << '"' << Text << '"';
    EXPECT_EQ(Rect, ExpectedRect) << '"' << Text << '"';
  }
}

}  // namespace
