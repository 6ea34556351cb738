// The forwarding canvas and the mark recorder: what reaches the target, in
// which style, and what the target keeps afterwards.

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "FakeCanvas.h"
#include "ForwardingCanvas.h"
#include "MarkRecorder.h"

namespace {

// A target that notes the style each call met.
class TStyleTarget : public TFakeCanvas {
 public:
  // A copy taken at the moment of the call, because by the time a test looks, the target has its
  // own style back. The defaulted comparison lets a test match a whole sequence at once.
  struct TSeen {
    std::string Call;
    std::int32_t FontHeight = 0;
    std::uint32_t PenColor = 0;
    std::int32_t PenWidth = 0;
    std::uint32_t BrushColor = 0;
    friend bool operator==(const TSeen&, const TSeen&) = default;
  };
  std::vector<TSeen> Seen;
  bool ThrowOnMeasure = false;

  std::int32_t TextWidth(const std::string& Text) override {
    // Noted before the throw, so a measure that fails is on record too.
    Note("width");
    if (ThrowOnMeasure) throw std::bad_alloc();
    return TFakeCanvas::TextWidth(Text);
  }
  void LineTo(std::int32_t X, std::int32_t Y) override {
    Note("line");
    TFakeCanvas::LineTo(X, Y);
  }

 private:
  void Note(const std::string& Call) {
    // These are the target's own members, read while the call runs: they show what the caller
    // lent, not what the target keeps.
    Seen.push_back({Call, Font.Height, PenColor, PenWidth, BrushColor});
  }
};

class TForwardingCanvasTest : public ::testing::Test {
 public:
  TForwardingCanvasTest() {
    // Each value differs from what the tests set on the forwarding side, so a style left behind
    // shows up.
    Target.Font.Height = 13;
    Target.PenColor = 0x111111;
    Target.PenWidth = 1;
    Target.BrushColor = 0xFFFFFF;
  }
  // The target's style is its own again.
  void ExpectTargetsOwnStyle() {
    // The numbers repeat those of the constructor; a change to one needs the other.
    EXPECT_EQ(Target.Font.Height, 13);
    EXPECT_EQ(Target.PenColor, 0x111111u);
    EXPECT_EQ(Target.PenWidth, 1);
    EXPECT_EQ(Target.BrushColor, 0xFFFFFFu);
  }
  TStyleTarget Target;
  // The target as a plain canvas, not a canvas to copy.
  TCanvas& AsTarget() { return Target; }
};

TEST_F(TForwardingCanvasTest, StartsInTheTargetsStyle) {
  const TForwardingCanvas Canvas(AsTarget());
  EXPECT_EQ(Canvas.Font, Target.Font);
  EXPECT_EQ(Canvas.PenColor, Target.PenColor);
  EXPECT_EQ(Canvas.PenWidth, Target.PenWidth);
  EXPECT_EQ(Canvas.BrushColor, Target.BrushColor);
}

TEST_F(TForwardingCanvasTest, EachCallLendsItsStyleAndTheTargetKeepsItsOwn) {
  TForwardingCanvas Canvas(AsTarget());
  Canvas.Font.Height = 26;
  Canvas.PenColor = 0x222222;
  Canvas.PenWidth = 2;
  Canvas.BrushColor = 0x333333;
  EXPECT_EQ(Canvas.TextWidth("ab"), 2 * TFakeMetrics::CharWidth);
  // Adds nothing to Seen, as TStyleTarget notes only width measures and lines; the start (1, 2) of
  // the recorded line shows that the position arrived.
  Canvas.MoveTo(1, 2);
  Canvas.LineTo(3, 4);
  // A measure takes the font alone; a mark the whole style.
  using TSeen = TStyleTarget::TSeen;
  EXPECT_EQ(Target.Seen, (std::vector<TSeen>{{"width", 26, 0x111111, 1, 0xFFFFFF},
                                             {"line", 26, 0x222222, 2, 0x333333}}));
  EXPECT_EQ(Target.Marks, std::vector<TFakeOp>{FakeLine(1, 2, 3, 4)});
  ExpectTargetsOwnStyle();
}

TEST_F(TForwardingCanvasTest, AFailedCallStillGivesTheTargetItsStyleBack) {
  TForwardingCanvas Canvas(AsTarget());
  Canvas.Font.Height = 26;
  // The target throws after it has met the lent font, so the style has to come back while the
  // exception unwinds.
  Target.ThrowOnMeasure = true;
  EXPECT_THROW(Canvas.TextWidth("a"), std::bad_alloc);
  ExpectTargetsOwnStyle();
}

TEST_F(TForwardingCanvasTest, AMeasuringCanvasDropsTheMarksAndKeepsTheBounds) {
  Target.Limits = TRect{0, 0, 10, 10};
  TMeasuringCanvas Canvas(AsTarget());
  Canvas.TextOut(0, 0, "a");
  Canvas.MoveTo(0, 0);
  Canvas.LineTo(5, 5);
  Canvas.FillRect(TRect{0, 0, 1, 1});
  EXPECT_EQ(Canvas.TextHeight("a"), TFakeMetrics::Height);
  EXPECT_TRUE(Target.Marks.empty());
  // The bounds come from the target even though no mark goes there.
  EXPECT_EQ(Canvas.Bounds(), Target.Limits);
}

TEST_F(TForwardingCanvasTest, ARecorderKeepsEveryMarkInOrderAndDrawsNone) {
  Target.Limits = TRect{0, 0, 10, 10};
  TMarkRecorder Recorder(AsTarget());
  Recorder.Font.Height = 26;
  EXPECT_EQ(Recorder.TextWidth("abc"), 3 * TFakeMetrics::CharWidth);
  // Far outside the 10 by 10 limits, and kept all the same: the recorder reports no bounds.
  Recorder.TextOut(-50, 60, "x");
  Recorder.MoveTo(1, 2);
  Recorder.LineTo(300, 400);
  Recorder.PolyBezier({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
  Recorder.Recording = false;
  // Leaves no mark but still moves the pen, which is why Pen ends at (9, 9) below.
  Recorder.LineTo(9, 9);
  Recorder.Recording = true;
  Recorder.FillRect(TRect{1, 2, 3, 4});
  EXPECT_EQ(Recorder.Marks, (std::vector<TMark>{FakeText(-50, 60, "x"),
                                                FakeLine(1, 2, 300, 400),
                                                {TMark::Bezier, 1, 2, 3, 4, 5, 6, 7, 8, {}},
                                                {TMark::Fill, 1, 2, 3, 4, 0, 0, 0, 0, {}}}));
  EXPECT_EQ(Recorder.Pen, (TPoint{9, 9}));
  EXPECT_EQ(Recorder.Bounds(), std::nullopt);
  EXPECT_TRUE(Target.Marks.empty());
  // The one entry is the width measure; a forwarded line would have added a second.
  EXPECT_EQ(Target.Seen.size(), 1u);
  ExpectTargetsOwnStyle();
}

TEST(MarkRecorderTest, WithoutATargetEveryTextMeasuresZero) {
  TMarkRecorder Recorder;
  EXPECT_EQ(Recorder.TextWidth("abc"), 0);
  EXPECT_EQ(Recorder.TextHeight("abc"), 0);
}

}  // namespace
