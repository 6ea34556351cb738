// Measures and positions of the typesetter on the canvas with fixed metrics
// (TFakeMetrics), with the start values of the parameters unless a case says
// otherwise.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>

#include "Draw.h"
#include "FakeCanvas.h"
#include "Layout.h"
#include "ModuleState.h"
#include "SmallStack.h"
#include "TreeBuilder.h"
#include "TreeNotation.h"

namespace {

using TTree = std::unique_ptr<TNode>;

constexpr int WA = TFakeMetrics::Byte;       // any one-byte text
constexpr int WSign = TFakeMetrics::Sign;    // "＋", "－", "＝"
constexpr int WTimes = TFakeMetrics::Times;  // "×"
constexpr int H = TFakeMetrics::Height;

// The start values, and the width of one pair of parentheses with them.
constexpr TLayoutParams P{};
// With the start values this is 2 * 10 + 2 * 5 = 30. The expected sizes below add it once for each
// operand that gets parentheses.
const int Allowance = ParenAllowance(P);
// The width of a+b.
constexpr int U = WA + WSign + WA + 2 * P.OperatorGap;

// Each call builds a new node, because a tree owns its nodes through unique_ptr and the builders
// take their operands over by move; one node cannot serve in two trees.
TTree A() { return Leaf("a"); }
TTree B() { return Leaf("b"); }
TTree X() { return Leaf("x"); }
TTree Y() { return Leaf("y"); }
TTree Two() { return Leaf("2"); }

// The helpers lay the tree out anew on each call from the current Params and Canvas, so a test can
// change either between two calls and see the effect without building its tree again.
class TLayoutTest : public ::testing::Test {
 protected:
  // The entries of the result point at nodes of Tree, so Tree has to outlive it.
  TLayoutTree Measure(const TTree& Tree) const { return TLayoutTree(Tree.get(), Canvas, Params); }
  // Takes a bare pointer so that a subtree, or null for a missing operand, can be measured by
  // itself.
  int Width(const TNode* Node) const { return TLayoutTree(Node, Canvas, Params).Width(); }
  int Height(const TNode* Node) const { return TLayoutTree(Node, Canvas, Params).Height(); }
  // Clears the marks first, so the result holds this drawing alone, and returns a copy that a
  // later drawing does not change.
  std::vector<TFakeOp> Draw(const TTree& Tree, int X = 0, int Y = 0) {
    Canvas.Marks.clear();
    DrawLayout(Measure(Tree), Canvas, X, Y);
    return Canvas.Marks;
  }
  // Mutable because the const helpers above pass it on as a canvas that measuring may change, as
  // with its count in Measures.
  mutable TFakeCanvas Canvas;
  TLayoutParams Params;
};

// Make is a function and not a finished tree, since a unique_ptr cannot be copied along with the
// case; the tree is built inside the test.
struct TMeasureCase {
  const char* Name;
  std::function<TTree()> Make;
  int Width;
  int Height;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would show the case as
// raw bytes.
void PrintTo(const TMeasureCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TMeasureTest : public TLayoutTest, public ::testing::WithParamInterface<TMeasureCase> {};

TEST_P(TMeasureTest, WidthAndHeight) {
  const TMeasureCase& Case = GetParam();
  const TTree Tree = Finish(Case.Make());
  const TLayoutTree Layout = Measure(Tree);
  EXPECT_EQ(Layout.Width(), Case.Width);
  EXPECT_EQ(Layout.Height(), Case.Height);
  // Pure: the same answer again.
  EXPECT_EQ(Width(Tree.get()), Case.Width);
  EXPECT_EQ(Height(Tree.get()), Case.Height);
}

// Sizes are written as sums of parts. An infix node is as wide as its operands, its sign and two
// OperatorGaps, with Allowance added for an enclosed operand. A fraction takes its wider part plus
// two overhangs, and both heights plus two gaps. A power adds the whole width of the exponent but
// half its height: for H = 16, PowerOfPower is 24 + 24 / 2 = 36 high, and of its two inner powers
// one is enclosed, hence a single Allowance.
INSTANTIATE_TEST_SUITE_P(
    Examples, TMeasureTest,
    ::testing::Values(
        TMeasureCase{"Placeholder", [] { return Leaf("", nkEmpty); }, P.ParenWidth, P.ParenWidth},
        TMeasureCase{"Operand", [] { return X(); }, WA, H},
        TMeasureCase{"Sum", [] { return Add(A(), B()); }, U, H},
        TMeasureCase{"EnclosedRightSum", [] { return Sub(A(), Add(X(), Y())); },
                     WA + WSign + U + 2 * P.OperatorGap + Allowance, H},
        TMeasureCase{"RightProductNotEnclosed", [] { return Sub(A(), Mul(X(), Y())); },
                     WA + WSign + (WA + WTimes + WA + 2 * P.OperatorGap) + 2 * P.OperatorGap, H},
        TMeasureCase{
            "ProductOfRightProduct", [] { return Mul(A(), Mul(X(), Y())); },
            WA + WTimes + (WA + WTimes + WA + 2 * P.OperatorGap) + 2 * P.OperatorGap + Allowance,
            H},
        TMeasureCase{"ProductOfLeftProduct", [] { return Mul(Mul(A(), B()), Y()); },
                     (WA + WTimes + WA + 2 * P.OperatorGap) + 2 * P.OperatorGap + WTimes + WA, H},
        TMeasureCase{"Fraction", [] { return Div(A(), B()); }, WA + 2 * P.FractionOverhang,
                     2 * H + 2 * P.FractionGap},
        TMeasureCase{"FractionOfSum", [] { return Div(Add(A(), B()), Y()); },
                     U + Allowance + 2 * P.FractionOverhang, 2 * H + 2 * P.FractionGap},
        TMeasureCase{"FractionOfFraction", [] { return Div(Div(A(), B()), Y()); },
                     (WA + 2 * P.FractionOverhang) + Allowance + 2 * P.FractionOverhang,
                     (2 * H + 2 * P.FractionGap) + H + 2 * P.FractionGap},
        TMeasureCase{"Power", [] { return Pow(A(), Two()); }, WA + WA, H + H / 2},
        TMeasureCase{"PowerOfSum", [] { return Pow(Add(A(), B()), Two()); }, U + Allowance + WA,
                     H + H / 2},
        TMeasureCase{"Root", [] { return Root(X()); }, P.RootTick + 2 * P.RootGap + WA,
                     H + 2 * P.RootGap},
        TMeasureCase{"RootAlone", [] { return Root(nullptr); },
                     P.RootTick + 2 * P.RootGap + P.ParenWidth, P.ParenWidth + 2 * P.RootGap},
        TMeasureCase{"Negate", [] { return Neg(A()); }, WSign + P.OperatorGap + WA, H},
        TMeasureCase{"NegateSum", [] { return Neg(Add(A(), B())); },
                     WSign + P.OperatorGap + U + Allowance, H},
        TMeasureCase{"NegateNegate", [] { return Neg(Neg(A())); },
                     WSign + P.OperatorGap + WSign + P.OperatorGap + WA, H},
        TMeasureCase{"UnaryPlusOfProduct", [] { return Plus(Mul(A(), B())); },
                     WSign + P.OperatorGap + (WA + WTimes + WA + 2 * P.OperatorGap) + Allowance, H},
        TMeasureCase{"MissingRightOperand", [] { return Add(A(), nullptr); },
                     WA + WSign + 2 * P.OperatorGap + P.ParenWidth, H},
        TMeasureCase{"PlusAlone", [] { return Plus(nullptr); },
                     WSign + P.OperatorGap + P.ParenWidth, P.ParenWidth},
        TMeasureCase{"EquationOfSum", [] { return Eq(A(), Add(X(), Y())); },
                     WA + WSign + U + 2 * P.OperatorGap + Allowance, H},
        TMeasureCase{"EquationNeverEnclosed", [] { return Mul(Eq(A(), B()), Y()); },
                     (WA + WSign + WA + 2 * P.OperatorGap) + 2 * P.OperatorGap + WTimes + WA, H},
        TMeasureCase{"StrayParen", [] { return Leaf(")", nkCloseParen); }, P.ParenWidth,
                     P.ParenWidth},
        TMeasureCase{"ProductOfSums", [] { return Mul(Add(A(), B()), Add(X(), Y())); },
                     U + Allowance + 2 * P.OperatorGap + WTimes + U + Allowance, H},
        TMeasureCase{"PowerOfPower", [] { return Pow(Pow(A(), B()), Pow(X(), Y())); },
                     (WA + WA) + (WA + WA) + Allowance, (H + H / 2) + (H + H / 2) / 2}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The height of a sum comes from its operands: the 40 set for the sign's source text would show in
// the result if signs counted, yet H is expected.
TEST_F(TLayoutTest, WidthsFromDisplayTextHeightsFromText) {
  Canvas.Widths["+"] = 100;  // the source text's width must not count
  Canvas.Heights["+"] = 40;
  Canvas.Heights["\uFF0B"] = 2;
  const TTree Sum = Finish(Add(A(), B()));
  EXPECT_EQ(Width(Sum.get()), U);
  EXPECT_EQ(Height(Sum.get()), H);
  // An operand whose two texts differ: "*" as an operand text is drawn "×".
  const TTree Star = Finish(Leaf("*"));
  // The width keeps coming from the drawn "×" while the height follows the source text "*", so
  // overriding this one entry must change the height alone.
  Canvas.Heights["*"] = 33;
  EXPECT_EQ(Width(Star.get()), WTimes);
  EXPECT_EQ(Height(Star.get()), 33);
}

// The tree has enclosed operands on both sides of operators, so a use of ParenGapX in measuring or
// drawing would shift something here.
TEST_F(TLayoutTest, ParenGapXChangesNothingParenGapYEveryAllowance) {
  const TTree Tree = Finish(Mul(Add(A(), B()), Div(Add(X(), Y()), Pow(Sub(A(), B()), Two()))));
  const int TreeWidth = Width(Tree.get());
  const int TreeHeight = Height(Tree.get());
  // Taken before ParenGapX changes, as the reference for the drawing after it.
  const std::vector<TFakeOp> Ops = Draw(Tree);
  Params.ParenGapX = 37;
  EXPECT_EQ(Width(Tree.get()), TreeWidth);
  EXPECT_EQ(Height(Tree.get()), TreeHeight);
  EXPECT_EQ(Draw(Tree), Ops);
  Params.ParenGapY = 8;
  // 2 * 10 + 2 * 8 = 36 in place of 30; the sum below has one enclosed operand and so grows by 6.
  EXPECT_EQ(ParenAllowance(Params), 2 * P.ParenWidth + 2 * 8);
  const TTree Sum = Finish(Sub(A(), Add(X(), Y())));
  EXPECT_EQ(Width(Sum.get()), WA + WSign + 2 * P.OperatorGap + U + 2 * P.ParenWidth + 2 * 8);
}

TEST_F(TLayoutTest, LargerFontGrowsTextsNotParameters) {
  // Both differ from the fixed metrics, so a size that did not come from the canvas would show.
  // Gaps and parenthesis widths must stay as they are.
  constexpr int Char = 14, Tall = 30;
  Canvas.CharWidth = Char;
  Canvas.Height = Tall;
  const TTree Tree = Finish(Div(Add(A(), B()), Root(X())));
  // The sign counts three Chars, being three bytes long in UTF-8. The numerator is 14 + 42 + 14 +
  // 10 + 30 = 110 and the root 5 + 10 + 14 = 29, so the wider one gives 110 + 10 = 120.
  EXPECT_EQ(Width(Tree.get()), std::max(Char + 3 * Char + Char + 2 * P.OperatorGap + Allowance,
                                        P.RootTick + 2 * P.RootGap + Char) +
                                   2 * P.FractionOverhang);
  // 30 for the sum, 30 + 10 for the root and 10 for the gaps around the bar: 80.
  EXPECT_EQ(Height(Tree.get()), Tall + (Tall + 2 * P.RootGap) + 2 * P.FractionGap);
}

// Drawing positions.

TFakeOp Open(int Left, int Top, int Right, int Bottom) {
  return FakeParen(TRect{Left, Top, Right, Bottom}, true);
}
TFakeOp Close(int Left, int Top, int Right, int Bottom) {
  return FakeParen(TRect{Left, Top, Right, Bottom}, false);
}
// The glyphs that reach the canvas, as opposed to the source texts "+", "-" and "*" held in the
// tree.
const std::string PlusGlyph = "\uFF0B", MinusGlyph = "\uFF0D", TimesGlyph = "\u00D7";

// The marks of `Left` `Sign` `Right` (one-byte operands) with its box at (X, Y).
std::vector<TFakeOp> SumAt(int X, int Y, const char* Left = "a", const char* Right = "b",
                           const std::string& Sign = PlusGlyph) {
  // The order counts, since the marks are compared as a sequence: left operand, sign, right
  // operand.
  return {FakeText(X, Y, Left), FakeText(X + WA + P.OperatorGap, Y, Sign),
          FakeText(X + WA + WSign + 2 * P.OperatorGap, Y, Right)};
}
// The marks of a/b's fraction with one-byte operands, its box at (X, Y).
std::vector<TFakeOp> FractionAt(int X, int Y, const char* Top = "a", const char* Bottom = "b") {
  // Both operands start at the overhang because they are equally wide; a narrower one would be
  // centred. The bar comes last, one FractionGap below the upper operand and one above the lower.
  return {
      FakeText(X + P.FractionOverhang, Y, Top),
      FakeText(X + P.FractionOverhang, Y + H + 2 * P.FractionGap, Bottom),
      FakeLine(X, Y + H + P.FractionGap, X + WA + 2 * P.FractionOverhang, Y + H + P.FractionGap)};
}
// Joins the groups in drawing order, so that single marks and the results of SumAt or FractionAt
// can stand in one expected list.
std::vector<TFakeOp> Join(std::initializer_list<std::vector<TFakeOp>> Parts) {
  std::vector<TFakeOp> All;
  for (const auto& Part : Parts) All.insert(All.end(), Part.begin(), Part.end());
  return All;
}

// Ops lists the marks in the order they are drawn, with the box's top left corner at (0, 0).
struct TDrawCase {
  const char* Name;
  std::function<TTree()> Make;
  TLayoutParams Params;
  std::vector<TFakeOp> Ops;
};

void PrintTo(const TDrawCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TDrawTest : public TLayoutTest, public ::testing::WithParamInterface<TDrawCase> {};

TEST_P(TDrawTest, Marks) {
  const TDrawCase& Case = GetParam();
  // Has to come before Draw, which measures with the fixture's Params.
  Params = Case.Params;
  const TTree Tree = Finish(Case.Make());
  EXPECT_THAT(Draw(Tree), ::testing::ElementsAreArray(Case.Ops));
  // Offsets add up: the same marks, shifted, at another origin.
  std::vector<TFakeOp> Shifted = Case.Ops;
  // Only the points that a kind of mark uses are moved: one for a text, two for a line, four for a
  // curve. The unused fields take part in the comparison and must keep their values.
  for (TFakeOp& Op : Shifted) {
    Op.X1 += 100, Op.Y1 += 50;
    if (Op.Kind != TFakeOp::Text) Op.X2 += 100, Op.Y2 += 50;
    if (Op.Kind == TFakeOp::Bezier) Op.X3 += 100, Op.Y3 += 50, Op.X4 += 100, Op.Y4 += 50;
  }
  EXPECT_THAT(Draw(Tree, 100, 50), ::testing::ElementsAreArray(Shifted));
}

// Only ParenWidth differs from the start values, so the expected marks may still take the gaps
// from P. At 30 it exceeds the text height, which makes the centring offset (30 - H) / 2 visible.
constexpr TLayoutParams WideParens{30, 5, 5, 5, 5, 5, 5, 5};
// Where the operand of a prefix sign starts, and where the first part of an
// enclosed operand does.
constexpr int AfterSign = WSign + P.OperatorGap;
// 10 + 5 = 15, counted from the outer edge of the opening parenthesis. The closing side takes the
// same again, which makes up the Allowance of 30.
constexpr int Inside = P.ParenWidth + P.ParenGapY;

// An enclosed operand gives its opening parenthesis, its content, then the closing one; a
// fraction's bar follows both parts. The base of a power is lowered by half the exponent's height,
// so "a" stands at H / 2 under a one-line exponent and at H + FractionGap under a fraction. A
// placeholder leaves no mark but keeps its square: in SumOfPlaceholders the sign starts at 10 + 5
// = 15, and above the box when the text is taller than 10.
INSTANTIATE_TEST_SUITE_P(
    Examples, TDrawTest,
    ::testing::Values(
        TDrawCase{"Sum", [] { return Add(A(), B()); }, P, SumAt(0, 0)},
        TDrawCase{"Fraction", [] { return Div(A(), B()); }, P, FractionAt(0, 0)},
        TDrawCase{
            "FractionCentresTheNarrower",
            [] { return Div(Leaf("abc"), B()); },
            P,
            {FakeText(P.FractionOverhang, 0, "abc"),
             FakeText((3 * WA + 2 * P.FractionOverhang - WA) / 2, H + 2 * P.FractionGap, "b"),
             FakeLine(0, H + P.FractionGap, 3 * WA + 2 * P.FractionOverhang, H + P.FractionGap)}},
        TDrawCase{"FractionOfSum", [] { return Div(Add(A(), B()), Y()); }, P,
                  Join({{Open(P.FractionOverhang, 0, P.FractionOverhang + P.ParenWidth, H)},
                        SumAt(P.FractionOverhang + Inside, 0),
                        {Close(P.FractionOverhang + Inside + U + P.ParenGapY, 0,
                               P.FractionOverhang + Inside + U + P.ParenGapY + P.ParenWidth, H),
                         FakeText((U + Allowance + 2 * P.FractionOverhang - WA) / 2,
                                  H + 2 * P.FractionGap, "y"),
                         FakeLine(0, H + P.FractionGap, U + Allowance + 2 * P.FractionOverhang,
                                  H + P.FractionGap)}})},
        TDrawCase{"Power",
                  [] { return Pow(A(), Two()); },
                  P,
                  {FakeText(0, H / 2, "a"), FakeText(WA, 0, "2")}},
        TDrawCase{"PowerOfSum", [] { return Pow(Add(A(), B()), Two()); }, P,
                  Join({{Open(0, H / 2, P.ParenWidth, H / 2 + H)},
                        SumAt(Inside, H / 2),
                        {Close(Inside + U + P.ParenGapY, H / 2, U + Allowance, H / 2 + H),
                         FakeText(U + Allowance, 0, "2")}})},
        TDrawCase{"Root",
                  [] { return Root(X()); },
                  P,
                  {FakeLine(0, H + 2 * P.RootGap - P.RootTick, P.RootTick, H + 2 * P.RootGap),
                   FakeLine(P.RootTick, 0, P.RootTick, H + 2 * P.RootGap),
                   FakeLine(P.RootTick, 0, P.RootTick + WA + 2 * P.RootGap, 0),
                   FakeText(P.RootTick + P.RootGap, P.RootGap, "x")}},
        TDrawCase{"RootAlone",
                  [] { return Root(nullptr); },
                  P,
                  {FakeLine(0, P.ParenWidth + 2 * P.RootGap - P.RootTick, P.RootTick,
                            P.ParenWidth + 2 * P.RootGap),
                   FakeLine(P.RootTick, 0, P.RootTick, P.ParenWidth + 2 * P.RootGap),
                   FakeLine(P.RootTick, 0, P.RootTick + P.ParenWidth + 2 * P.RootGap, 0)}},
        TDrawCase{
            "NegateSum", [] { return Neg(Add(A(), B())); }, P,
            Join({{FakeText(0, 0, MinusGlyph), Open(AfterSign, 0, AfterSign + P.ParenWidth, H)},
                  SumAt(AfterSign + Inside, 0),
                  {Close(AfterSign + Inside + U + P.ParenGapY, 0, AfterSign + U + Allowance, H)}})},
        // The parentheses of a sum on the right touch it; the box's last two
        // ParenGapY columns stay blank.
        TDrawCase{"DifferenceOfSum", [] { return Sub(A(), Add(X(), Y())); }, P,
                  Join({{FakeText(0, 0, "a"), FakeText(WA + P.OperatorGap, 0, MinusGlyph),
                         Open(WA + WSign + 2 * P.OperatorGap, 0,
                              WA + WSign + 2 * P.OperatorGap + P.ParenWidth, H)},
                        SumAt(WA + WSign + 2 * P.OperatorGap + P.ParenWidth, 0, "x", "y"),
                        {Close(WA + WSign + 2 * P.OperatorGap + P.ParenWidth + U, 0,
                               WA + WSign + 2 * P.OperatorGap + 2 * P.ParenWidth + U, H)}})},
        TDrawCase{"ProductOfSum", [] { return Mul(A(), Add(X(), Y())); }, P,
                  Join({{FakeText(0, 0, "a"), FakeText(WA + P.OperatorGap, 0, TimesGlyph),
                         Open(WA + WTimes + 2 * P.OperatorGap, 0,
                              WA + WTimes + 2 * P.OperatorGap + P.ParenWidth, H)},
                        SumAt(WA + WTimes + 2 * P.OperatorGap + Inside, 0, "x", "y"),
                        // Ends exactly at the box's right edge.
                        {Close(WA + WTimes + 2 * P.OperatorGap + Inside + U + P.ParenGapY, 0,
                               WA + WTimes + 2 * P.OperatorGap + U + Allowance, H)}})},
        TDrawCase{"SumTimesB", [] { return Mul(Add(A(), B()), Y()); }, P,
                  Join({{Open(0, 0, P.ParenWidth, H)},
                        SumAt(Inside, 0),
                        {Close(Inside + U + P.ParenGapY, 0, U + Allowance, H),
                         FakeText(U + Allowance + P.OperatorGap, 0, TimesGlyph),
                         FakeText(U + Allowance + 2 * P.OperatorGap + WTimes, 0, "y")}})},
        // A prefix sign's parentheses start at the node's top, while sign and
        // operand are centred in ParenWidth.
        TDrawCase{"NegateSumWideParens", [] { return Neg(Add(A(), B())); }, WideParens,
                  Join({{FakeText(0, (WideParens.ParenWidth - H) / 2, MinusGlyph),
                         Open(AfterSign, 0, AfterSign + WideParens.ParenWidth, H)},
                        SumAt(AfterSign + WideParens.ParenWidth + P.ParenGapY,
                              (WideParens.ParenWidth - H) / 2),
                        {Close(AfterSign + WideParens.ParenWidth + 2 * P.ParenGapY + U, 0,
                               AfterSign + 2 * WideParens.ParenWidth + 2 * P.ParenGapY + U, H)}})},
        TDrawCase{"PowerOfFraction", [] { return Pow(A(), Div(X(), Y())); }, P,
                  Join({{FakeText(0, H + P.FractionGap, "a"),
                         Open(WA, 0, WA + P.ParenWidth, 2 * H + 2 * P.FractionGap)},
                        FractionAt(WA + Inside, 0, "x", "y"),
                        {Close(WA + Inside + WA + 2 * P.FractionOverhang + P.ParenGapY, 0,
                               WA + Allowance + WA + 2 * P.FractionOverhang,
                               2 * H + 2 * P.FractionGap)}})},
        TDrawCase{"PlusAlone",
                  [] { return Plus(nullptr); },
                  P,
                  {FakeText(0, (P.ParenWidth - H) / 2, PlusGlyph)}},
        TDrawCase{"StrayParen", [] { return Leaf(")", nkCloseParen); }, P, {}},
        TDrawCase{"SumOfPlaceholders",
                  [] { return Add(nullptr, nullptr); },
                  P,
                  {FakeText(P.ParenWidth + P.OperatorGap, (P.ParenWidth - H) / 2, PlusGlyph)}},
        TDrawCase{"TallOverShortCentred", [] { return Add(Div(A(), B()), Y()); }, P,
                  Join({FractionAt(0, 0),
                        {FakeText(WA + 2 * P.FractionOverhang + P.OperatorGap,
                                  (2 * H + 2 * P.FractionGap - H) / 2, PlusGlyph),
                         FakeText(WA + 2 * P.FractionOverhang + WSign + 2 * P.OperatorGap,
                                  (2 * H + 2 * P.FractionGap - H) / 2, "y")}})}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Unlike the height of the box, the sign's position uses the glyph: (H - 10) / 2 gives the 3
// below, while the source text's 40 would put the sign above the box.
TEST_F(TLayoutTest, SignCentredByTheHeightOfItsDrawnGlyph) {
  Canvas.Heights["+"] = 40;
  Canvas.Heights[PlusGlyph] = 10;
  EXPECT_THAT(
      Draw(Finish(Add(A(), B()))),
      ::testing::ElementsAre(FakeText(0, 0, "a"), FakeText(WA + P.OperatorGap, 3, PlusGlyph),
                             FakeText(WA + WSign + 2 * P.OperatorGap, 0, "b")));
}

TEST_F(TLayoutTest, ParenShapes) {
  // The end points lie on the inner side and the two control points on the outer one. The curve
  // therefore stops short of the outer edge: halfway down, the opening one is at x = (30 + 3 * 10
  // + 3 * 10 + 30) / 8 = 15, not 10.
  DrawParen(Canvas, TRect{10, 20, 30, 60}, psOpen);
  DrawParen(Canvas, TRect{10, 20, 30, 60}, psClose);
  // An assertion that stops the test, because the lines below index both marks.
  ASSERT_EQ(Canvas.Marks.size(), 2u);
  EXPECT_EQ(Canvas.Marks[0], (TFakeOp{TFakeOp::Bezier, 30, 20, 10, 20, 10, 60, 30, 60, {}}));
  EXPECT_EQ(Canvas.Marks[1], (TFakeOp{TFakeOp::Bezier, 10, 20, 30, 20, 30, 60, 10, 60, {}}));
}

// A null tree and an nkEmpty leaf behave alike: nothing is drawn, yet the size is a square with
// sides of ParenWidth.
TEST_F(TLayoutTest, PlaceholderRootDrawsNothing) {
  EXPECT_TRUE(Draw(Leaf("", nkEmpty)).empty());
  EXPECT_TRUE(Draw(nullptr).empty());
  EXPECT_EQ(Width(nullptr), P.ParenWidth);
  EXPECT_EQ(Height(nullptr), P.ParenWidth);
}

TEST_F(TLayoutTest, HalvingTruncatesTowardZero) {
  // (ParenWidth - th) div 2 with th = 15: -5 div 2 = -2, not -3.
  Canvas.Height = 15;
  // The missing operand makes the box 10 high, lower than the text, so the sign starts above it. A
  // right shift or a rounding down in place of the division would give -3.
  EXPECT_THAT(Draw(Finish(Neg(nullptr))), ::testing::ElementsAre(FakeText(0, -2, MinusGlyph)));
}

// A tree with every kind, for the tests below.
TTree Mixed() {
  // Combines an equation, the four operations, a power, a root, both prefix signs, a stray
  // parenthesis and a missing operand, with several operands that need enclosing.
  return Finish(Eq(Mul(Add(A(), Neg(B())), Div(Pow(Add(X(), Y()), Two()), Root(Sub(A(), B())))),
                   Sub(Plus(Div(Mul(A(), B()), Leaf("(", nkOpenParen))), Add(nullptr, X()))));
}

TEST_F(TLayoutTest, CachedMeasuresEqualFreshOnes) {
  // Zeros and negative values are included because the sizes must agree for them too, not just for
  // a sensible layout.
  for (const auto& Values : {TLayoutParams{}, TLayoutParams{0, 0, 0, 0, 0, 0, 0, 0},
                             TLayoutParams{30, -7, 3, 11, 2, -4, 9, 1}}) {
    Params = Values;
    const TTree Tree = Mixed();
    const TLayoutTree Layout = Measure(Tree);
    // A node's cached size must equal that of the same node laid out as a root. This holds because
    // the parentheses around an operand are charged to its parent, not to the operand.
    for (const auto& Entry : Layout.Entries()) {
      EXPECT_EQ(Entry.Width, Width(Entry.Node));
      EXPECT_EQ(Entry.Height, Height(Entry.Node));
    }
  }
}

TEST_F(TLayoutTest, MeasuringChangesNeitherTheTreeNorTheCanvas) {
  const TTree Tree = Mixed();
  // Taken before the first measurement, so that a change made by either of the two would show in
  // the comparison.
  const std::string Before = quorvel_test::TreeNotation(Tree.get(), true);
  const TLayoutTree First = Measure(Tree);
  const TLayoutTree Second = Measure(Tree);
  EXPECT_EQ(quorvel_test::TreeNotation(Tree.get(), true), Before);
  EXPECT_TRUE(Canvas.Marks.empty());
  // Stops the test on a difference, since the loop indexes Second with the size of First.
  ASSERT_EQ(First.Entries().size(), Second.Entries().size());
  for (std::size_t I = 0; I < First.Entries().size(); ++I) {
    EXPECT_EQ(First.Entries()[I].Width, Second.Entries()[I].Width);
    EXPECT_EQ(First.Entries()[I].Height, Second.Entries()[I].Height);
  }
}

TEST_F(TLayoutTest, DrawingStaysInItsBoxAndMeasuresEachTextOnce) {
  const TTree Tree = Mixed();
  const int TreeWidth = Width(Tree.get());
  const int TreeHeight = Height(Tree.get());
  // Reset after the two measurements above, so the count covers just the layout and drawing inside
  // Draw. Mixed has 26 nodes including the placeholder, and three measures for each would be 78,
  // within the limit of 90.
  Canvas.Measures = 0;
  const auto Ops = Draw(Tree);
  // A width and a height for each text node, and a height per sign drawn.
  EXPECT_LE(Canvas.Measures, 3 * 30);
  // Compares the first point of each mark with the box. Y1 cannot be negative here because each
  // sign in Mixed has an operand at least as tall as a line of text; a sign beside placeholders
  // alone could start above its box.
  for (const TFakeOp& Op : Ops) {
    EXPECT_GE(Op.X1, 0) << Op;
    EXPECT_GE(Op.Y1, 0) << Op;
    EXPECT_LE(Op.X1, TreeWidth) << Op;
    EXPECT_LE(Op.Y1, TreeHeight) << Op;
  }
}

// The columns an op may colour, both ends included.
std::pair<std::int64_t, std::int64_t> Columns(TFakeCanvas& Canvas, const TFakeOp& Op) {
  switch (Op.Kind) {
    case TFakeOp::Text:
      // A text 10 wide at column 5 covers 5 to 14. The start is widened to 64 bits before the
      // addition, so a position near the int limit does not overflow.
      return {Op.X1, std::int64_t{Op.X1} + Canvas.TextWidth(Op.S) - 1};
    case TFakeOp::Bezier:
      // A Bezier curve stays within the hull of its four points, so their extremes enclose it, if
      // somewhat generously.
      return {std::min({Op.X1, Op.X2, Op.X3, Op.X4}), std::max({Op.X1, Op.X2, Op.X3, Op.X4})};
    default:
      return {std::min(Op.X1, Op.X2), std::max(Op.X1, Op.X2)};
  }
}

// Draws the same tree without and with bounds and compares the two lists. A bounded canvas may
// still receive marks outside its bounds; what it may not do is miss one that reaches into them.
TEST_F(TLayoutTest, ABoundedCanvasGetsEveryMarkThatReachesIntoItsBounds) {
  TTree Continued = X();
  // A continued fraction 200 levels deep. Its size far exceeds the bounds below, so most of the
  // drawing can be left out.
  for (int I = 0; I < 200; ++I) Continued = Div(Leaf("1"), Add(Leaf("1"), std::move(Continued)));
  Continued = Finish(std::move(Continued));
  const TTree Sum = Finish(Add(Add(Add(A(), Neg(B())), Mul(X(), Y())), Pow(Add(A(), B()), Two())));
  // Pointers, because a TTree cannot be copied into the vector; they also tell the two trees apart
  // further down.
  for (const TTree* Tree : std::vector<const TTree*>{&Continued, &Sum}) {
    for (const TLayoutParams& Values :
         {TLayoutParams{}, TLayoutParams{0, 0, 0, 0, 0, 0, 0, 0},
          TLayoutParams{30, 9, 2, 7, 5, 1, 3, 4}, TLayoutParams{10, -5, 5, 5, 5, 5, 5, 5}}) {
      Params = Values;
      for (const TRect& Limits : {TRect{0, 0, 60, 40}, TRect{40, 0, 300, 40}}) {
        // Origin -17 puts part of the tree to the left of column 0, so marks fall outside on that
        // side as well.
        const std::vector<TFakeOp> All = Draw(*Tree, -17, 3);
        Canvas.Limits = Limits;
        const std::vector<TFakeOp> Kept = Draw(*Tree, -17, 3);
        // Must be cleared before the next round, whose reference drawing has to be unbounded.
        Canvas.Limits.reset();
        // What is left out never reaches into the bounds; the rest keeps its order.
        std::size_t Next = 0;
        // Walks through the full list with Next at the first kept mark not yet matched. A mark
        // that does not match there counts as left out.
        for (const TFakeOp& Op : All) {
          const auto [First, Last] = Columns(Canvas, Op);
          // Left is included and Right is not: for 0 to 60, a mark ending at column 0 reaches in,
          // while one starting at 60 does not. Rows play no part.
          const bool Reaches = Last >= Limits.Left && First < Limits.Right;
          if (Next < Kept.size() && Kept[Next] == Op) {
            ++Next;
          } else {
            EXPECT_FALSE(Reaches) << Op;
          }
        }
        // If a mark had been added, changed or moved out of order, Next would stop before the end.
        EXPECT_EQ(Next, Kept.size());
        // With a negative gap nothing may be left out, not even marks that lie outside the bounds.
        if (Values.OperatorGap < 0) {
          EXPECT_EQ(Kept, All);
        } else if (Tree == &Continued) {
          // Shows that the bounds really save work: without this, a drawing that ignored them
          // would pass as well.
          EXPECT_LT(Kept.size(), All.size() / 4);
        }
      }
    }
  }
}

TEST_F(TLayoutTest, ExtremeParametersSaturate) {
  const TTree Tree = Mixed();
  // No results are compared in this loop; measuring and drawing just have to finish. Signed
  // overflow is undefined in C++, so plain int sums would not do for these values.
  for (int32_t V : {INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1, -1}) {
    Params = TLayoutParams{V, V, V, V, V, V, V, V};
    Width(Tree.get());
    Height(Tree.get());
    Draw(Tree, V, V);
  }
  Params = TLayoutParams{INT32_MAX, 5, 5, 5, 5, 5, 5, 5};
  // The placeholder alone is INT32_MAX wide, and the text, sign and gaps come on top; the sum has
  // to stop at the limit instead of wrapping to a negative width.
  EXPECT_EQ(Width(Finish(Add(A(), nullptr)).get()), INT32_MAX);
  EXPECT_EQ(Height(Leaf("", nkEmpty).get()), INT32_MAX);
  Params = TLayoutParams{INT32_MIN, 5, 5, 5, 5, 5, 5, 5};
  // Two placeholders, because their sum of 2 * INT32_MIN lies far below the range. With one, the
  // positive widths of a text and a sign would lift the result above the minimum.
  EXPECT_EQ(Width(Finish(Add(nullptr, nullptr)).get()), INT32_MIN);
  EXPECT_EQ(ParenAllowance(Params), INT32_MIN);
  // Huge texts, too.
  Params = TLayoutParams{};
  // Now the texts are the source of the excess, with all parameters back at their start values.
  Canvas.Widths["w"] = INT32_MAX;
  Canvas.Heights["w"] = INT32_MAX;
  const TTree Wide = Finish(Div(Add(Leaf("w"), Leaf("w")), Pow(Leaf("w"), Leaf("w"))));
  EXPECT_EQ(Width(Wide.get()), INT32_MAX);
  EXPECT_EQ(Height(Wide.get()), INT32_MAX);
  // Starting at the limit, each offset added to the origin would leave the int range as well.
  Draw(Wide, INT32_MAX, INT32_MAX);
}

TEST_F(TLayoutTest, RandomParametersAndTreesAgree) {
  // A fixed seed keeps the rounds the same from run to run; the numbers drawn may still differ
  // between standard libraries, which are free to implement the distribution differently.
  std::mt19937 Random(7);
  std::uniform_int_distribution<int32_t> Any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> Small(-50, 50);
  for (int Round = 0; Round < 200; ++Round) {
    // Odd rounds take values from the whole int range, where saturation matters, and even rounds
    // stay within -50 to 50, where sizes are ordinary or slightly negative.
    auto Pick = [&] { return Round % 2 ? Any(Random) : Small(Random); };
    Params = TLayoutParams{Pick(), Pick(), Pick(), Pick(), Pick(), Pick(), Pick(), Pick()};
    const TTree Tree = Mixed();
    const TLayoutTree Layout = Measure(Tree);
    EXPECT_EQ(Layout.Width(), Width(Tree.get()));
    Draw(Tree, Pick(), Pick());
  }
}

TEST_F(TLayoutTest, DeepTreesOnASmallStack) {
  constexpr int Depth = 100000;
  // A method that recursed once per level would run out of stack here. The trees are local to the
  // lambda, so building, finishing, measuring, drawing and destroying them are all put to this
  // test.
  RunOnSmallStack([&] {
    TTree Roots = X();
    TTree Negations = X();
    TTree Fractions = X();
    for (int I = 0; I < Depth; ++I) {
      Roots = Root(std::move(Roots));
      Negations = Neg(std::move(Negations));
      // Adds four nodes per level (the fraction, its numerator, the sum and its left operand),
      // hence the 4 * Depth + 1 in the limit below.
      Fractions = Div(A(), Add(A(), std::move(Fractions)));
    }
    Roots = Finish(std::move(Roots));
    Negations = Finish(std::move(Negations));
    Fractions = Finish(std::move(Fractions));
    // Each root adds 5 + 2 * 5 = 15 columns, so the width is 1,500,000 + WA; the same gaps give a
    // height of 1,000,000 + H.
    EXPECT_EQ(Width(Roots.get()), Depth * (P.RootTick + 2 * P.RootGap) + WA);
    EXPECT_EQ(Height(Roots.get()), Depth * 2 * P.RootGap + H);
    EXPECT_EQ(Width(Negations.get()), Depth * (WSign + P.OperatorGap) + WA);
    EXPECT_EQ(Height(Fractions.get()), Depth * (H + 2 * P.FractionGap) + H);
    // Keeps the marks of these very large drawings from piling up in memory; the measures are
    // still counted.
    Canvas.Recording = false;
    // The sizes checked above have used the canvas too, so the count starts again here. The limit
    // comes to 1,800,009, whereas measuring again for each ancestor would take billions.
    Canvas.Measures = 0;
    Draw(Roots);
    Draw(Negations);
    Draw(Fractions);
    // In proportion to the size: a few measures per node, not one per ancestor.
    EXPECT_LE(Canvas.Measures, 3 * (Depth + 1) + 3 * (Depth + 1) + 3 * (4 * Depth + 1));
  });
}

// The entries read the module state; everything above passes it explicitly.
class TLayoutEntryTest : public ::testing::Test {
 protected:
  // Both are globals that outlast a test. Left alone, CurrentCanvas would keep pointing at a
  // canvas local to the finished test, and the next test would begin with foreign parameters.
  void TearDown() override {
    LayoutParams = TLayoutParams{};
    CurrentCanvas = nullptr;
  }
};

TEST_F(TLayoutEntryTest, StartValuesAndSetLayoutParams) {
  EXPECT_EQ(LayoutParams, (TLayoutParams{10, 5, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(ParenAllowance(), 30);
  // Eight different values, so that two parameters stored in each other's place would show.
  // ParenWidth is the first and ParenGapY the sixth: 2 * 1 + 2 * 6 = 14.
  SetLayoutParams(1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(LayoutParams, (TLayoutParams{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ParenAllowance(), 2 * 1 + 2 * 6);
}

TEST_F(TLayoutEntryTest, MeasureAndDrawOnCurrentCanvasWithLayoutParams) {
  // Two canvases set up alike: the entries that use the module state draw on Canvas, the explicit
  // calls on Expected, and both must end up with the same marks.
  TFakeCanvas Canvas, Expected;
  Canvas.CharWidth = Expected.CharWidth = 9;
  const TTree Tree = Mixed();
  SetLayoutParams(3, 1, 2, 4, 5, 6, 7, 8);
  // Set after the parameters but before the first NodeWidth call; without a current canvas the
  // texts would measure zero.
  CurrentCanvas = &Canvas;
  const TLayoutTree Layout(Tree.get(), Expected, LayoutParams);
  EXPECT_EQ(NodeWidth(Tree.get()), Layout.Width());
  EXPECT_EQ(NodeHeight(Tree.get()), Layout.Height());
  EXPECT_EQ(NodeWidth(Tree->Left.get()),
            TLayoutTree(Tree->Left.get(), Expected, LayoutParams).Width());
  DrawNode(Tree.get(), 3, 4);
  DrawParen(TRect{1, 2, 3, 4}, psClose);
  DrawLayout(Layout, Expected, 3, 4);
  DrawParen(Expected, TRect{1, 2, 3, 4}, psClose);
  EXPECT_EQ(Canvas.Marks, Expected.Marks);
  // Two empty lists would also be equal, so this makes sure that something was drawn.
  EXPECT_FALSE(Canvas.Marks.empty());
  // Neither a null tree nor a placeholder may add a mark, so the earlier comparison must hold
  // again afterwards.
  DrawNode(nullptr, 0, 0);
  DrawNode(Leaf("", nkEmpty).get(), 0, 0);
  EXPECT_EQ(Canvas.Marks, Expected.Marks);
}

// Relies on CurrentCanvas being null at the start, which TearDown restores after each test of this
// fixture.
TEST_F(TLayoutEntryTest, WithoutACanvasTextsMeasureZeroAndNothingIsDrawn) {
  const TTree Sum = Finish(Add(Leaf("abc"), B()));
  // Both operands and the sign count 0, which leaves the two gaps: 2 * 5 = 10. The placeholder
  // below keeps its full width because that comes from a parameter and not from the canvas.
  EXPECT_EQ(NodeWidth(Sum.get()), 2 * P.OperatorGap);
  EXPECT_EQ(NodeHeight(Sum.get()), 0);
  EXPECT_EQ(NodeWidth(Leaf("", nkEmpty).get()), P.ParenWidth);
  DrawNode(Sum.get(), 0, 0);
  DrawParen(TRect{1, 2, 3, 4}, psOpen);  // nothing to draw on, and no fault
}

}  // namespace
