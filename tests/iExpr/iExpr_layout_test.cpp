// Measures and positions of the typesetter on a canvas with fixed metrics:
// every byte 7 px wide, every text 16 px high unless a case says otherwise.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>

#include "Draw.h"
#include "FakeCanvas.h"
#include "Layout.h"
#include "SmallStack.h"
#include "TreeBuilder.h"

namespace {

using Tree = std::unique_ptr<TNode>;

// Widths of the texts with the fake metrics.
constexpr int wa = 7;       // any one-byte text
// The fake canvas measures bytes, not characters, so a drawn glyph is as wide as its UTF-8 form:
// three bytes at 7 px give 21.
constexpr int wPlus = 21;   // "＋", "－", "＝": three bytes
constexpr int wTimes = 14;  // "×": two bytes
constexpr int h = 16;
// 7 + 21 + 7 + 10 = 45, where the 10 is the gap of 5 on each side of the sign. Parentheses are not
// included; cases that enclose the sum add their 30 separately.
constexpr int u = wa + wPlus + wa + 10;  // a+b

Tree A() { return Leaf("a"); }
Tree B() { return Leaf("b"); }
Tree X() { return Leaf("x"); }
Tree Y() { return Leaf("y"); }
Tree Two() { return Leaf("2"); }

// LayoutParams and CurrentCanvas are globals, so both are set before each test and put back after
// it. That lets a test change parameters freely, and it keeps CurrentCanvas from pointing at a
// Canvas member that dies with the fixture.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LayoutParams = TLayoutParams{};
    CurrentCanvas = &Canvas;
  }
  void TearDown() override {
    LayoutParams = TLayoutParams{};
    CurrentCanvas = nullptr;
  }
  // Returns a copy of the marks, so a result kept from one call survives the next, which clears
  // Canvas.Ops first. Marks come in drawing order.
  std::vector<TFakeOp> Draw(const Tree& tree, int x = 0, int y = 0) {
    Canvas.Ops.clear();
    DrawNode(tree.get(), x, y);
    return Canvas.Ops;
  }
  TFakeCanvas Canvas;
};

// Eight different values show a swapped pair of fields, which the start values, seven of them 5,
// would hide. The allowance takes the first and sixth: 2 * 10 + 2 * 5 = 30 at the start, 2 * 1 + 2
// * 6 = 14 after the call.
TEST_F(LayoutTest, StartValuesAndSetLayoutParams) {
  EXPECT_EQ(LayoutParams, (TLayoutParams{10, 5, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(ParenAllowance(), 30);
  SetLayoutParams(1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(LayoutParams, (TLayoutParams{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ParenAllowance(), 2 * 1 + 2 * 6);
}

// Holds a function instead of a tree because Tree is a move-only unique_ptr, while the values of a
// parameterized test must be copyable. The tree is then built inside the running test, after
// SetUp.
struct MeasureCase {
  const char* name;
  std::function<Tree()> make;
  int width;
  int height;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages;
// without it the struct would show as raw bytes.
void PrintTo(const MeasureCase& c, std::ostream* out) { *out << c.name; }

class MeasureTest : public LayoutTest, public ::testing::WithParamInterface<MeasureCase> {};

// Measures each tree in two ways, with the free functions and through a TLayoutTree, and expects
// the same numbers from both.
TEST_P(MeasureTest, WidthAndHeight) {
  const MeasureCase& c = GetParam();
  const Tree tree = Finish(c.make());
  EXPECT_EQ(NodeWidth(tree.get()), c.width);
  EXPECT_EQ(NodeHeight(tree.get()), c.height);
  // Pure: the same answer again, and from the measures of a whole render.
  EXPECT_EQ(NodeWidth(tree.get()), c.width);
  const TLayoutTree layout(tree.get());
  EXPECT_EQ(layout.Width(), c.width);
  EXPECT_EQ(layout.Height(), c.height);
}

// Widths add up from the inside. For a-(x+y) the inner sum is 7 + 21 + 7 + 10 = 45, its
// parentheses add 30, and the outer a, sign and gaps add 7 + 21 + 10, giving 113. A fraction takes
// the wider part plus 10, and both heights plus 10: 17 by 42 for a/b. A missing operand counts as
// a 10 by 10 placeholder, so a lone plus is 21 + 5 + 10 = 36 wide and only 10 high: the sign's own
// height is not counted. Names become test names, so they must be unique and hold no blanks.
INSTANTIATE_TEST_SUITE_P(
    Examples, MeasureTest,
    ::testing::Values(
        MeasureCase{"Placeholder", [] { return Leaf("", nkEmpty); }, 10, 10},
        MeasureCase{"Operand", [] { return X(); }, wa, h},
        MeasureCase{"Sum", [] { return Add(A(), B()); }, u, h},
        MeasureCase{"EnclosedRightSum", [] { return Sub(A(), Add(X(), Y())); },
                    wa + wPlus + wa + wPlus + wa + 50, h},
        MeasureCase{"RightProductNotEnclosed", [] { return Sub(A(), Mul(X(), Y())); },
                    wa + wPlus + wa + wTimes + wa + 20, h},
        MeasureCase{"ProductOfRightProduct", [] { return Mul(A(), Mul(X(), Y())); },
                    wa + wTimes + (wa + wTimes + wa + 10) + 10 + 30, h},
        MeasureCase{"ProductOfLeftProduct", [] { return Mul(Mul(A(), B()), Y()); },
                    (wa + wTimes + wa + 10) + 10 + wTimes + wa, h},
        MeasureCase{"Fraction", [] { return Div(A(), B()); }, wa + 10, 2 * h + 10},
        MeasureCase{"FractionOfSum", [] { return Div(Add(A(), B()), Y()); }, u + 30 + 10,
                    2 * h + 10},
        MeasureCase{"FractionOfFraction", [] { return Div(Div(A(), B()), Y()); },
                    (wa + 10) + 30 + 10, (2 * h + 10) + h + 10},
        MeasureCase{"Power", [] { return Pow(A(), Two()); }, wa + wa, h + h / 2},
        MeasureCase{"PowerOfSum", [] { return Pow(Add(A(), B()), Two()); }, u + 30 + wa, h + h / 2},
        MeasureCase{"Root", [] { return Root(X()); }, wa + 15, h + 10},
        MeasureCase{"RootAlone", [] { return Root(nullptr); }, 25, 20},
        MeasureCase{"Negate", [] { return Neg(A()); }, wPlus + 5 + wa, h},
        MeasureCase{"NegateSum", [] { return Neg(Add(A(), B())); }, wPlus + 5 + u + 30, h},
        MeasureCase{"NegateNegate", [] { return Neg(Neg(A())); }, wPlus + 5 + wPlus + 5 + wa, h},
        MeasureCase{"UnaryPlusOfProduct", [] { return Plus(Mul(A(), B())); },
                    wPlus + 5 + (wa + wTimes + wa + 10) + 30, h},
        MeasureCase{"MissingRightOperand", [] { return Add(A(), nullptr); }, wa + wPlus + 20, h},
        MeasureCase{"PlusAlone", [] { return Plus(nullptr); }, wPlus + 15, 10},
        MeasureCase{"EquationOfSum", [] { return Eq(A(), Add(X(), Y())); },
                    wa + wPlus + wa + wPlus + wa + 50, h},
        MeasureCase{"EquationNeverEnclosed", [] { return Mul(Eq(A(), B()), Y()); },
                    (wa + wPlus + wa + 10) + 10 + wTimes + wa, h},
        MeasureCase{"StrayParen", [] { return Leaf(")", nkCloseParen); }, 10, 10},
        MeasureCase{"ProductOfSums", [] { return Mul(Add(A(), B()), Add(X(), Y())); },
                    u + 30 + 10 + wTimes + u + 30, h},
        MeasureCase{"PowerOfPower", [] { return Pow(Pow(A(), B()), Pow(X(), Y())); },
                    (wa + wa) + (wa + wa) + 30, (h + h / 2) + (h + h / 2) / 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The two texts of a node serve different measures, so each gets a metric that would show if it
// were used in the wrong place. The heights of 40 and 2 also show that an infix sign has no part
// in the height of its sum, which stays 16.
TEST_F(LayoutTest, WidthsFromDisplayTextHeightsFromText) {
  Canvas.Widths["+"] = 100;  // the source text's width must not count
  Canvas.Heights["+"] = 40;
  Canvas.Heights["\uFF0B"] = 2;
  const Tree sum = Finish(Add(A(), B()));
  EXPECT_EQ(NodeWidth(sum.get()), u);
  EXPECT_EQ(NodeHeight(sum.get()), h);
  // An operand whose two texts differ: "*" as an operand text is drawn "×".
  const Tree star = Finish(Leaf("*"));
  // Set after Finish and still seen below, so heights are taken when NodeHeight is called and not
  // while the tree is prepared.
  Canvas.Heights["*"] = 33;
  EXPECT_EQ(NodeWidth(star.get()), wTimes);
  EXPECT_EQ(NodeHeight(star.get()), 33);
}

// The tree has an enclosed sum on the left and more enclosed parts inside the fraction, so a use
// of ParenGapX in measuring or drawing them would change a size or a mark.
TEST_F(LayoutTest, ParenGapXChangesNothingParenGapYEveryAllowance) {
  const Tree tree = Finish(Mul(Add(A(), B()), Div(Add(X(), Y()), Pow(Sub(A(), B()), Two()))));
  const int width = NodeWidth(tree.get());
  const int height = NodeHeight(tree.get());
  const std::vector<TFakeOp> ops = Draw(tree);
  LayoutParams.ParenGapX = 37;
  EXPECT_EQ(NodeWidth(tree.get()), width);
  EXPECT_EQ(NodeHeight(tree.get()), height);
  EXPECT_EQ(Draw(tree), ops);
  LayoutParams.ParenGapY = 8;
  EXPECT_EQ(ParenAllowance(), 36);
  const Tree sum = Finish(Sub(A(), Add(X(), Y())));
  // 7 + 21 + 10 + 45 + 36 = 119. The allowance is now 2 * 10 + 2 * 8 = 36, while the gaps beside
  // the sign stay at 5.
  EXPECT_EQ(NodeWidth(sum.get()), wa + wPlus + 10 + u + 36);
}

// With a font of 14 by 30 the enclosed numerator is 14 + 42 + 14 + 10 + 30 = 110 wide and the root
// 14 + 15 = 29, so the fraction is 110 + 10 = 120 wide. Only the glyph terms doubled; 10, 15 and
// 30 come from the parameters.
TEST_F(LayoutTest, LargerFontGrowsTextsNotParameters) {
  Canvas.CharWidth = 14;
  Canvas.Height = 30;
  const Tree tree = Finish(Div(Add(A(), B()), Root(X())));
  EXPECT_EQ(NodeWidth(tree.get()), std::max(14 + 42 + 14 + 10 + 30, 14 + 15) + 10);
  EXPECT_EQ(NodeHeight(tree.get()), 30 + (30 + 10) + 10);
}

// Drawing positions.

TFakeOp Open(int left, int top, int right, int bottom) {
  // Takes edges, not a size: the third and fourth arguments are the right and bottom coordinates.
  return FakeParen(TRect{left, top, right, bottom}, true);
}
TFakeOp Close(int left, int top, int right, int bottom) {
  return FakeParen(TRect{left, top, right, bottom}, false);
}
const std::string kPlus = "\uFF0B", kMinus = "\uFF0D", kTimes = "\u00D7";

// Carries its own parameters, since a case may need other values than the start ones. The marks in
// ops are those for a drawing at origin 0, 0.
struct DrawCase {
  const char* name;
  std::function<Tree()> make;
  TLayoutParams params;
  std::vector<TFakeOp> ops;
};

void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }

class DrawTest : public LayoutTest, public ::testing::WithParamInterface<DrawCase> {};

// ElementsAreArray compares in order, so a case fixes the sequence of marks as well as their
// places. A fraction, for example, draws both parts before its bar, while a root draws its three
// lines before the operand.
TEST_P(DrawTest, Marks) {
  const DrawCase& c = GetParam();
  LayoutParams = c.params;
  const Tree tree = Finish(c.make());
  EXPECT_THAT(Draw(tree), ::testing::ElementsAreArray(c.ops));
  // Offsets add up: the same marks, shifted, at another origin.
  std::vector<TFakeOp> shifted = c.ops;
  for (TFakeOp& op : shifted) {
    // A text is placed by one point, a line by two and a Bezier curve by four. Fields that a kind
    // doesn't use must keep their values from the table, so only the points in use are moved.
    op.X1 += 100, op.Y1 += 50;
    if (op.Kind != TFakeOp::Text) op.X2 += 100, op.Y2 += 50;
    if (op.Kind == TFakeOp::Bezier) op.X3 += 100, op.Y3 += 50, op.X4 += 100, op.Y4 += 50;
  }
  EXPECT_THAT(Draw(tree, 100, 50), ::testing::ElementsAreArray(shifted));
}

const TLayoutParams kStart{};
// ParenWidth 30 exceeds the text height of 16, which separates two positions that coincide with
// the start values: texts go to (30 - 16) / 2 = 7, while the parentheses stay at 0.
const TLayoutParams kWideParens{30, 5, 5, 5, 5, 5, 5, 5};

// In a/b the bar lies at 16 + 5 = 21 and the denominator at 16 + 10 = 26. For (a+b)/y the whole is
// 45 + 30 + 10 = 85 wide, so the narrower y starts at (85 - 7) / 2 = 39. A power's base moves down
// by half the exponent's height: 8 for a plain 2, 21 for an exponent that is a fraction 42 high. A
// lone plus is 16 high in a box of 10, so it starts above the top, at (10 - 16) / 2 = -3.
INSTANTIATE_TEST_SUITE_P(
    Examples, DrawTest,
    ::testing::Values(
        DrawCase{
            "Sum",
            [] { return Add(A(), B()); },
            kStart,
            {FakeText(0, 0, "a"), FakeText(wa + 5, 0, kPlus), FakeText(wa + wPlus + 10, 0, "b")}},
        DrawCase{"Fraction",
                 [] { return Div(A(), B()); },
                 kStart,
                 {FakeText(5, 0, "a"), FakeText(5, h + 10, "b"), FakeLine(0, h + 5, 17, h + 5)}},
        DrawCase{"FractionCentresTheNarrower",
                 [] { return Div(Leaf("abc"), B()); },
                 kStart,
                 {FakeText(5, 0, "abc"), FakeText((31 - 7) / 2, h + 10, "b"),
                  FakeLine(0, h + 5, 31, h + 5)}},
        DrawCase{"FractionOfSum",
                 [] { return Div(Add(A(), B()), Y()); },
                 kStart,
                 {Open(5, 0, 15, h), FakeText(20, 0, "a"), FakeText(20 + wa + 5, 0, kPlus),
                  FakeText(20 + wa + wPlus + 10, 0, "b"), Close(5 + u + 20, 0, 5 + u + 30, h),
                  FakeText((85 - wa) / 2, h + 10, "y"), FakeLine(0, h + 5, 85, h + 5)}},
        DrawCase{"Power",
                 [] { return Pow(A(), Two()); },
                 kStart,
                 {FakeText(0, h / 2, "a"), FakeText(wa, 0, "2")}},
        DrawCase{"PowerOfSum",
                 [] { return Pow(Add(A(), B()), Two()); },
                 kStart,
                 {Open(0, h / 2, 10, h / 2 + h), FakeText(15, h / 2, "a"),
                  FakeText(15 + wa + 5, h / 2, kPlus), FakeText(15 + wa + wPlus + 10, h / 2, "b"),
                  Close(u + 20, h / 2, u + 30, h / 2 + h), FakeText(u + 30, 0, "2")}},
        DrawCase{"Root",
                 [] { return Root(X()); },
                 kStart,
                 {FakeLine(0, h + 5, 5, h + 10), FakeLine(5, 0, 5, h + 10),
                  FakeLine(5, 0, wa + 15, 0), FakeText(10, 5, "x")}},
        DrawCase{"RootAlone",
                 [] { return Root(nullptr); },
                 kStart,
                 {FakeLine(0, 15, 5, 20), FakeLine(5, 0, 5, 20), FakeLine(5, 0, 25, 0)}},
        DrawCase{"NegateSum",
                 [] { return Neg(Add(A(), B())); },
                 kStart,
                 {FakeText(0, 0, kMinus), Open(wPlus + 5, 0, wPlus + 15, h),
                  FakeText(wPlus + 20, 0, "a"), FakeText(wPlus + 20 + wa + 5, 0, kPlus),
                  FakeText(wPlus + 20 + wa + wPlus + 10, 0, "b"),
                  Close(wPlus + u + 25, 0, wPlus + u + 35, h)}},
        // The parentheses of a sum on the right touch it; the box's last two
        // ParenGapY columns stay blank.
        DrawCase{"DifferenceOfSum",
                 [] { return Sub(A(), Add(X(), Y())); },
                 kStart,
                 {FakeText(0, 0, "a"), FakeText(wa + 5, 0, kMinus),
                  Open(wa + wPlus + 10, 0, wa + wPlus + 20, h), FakeText(wa + wPlus + 20, 0, "x"),
                  FakeText(wa + wPlus + 20 + wa + 5, 0, kPlus),
                  FakeText(wa + wPlus + 20 + wa + wPlus + 10, 0, "y"),
                  Close(wa + wPlus + u + 20, 0, wa + wPlus + u + 30, h)}},
        DrawCase{"ProductOfSum",
                 [] { return Mul(A(), Add(X(), Y())); },
                 kStart,
                 {FakeText(0, 0, "a"), FakeText(wa + 5, 0, kTimes),
                  Open(wa + wTimes + 10, 0, wa + wTimes + 20, h),
                  FakeText(wa + wTimes + 25, 0, "x"), FakeText(wa + wTimes + 25 + wa + 5, 0, kPlus),
                  FakeText(wa + wTimes + 25 + wa + wPlus + 10, 0, "y"),
                  Close(wa + wTimes + u + 30, 0, wa + wTimes + u + 40, h)}},
        DrawCase{"SumTimesB",
                 [] { return Mul(Add(A(), B()), Y()); },
                 kStart,
                 {Open(0, 0, 10, h), FakeText(15, 0, "a"), FakeText(15 + wa + 5, 0, kPlus),
                  FakeText(15 + wa + wPlus + 10, 0, "b"), Close(u + 20, 0, u + 30, h),
                  FakeText(u + 35, 0, kTimes), FakeText(u + 35 + wTimes + 5, 0, "y")}},
        // A prefix sign's parentheses start at the node's top, while sign and
        // operand are centred in ParenWidth.
        DrawCase{"NegateSumWideParens",
                 [] { return Neg(Add(A(), B())); },
                 kWideParens,
                 {FakeText(0, 7, kMinus), Open(wPlus + 5, 0, wPlus + 35, h),
                  FakeText(wPlus + 40, 7, "a"), FakeText(wPlus + 40 + wa + 5, 7, kPlus),
                  FakeText(wPlus + 40 + wa + wPlus + 10, 7, "b"),
                  Close(wPlus + u + 45, 0, wPlus + u + 75, h)}},
        DrawCase{"PowerOfFraction",
                 [] { return Pow(A(), Div(X(), Y())); },
                 kStart,
                 {FakeText(0, h + 5, "a"), Open(wa, 0, wa + 10, 2 * h + 10),
                  FakeText(wa + 15 + 5, 0, "x"), FakeText(wa + 15 + 5, h + 10, "y"),
                  FakeLine(wa + 15, h + 5, wa + 15 + 17, h + 5),
                  Close(wa + 15 + 17 + 5, 0, wa + 15 + 17 + 15, 2 * h + 10)}},
        DrawCase{"PlusAlone", [] { return Plus(nullptr); }, kStart, {FakeText(0, -3, kPlus)}},
        DrawCase{"StrayParen", [] { return Leaf(")", nkCloseParen); }, kStart, {}},
        DrawCase{"SumOfPlaceholders",
                 [] { return Add(nullptr, nullptr); },
                 kStart,
                 {FakeText(15, -3, kPlus)}},
        DrawCase{"TallOverShortCentred",
                 [] { return Add(Div(A(), B()), Y()); },
                 kStart,
                 {FakeText(5, 0, "a"), FakeText(5, h + 10, "b"), FakeLine(0, h + 5, 17, h + 5),
                  FakeText(17 + 5, (2 * h + 10 - h) / 2, kPlus),
                  FakeText(17 + wPlus + 10, (2 * h + 10 - h) / 2, "y")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The plus goes to (16 - 10) / 2 = 3, from the glyph's height of 10. The source text's height of
// 40 would put it at (16 - 40) / 2 = -12.
TEST_F(LayoutTest, SignCentredByTheHeightOfItsDrawnGlyph) {
  Canvas.Heights["+"] = 40;
  Canvas.Heights[kPlus] = 10;
  EXPECT_THAT(Draw(Finish(Add(A(), B()))),
              ::testing::ElementsAre(FakeText(0, 0, "a"), FakeText(wa + 5, 3, kPlus),
                                     FakeText(wa + wPlus + 10, 0, "b")));
}

// Both curves start at the top and end at the bottom on the side facing the operand, with the two
// control points on the far side. The curve doesn't reach that far edge: halfway down, the opening
// one is at x = (30 + 3 * 10 + 3 * 10 + 30) / 8 = 15, not 10.
TEST_F(LayoutTest, ParenShapes) {
  DrawParen(TRect{10, 20, 30, 60}, psOpen);
  DrawParen(TRect{10, 20, 30, 60}, psClose);
  ASSERT_EQ(Canvas.Ops.size(), 2u);
  EXPECT_EQ(Canvas.Ops[0], (TFakeOp{TFakeOp::Bezier, 30, 20, 10, 20, 10, 60, 30, 60, {}}));
  EXPECT_EQ(Canvas.Ops[1], (TFakeOp{TFakeOp::Bezier, 10, 20, 30, 20, 30, 60, 10, 60, {}}));
}

// Both forms of nothing to draw are covered: an nkEmpty node, and a null pointer given straight to
// DrawNode.
TEST_F(LayoutTest, PlaceholderRootDrawsNothing) {
  EXPECT_TRUE(Draw(Leaf("", nkEmpty)).empty());
  DrawNode(nullptr, 0, 0);
  EXPECT_TRUE(Canvas.Ops.empty());
}

TEST_F(LayoutTest, HalvingTruncatesTowardZero) {
  // (H - th) div 2 with H = 10 and th = 15: -5 div 2 = -2, not -3.
  Canvas.Height = 15;
  // The missing operand is a placeholder that draws nothing, so the minus is the only mark.
  // Halving by an arithmetic right shift would round down and give -3.
  EXPECT_THAT(Draw(Finish(Neg(nullptr))), ::testing::ElementsAre(FakeText(0, -2, kMinus)));
}

// A tree with every kind, for the tests below.
Tree Mixed() {
  // Beyond the ordinary operators it holds a stray parenthesis as a denominator and a sum without
  // a left operand, so measuring and drawing also pass through nodes that have no text to show.
  return Finish(Eq(Mul(Add(A(), Neg(B())), Div(Pow(Add(X(), Y()), Two()), Root(Sub(A(), B())))),
                   Sub(Plus(Div(Mul(A(), B()), Leaf("(", nkOpenParen))), Add(nullptr, X()))));
}

TEST_F(LayoutTest, CachedMeasuresEqualFreshOnes) {
  // The third set mixes signs on purpose: with negative gaps, a maximum or a halving can go
  // another way than with the usual positive ones.
  for (const auto& params : {TLayoutParams{}, TLayoutParams{0, 0, 0, 0, 0, 0, 0, 0},
                             TLayoutParams{30, -7, 3, 11, 2, -4, 9, 1}}) {
    LayoutParams = params;
    const Tree tree = Mixed();
    const TLayoutTree layout(tree.get());
    // Goes through the entries of the whole layout instead of the root alone, because a wrong
    // measure in the narrower or lower part of a fraction or sum need not change the root's size.
    for (const auto& e : layout.Entries()) {
      EXPECT_EQ(e.Width, NodeWidth(e.Node));
      EXPECT_EQ(e.Height, NodeHeight(e.Node));
    }
  }
}

// The box holds for this tree, not for any tree: a sign whose operands are all placeholders is
// taller than its box and starts above it, as in the PlusAlone case. Here each sum has at least
// one operand as high as a text.
TEST_F(LayoutTest, DrawingStaysInItsBoxAndMeasuresEachTextOnce) {
  const Tree tree = Mixed();
  const int width = NodeWidth(tree.get());
  const int height = NodeHeight(tree.get());
  // NodeWidth and NodeHeight above measure texts too, so the count restarts here to cover the
  // drawing alone.
  Canvas.Measures = 0;
  const auto ops = Draw(tree);
  // A width and a height for each text node, and a height per sign drawn.
  EXPECT_LE(Canvas.Measures, 3 * 30);
  // The test looks at the first point of each mark: the top left corner of a text, the starting
  // point of a line or curve.
  for (const TFakeOp& op : ops) {
    EXPECT_GE(op.X1, 0) << op;
    EXPECT_GE(op.Y1, 0) << op;
    EXPECT_LE(op.X1, width) << op;
    EXPECT_LE(op.Y1, height) << op;
  }
}

TEST_F(LayoutTest, ExtremeParametersSaturate) {
  const Tree tree = Mixed();
  // These rounds compare no results. They run the arithmetic at and next to the limits, where a
  // plain int sum would overflow, which is undefined behaviour and would stop a build that checks
  // for it.
  for (int32_t v : {INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1, -1}) {
    LayoutParams = TLayoutParams{v, v, v, v, v, v, v, v};
    NodeWidth(tree.get());
    NodeHeight(tree.get());
    Draw(tree, v, v);
  }
  LayoutParams = TLayoutParams{INT32_MAX, 5, 5, 5, 5, 5, 5, 5};
  // The placeholder is already INT32_MAX wide, so adding 7 + 21 + 10 must stay at the limit
  // instead of wrapping to a negative width.
  EXPECT_EQ(NodeWidth(Finish(Add(A(), nullptr)).get()), INT32_MAX);
  EXPECT_EQ(NodeHeight(Leaf("", nkEmpty).get()), INT32_MAX);
  LayoutParams = TLayoutParams{INT32_MIN, 5, 5, 5, 5, 5, 5, 5};
  // Two placeholders are needed here. With a single one the sum would be INT32_MIN plus the widths
  // of the texts and gaps, which still fits and would not saturate.
  EXPECT_EQ(NodeWidth(Finish(Add(nullptr, nullptr)).get()), INT32_MIN);
  EXPECT_EQ(ParenAllowance(), INT32_MIN);
  // Huge texts, too.
  LayoutParams = TLayoutParams{};
  Canvas.Widths["w"] = INT32_MAX;
  Canvas.Heights["w"] = INT32_MAX;
  // Puts the huge text in a sum, under a fraction bar and in a power, so widths and heights pass
  // the limit by addition in several places.
  const Tree wide = Finish(Div(Add(Leaf("w"), Leaf("w")), Pow(Leaf("w"), Leaf("w"))));
  EXPECT_EQ(NodeWidth(wide.get()), INT32_MAX);
  EXPECT_EQ(NodeHeight(wide.get()), INT32_MAX);
  Draw(wide, INT32_MAX, INT32_MAX);
}

// The seed is fixed, so a failure repeats with the same standard library; another library may draw
// other numbers from the distributions. Only the parameters and origins vary, as the tree is the
// same Mixed each round.
TEST_F(LayoutTest, RandomParametersAndTreesAgree) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> small(-50, 50);
  for (int round = 0; round < 200; ++round) {
    // Even rounds take small values, whose sums stay exact; odd rounds take any 32-bit value,
    // where most of the work is saturation.
    auto pick = [&] { return round % 2 ? any(random) : small(random); };
    LayoutParams = TLayoutParams{pick(), pick(), pick(), pick(), pick(), pick(), pick(), pick()};
    const Tree tree = Mixed();
    const TLayoutTree layout(tree.get());
    EXPECT_EQ(layout.Width(), NodeWidth(tree.get()));
    Draw(tree, pick(), pick());
  }
}

// Recursion of one call per level would exhaust the small stack at this depth. The trees are local
// to the lambda, so building, finishing, measuring, drawing and also destroying them happen on
// that stack.
TEST_F(LayoutTest, DeepTreesOnASmallStack) {
  constexpr int depth = 100000;
  RunOnSmallStack([&] {
    Tree roots = X();
    Tree negations = X();
    Tree fractions = X();
    for (int i = 0; i < depth; ++i) {
      roots = Root(std::move(roots));
      negations = Neg(std::move(negations));
      // Each round adds four nodes: the fraction, its numerator, the sum and the sum's left
      // operand. That is where 4 * depth + 1 in the last check comes from.
      fractions = Div(A(), Add(A(), std::move(fractions)));
    }
    roots = Finish(std::move(roots));
    negations = Finish(std::move(negations));
    fractions = Finish(std::move(fractions));
    // Each root adds 15 to the width and 10 to the height, so the width is 1,500,007, far below
    // the limit. These are exact sums, not saturated ones.
    EXPECT_EQ(NodeWidth(roots.get()), depth * 15 + wa);
    EXPECT_EQ(NodeHeight(roots.get()), depth * 10 + h);
    EXPECT_EQ(NodeWidth(negations.get()), depth * (wPlus + 5) + wa);
    // A level adds the numerator's 16 and the 10 around the bar; the sum below is as high as the
    // fraction inside it.
    EXPECT_EQ(NodeHeight(fractions.get()), depth * (h + 10) + h);
    // Nothing below looks at the marks, only at the count of measures.
    Canvas.Recording = false;
    Canvas.Measures = 0;
    DrawNode(roots.get(), 0, 0);
    DrawNode(negations.get(), 0, 0);
    DrawNode(fractions.get(), 0, 0);
    // In proportion to the size: a few measures per node, not one per ancestor.
    EXPECT_LE(Canvas.Measures, 3 * (depth + 1) + 3 * (depth + 1) + 3 * (4 * depth + 1));
  });
}

}  // namespace
