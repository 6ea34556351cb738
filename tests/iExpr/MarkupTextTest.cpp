/*
 * Checks that a formula, given as a typed line or as a node tree, is written as the expected LaTeX
 * and MathML. Small string builders assemble the expected MathML, and one parameterized test
 * compares both outputs for each table row. Further tests take characters with a LaTeX form of
 * their own, lines without a formula, and trees built by hand. Random trees are compared with the
 * marks that DrawNode leaves on a recording canvas, so the picture itself serves as the reference.
 * The last test writes very deep trees on a small stack and compares them with text assembled in
 * loops.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Draw.h"
#include "FakeCanvas.h"
#include "Layout.h"
#include "MarkupText.h"
#include "RandomTree.h"
#include "Render.h"
#include "SmallStack.h"
#include "TreeBuilder.h"

namespace {

// Pieces of the expected MathML, so that the tables stay readable.
const std::string MathOpen =
    "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" displaystyle=\"true\">";
// Callers pass a single element, because the inner text goes into <math> as it is, with no row
// added around it.
std::string Math(const std::string& Inner) { return MathOpen + Inner + "</math>"; }
// For text of one character. MathML shows a one-character <mi> in italics by default, so the
// attribute is needed to keep it upright. Characters are counted, not bytes: the four-byte U+1F600
// takes this form.
std::string Mi(const std::string& Text) { return "<mi mathvariant=\"normal\">" + Text + "</mi>"; }
// For text of several characters, which MathML already shows upright. A letter with a combining
// accent counts as two characters and belongs here.
std::string Word(const std::string& Text) { return "<mi>" + Text + "</mi>"; }
// For plain numbers such as 12 and 3.14. The tables expect "1,5" and "..." as <mi> instead, though
// they hold digits or points.
std::string Mn(const std::string& Text) { return "<mn>" + Text + "</mn>"; }
std::string Mo(const std::string& Text) { return "<mo>" + Text + "</mo>"; }
// A Row directly inside a Row stands for an operation used as an operand without drawn
// parentheses: "a+(b*c)" gives Row(a + Row(b × c)).
std::string Row(const std::string& Inner) { return "<mrow>" + Inner + "</mrow>"; }
// The signs and the content share one row, so an enclosed operand is still a single element and
// can be a part of a fraction or an exponent.
std::string Paren(const std::string& Inner) {
  return "<mrow><mo stretchy=\"true\">(</mo>" + Inner + "<mo stretchy=\"true\">)</mo></mrow>";
}
// The placeholder carries no mathvariant although it is one character, so Mi() cannot build it.
const std::string Box = "<mi>\u25A1</mi>";
// A fraction's parts and an exponent ask for the size around them.
std::string Sized(std::string Element) {
  // The attributes go before the first '>', which ends the outermost start tag: <mn>2</mn> becomes
  // <mn displaystyle="true" scriptlevel="0">2</mn>. An opening fragment works too, and the deep
  // quotients below rely on that. The text must contain a '>', or insert throws.
  Element.insert(Element.find('>'), " displaystyle=\"true\" scriptlevel=\"0\"");
  return Element;
}
// Each argument must be one element. <mfrac> takes exactly two children, and Sized would mark just
// the first element of a longer string.
std::string Frac(const std::string& Over, const std::string& Under) {
  return "<mfrac>" + Sized(Over) + Sized(Under) + "</mfrac>";
}
// The base stays unmarked because MathML shrinks the exponent alone.
std::string Sup(const std::string& Base, const std::string& Exponent) {
  return "<msup>" + Base + Sized(Exponent) + "</msup>";
}
// MathML gets the typographic signs U+2212 and U+00D7, while the LaTeX column of the tables has a
// plain hyphen and \times for the same operators.
const std::string Plus = Mo("+"), Minus = Mo("\u2212"), Times = Mo("\u00D7"), Equals = Mo("=");

// One row of the tables: the typed line and both expected outputs. Line ends at its first zero
// byte, so a row cannot hold a zero byte inside an operand.
struct TMarkupCase {
  const char* Line;
  std::string Latex;
  std::string MathML;  // inside <math>
};

// GoogleTest finds this through the argument's type, so it must stay in the namespace of
// TMarkupCase. Without it, a failing row would be shown as the raw bytes of the struct.
void PrintTo(const TMarkupCase& Case, std::ostream* Out) { *Out << '"' << Case.Line << '"'; }

// Carries one row to the test below. The tables that follow are separate instantiations, so the
// name of a failing test tells which group its row is in.
class TMarkupTextTest : public ::testing::TestWithParam<TMarkupCase> {};

TEST_P(TMarkupTextTest, LineIsWrittenAsThePictureShowsIt) {
  const TMarkupCase& Case = GetParam();
  // EXPECT rather than ASSERT, so that a wrong LaTeX text does not hide the MathML result of the
  // same row.
  EXPECT_EQ(LineToLatex(Case.Line), Case.Latex);
  EXPECT_EQ(LineToMathML(Case.Line), Math(Case.MathML));
}

// Every kind as the parser makes it, placeholders and leaves of operator tokens.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TMarkupTextTest,
    ::testing::Values(
        TMarkupCase{"a", "\\mathrm{a}", Mi("a")}, TMarkupCase{"12", "12", Mn("12")},
        TMarkupCase{"3.14", "3.14", Mn("3.14")}, TMarkupCase{"x1", "\\mathrm{x1}", Word("x1")},
        TMarkupCase{"a+b", "\\mathrm{a}+\\mathrm{b}", Row(Mi("a") + Plus + Mi("b"))},
        TMarkupCase{"a-b", "\\mathrm{a}-\\mathrm{b}", Row(Mi("a") + Minus + Mi("b"))},
        TMarkupCase{"a*b", "\\mathrm{a}\\times\\mathrm{b}", Row(Mi("a") + Times + Mi("b"))},
        TMarkupCase{"a=b", "\\mathrm{a}=\\mathrm{b}", Row(Mi("a") + Equals + Mi("b"))},
        TMarkupCase{"a/b", "\\frac{\\mathrm{a}}{\\mathrm{b}}", Frac(Mi("a"), Mi("b"))},
        TMarkupCase{"a^2", "{\\mathrm{a}}^{2}", Sup(Mi("a"), Mn("2"))},
        TMarkupCase{"|x", "\\sqrt{\\mathrm{x}}", "<msqrt>" + Mi("x") + "</msqrt>"},
        TMarkupCase{"-a", "-\\mathrm{a}", Row(Minus + Mi("a"))},
        TMarkupCase{"+a", "+\\mathrm{a}", Row(Plus + Mi("a"))},
        TMarkupCase{"_", "-\\square", Row(Minus + Box)},
        TMarkupCase{"a+", "\\mathrm{a}+\\square", Row(Mi("a") + Plus + Box)},
        TMarkupCase{"|", "\\sqrt{\\square}", "<msqrt>" + Box + "</msqrt>"},
        TMarkupCase{"()", "\\square", Box},
        // The render's "?" in front of a leading operator sign.
        TMarkupCase{"*a", "\\mathrm{{?}}\\times\\mathrm{a}", Row(Mi("?") + Times + Mi("a"))},
        TMarkupCase{"=a", "\\square=\\square", Row(Box + Equals + Box)},
        TMarkupCase{"a**b", "\\mathrm{a}\\times\\left(\\square\\times\\square\\right)",
                    Row(Mi("a") + Times + Paren(Row(Box + Times + Box)))},
        TMarkupCase{"a^/", "{\\mathrm{a}}^{\\left(\\frac{\\square}{\\square}\\right)}",
                    Sup(Mi("a"), Paren(Frac(Box, Box)))}));

// Parentheses exactly where the picture draws them, nested too.
INSTANTIATE_TEST_SUITE_P(
    Parentheses, TMarkupTextTest,
    ::testing::Values(
        TMarkupCase{"a-(b-c)", "\\mathrm{a}-\\left(\\mathrm{b}-\\mathrm{c}\\right)",
                    Row(Mi("a") + Minus + Paren(Row(Mi("b") + Minus + Mi("c"))))},
        TMarkupCase{"a+(b*c)", "\\mathrm{a}+\\mathrm{b}\\times\\mathrm{c}",
                    Row(Mi("a") + Plus + Row(Mi("b") + Times + Mi("c")))},
        TMarkupCase{"(a+b)*c", "\\left(\\mathrm{a}+\\mathrm{b}\\right)\\times\\mathrm{c}",
                    Row(Paren(Row(Mi("a") + Plus + Mi("b"))) + Times + Mi("c"))},
        TMarkupCase{"a*(b*c)", "\\mathrm{a}\\times\\left(\\mathrm{b}\\times\\mathrm{c}\\right)",
                    Row(Mi("a") + Times + Paren(Row(Mi("b") + Times + Mi("c"))))},
        TMarkupCase{"(a+b)^2", "{\\left(\\mathrm{a}+\\mathrm{b}\\right)}^{2}",
                    Sup(Paren(Row(Mi("a") + Plus + Mi("b"))), Mn("2"))},
        TMarkupCase{"2^3^2", "{{2}^{3}}^{2}", Sup(Sup(Mn("2"), Mn("3")), Mn("2"))},
        TMarkupCase{"2^(3^2)", "{2}^{\\left({3}^{2}\\right)}",
                    Sup(Mn("2"), Paren(Sup(Mn("3"), Mn("2"))))},
        TMarkupCase{"-(a+b)", "-\\left(\\mathrm{a}+\\mathrm{b}\\right)",
                    Row(Minus + Paren(Row(Mi("a") + Plus + Mi("b"))))},
        TMarkupCase{"--a", "--\\mathrm{a}", Row(Minus + Row(Minus + Mi("a")))},
        TMarkupCase{"a=(b+c)", "\\mathrm{a}=\\left(\\mathrm{b}+\\mathrm{c}\\right)",
                    Row(Mi("a") + Equals + Paren(Row(Mi("b") + Plus + Mi("c"))))},
        TMarkupCase{"-(a=b)", "-\\mathrm{a}=\\mathrm{b}",
                    Row(Minus + Row(Mi("a") + Equals + Mi("b")))},
        TMarkupCase{"a-(b-(c-d))",
                    "\\mathrm{a}-\\left(\\mathrm{b}-\\left(\\mathrm{c}-\\mathrm{d}\\right)\\right)",
                    Row(Mi("a") + Minus +
                        Paren(Row(Mi("b") + Minus + Paren(Row(Mi("c") + Minus + Mi("d"))))))},
        TMarkupCase{"((a+b)*(c-d))^(e/f)",
                    "{\\left(\\mathrm{a}+\\mathrm{b}\\right)\\times\\left(\\mathrm{c}-\\mathrm{d}"
                    "\\right)}^{\\left(\\frac{\\mathrm{e}}{\\mathrm{f}}\\right)}",
                    Sup(Row(Paren(Row(Mi("a") + Plus + Mi("b"))) + Times +
                            Paren(Row(Mi("c") + Minus + Mi("d")))),
                        Paren(Frac(Mi("e"), Mi("f"))))}));

// A chain of one operator ("+" and "-" count as one) is one MathML row; an
// enclosed or another operator's operand keeps its own.
INSTANTIATE_TEST_SUITE_P(
    Chains, TMarkupTextTest,
    ::testing::Values(
        TMarkupCase{"a+b-c+d", "\\mathrm{a}+\\mathrm{b}-\\mathrm{c}+\\mathrm{d}",
                    Row(Mi("a") + Plus + Mi("b") + Minus + Mi("c") + Plus + Mi("d"))},
        TMarkupCase{"a*b*c", "\\mathrm{a}\\times\\mathrm{b}\\times\\mathrm{c}",
                    Row(Mi("a") + Times + Mi("b") + Times + Mi("c"))},
        TMarkupCase{"a=b=c", "\\mathrm{a}=\\mathrm{b}=\\mathrm{c}",
                    Row(Mi("a") + Equals + Mi("b") + Equals + Mi("c"))},
        TMarkupCase{"a*b+c*d", "\\mathrm{a}\\times\\mathrm{b}+\\mathrm{c}\\times\\mathrm{d}",
                    Row(Row(Mi("a") + Times + Mi("b")) + Plus + Row(Mi("c") + Times + Mi("d")))},
        TMarkupCase{"a+b=c+d", "\\mathrm{a}+\\mathrm{b}=\\mathrm{c}+\\mathrm{d}",
                    Row(Row(Row(Mi("a") + Plus + Mi("b")) + Equals + Mi("c")) + Plus + Mi("d"))},
        TMarkupCase{"(a+b)*c*d",
                    "\\left(\\mathrm{a}+\\mathrm{b}\\right)\\times\\mathrm{c}\\times\\mathrm{d}",
                    Row(Paren(Row(Mi("a") + Plus + Mi("b"))) + Times + Mi("c") + Times + Mi("d"))},
        TMarkupCase{"a-(b-c)-d", "\\mathrm{a}-\\left(\\mathrm{b}-\\mathrm{c}\\right)-\\mathrm{d}",
                    Row(Mi("a") + Minus + Paren(Row(Mi("b") + Minus + Mi("c"))) + Minus + Mi("d"))},
        TMarkupCase{"a/b+c/d", "\\frac{\\mathrm{a}}{\\mathrm{b}}+\\frac{\\mathrm{c}}{\\mathrm{d}}",
                    Row(Frac(Mi("a"), Mi("b")) + Plus + Frac(Mi("c"), Mi("d")))}));

// Where the picture and the linear text put parentheses differently: a fraction
// encloses any operator, the linear text only a left sum; a radicand is never
// enclosed in the picture.
INSTANTIATE_TEST_SUITE_P(
    PictureNotLinearText, TMarkupTextTest,
    ::testing::Values(
        TMarkupCase{"(a*b)/c", "\\frac{\\left(\\mathrm{a}\\times\\mathrm{b}\\right)}{\\mathrm{c}}",
                    Frac(Paren(Row(Mi("a") + Times + Mi("b"))), Mi("c"))},
        TMarkupCase{"(a/b)/c",
                    "\\frac{\\left(\\frac{\\mathrm{a}}{\\mathrm{b}}\\right)}{\\mathrm{c}}",
                    Frac(Paren(Frac(Mi("a"), Mi("b"))), Mi("c"))},
        TMarkupCase{"(a^2)/(b^2)",
                    "\\frac{\\left({\\mathrm{a}}^{2}\\right)}{\\left({\\mathrm{b}}^{2}\\right)}",
                    Frac(Paren(Sup(Mi("a"), Mn("2"))), Paren(Sup(Mi("b"), Mn("2"))))},
        TMarkupCase{"1/(2+3)", "\\frac{1}{\\left(2+3\\right)}",
                    Frac(Mn("1"), Paren(Row(Mn("2") + Plus + Mn("3"))))},
        TMarkupCase{"|(x+1)", "\\sqrt{\\mathrm{x}+1}",
                    "<msqrt>" + Row(Mi("x") + Plus + Mn("1")) + "</msqrt>"},
        TMarkupCase{"|(a*b)", "\\sqrt{\\mathrm{a}\\times\\mathrm{b}}",
                    "<msqrt>" + Row(Mi("a") + Times + Mi("b")) + "</msqrt>"}));

// Operand texts: upright, one unit, specials escaped, blanks kept, UTF-8 passed
// through, what cannot be written as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    OperandTexts, TMarkupTextTest,
    ::testing::Values(
        TMarkupCase{"a b", "\\mathrm{a\\ b}", Word("a\u00A0b")},
        TMarkupCase{"a + b", "\\mathrm{a\\ }+\\mathrm{b}", Row(Word("a\u00A0") + Plus + Mi("b"))},
        TMarkupCase{"#$%&{}~\\", "\\mathrm{\\#\\$\\%\\&\\{\\}{\\sim}{\\backslash}}",
                    Word("#$%&amp;{}~\\")},
        TMarkupCase{"a,b;c:d!?", "\\mathrm{a{,}b{;}c{:}d{!}{?}}", Word("a,b;c:d!?")},
        TMarkupCase{"<x>", "\\mathrm{{<}x{>}}", Word("&lt;x&gt;")},
        TMarkupCase{"'\"`[]@.", "\\mathrm{{'}{\"}{`}{[}{]}@.}", Word("'\"`[]@.")},
        TMarkupCase{"1,5", "\\mathrm{1{,}5}", Word("1,5")},
        TMarkupCase{"...", "\\mathrm{...}", Word("...")},
        TMarkupCase{"\u5909\u6570", "\\mathrm{\\text{\u5909\u6570}}", Word("\u5909\u6570")},
        TMarkupCase{"\u03B1", "\\mathrm{\\text{\u03B1}}", Mi("\u03B1")},
        TMarkupCase{"x\u00B2y", "\\mathrm{x\\text{\u00B2}y}", Word("x\u00B2y")},
        TMarkupCase{"\U0001F600", "\\mathrm{\\text{\U0001F600}}", Mi("\U0001F600")},
        // A combining accent stays on its letter; a mark KaTeX cannot put on
        // anything, or without a base, does not.
        TMarkupCase{"e\u0301", "\\mathrm{\\text{e\u0301}}", Word("e\u0301")},
        TMarkupCase{"x\u0338", "\\mathrm{\\text{x\uFFFD}}", Word("x\u0338")},
        TMarkupCase{",\u0301", "\\mathrm{{,}\\text{\uFFFD}}", Word(",\u0301")},
        // KaTeX reads no line separator and no private-use character; XML holds both.
        TMarkupCase{"\u2028", "\\mathrm{\\text{\uFFFD}}", Mi("\u2028")},
        TMarkupCase{"\uE000", "\\mathrm{\\text{\uFFFD}}", Mi("\uE000")},
        // Invalid UTF-8, control characters and the two non-characters.
        TMarkupCase{"\xFF", "\\mathrm{\\text{\uFFFD}}", Mi("\uFFFD")},
        TMarkupCase{"a\x01"
                    "b",
                    "\\mathrm{a\\text{\uFFFD}b}", Word("a\uFFFDb")},
        TMarkupCase{"a\tb", "\\mathrm{a\\text{\uFFFD}b}", Word("a\uFFFDb")},
        TMarkupCase{"\xC3"
                    "a",
                    "\\mathrm{\\text{\uFFFD}a}", Word("\uFFFDa")},
        TMarkupCase{"\xED\xA0\x80", "\\mathrm{\\text{\uFFFD\uFFFD\uFFFD}}",
                    Word("\uFFFD\uFFFD\uFFFD")},
        TMarkupCase{"\xEF\xBF\xBE\xC2\x85\x7F", "\\mathrm{\\text{\uFFFD\uFFFD\uFFFD}}",
                    Word("\uFFFD\uFFFD\uFFFD")}));

// The characters KaTeX refused inside \\text ("Can't use function '\u2211' in text
// mode"): big operators, relations and delimiters it defines as commands of
// math mode, the script and Fraktur capitals. Each is written braced in math
// mode, between the \\text groups of the characters around it; the MathML is
// as for any character.
TEST(TMarkupLineTest, CharactersKaTeXTakesInMathModeOnlyStandOutsideText) {
  // Each entry must be a single code point, since the loop expects Mi(), the one-character form,
  // for its MathML.
  const char* const MathModeOnly[] = {
      "\u00B7", "\u203C", "\u210B", "\u210C", "\u2110", "\u2112", "\u211B", "\u2128", "\u212C",
      "\u212D", "\u2130", "\u2131", "\u2133", "\u2209", "\u220C", "\u220F", "\u2210", "\u2211",
      "\u222B", "\u222C", "\u222D", "\u222E", "\u222F", "\u2230", "\u2237", "\u2239", "\u2254",
      "\u2255", "\u2258", "\u2259", "\u225A", "\u225B", "\u225D", "\u225E", "\u225F", "\u2260",
      "\u22C0", "\u22C1", "\u22C2", "\u22C3", "\u22EE", "\u231C", "\u231D", "\u231E", "\u231F",
      "\u27C2", "\u27E6", "\u27E7", "\u2983", "\u2984", "\u29B5", "\u2A00", "\u2A01", "\u2A02",
      "\u2A04", "\u2A06", "\u2A74",
  };
  for (const char* Char : MathModeOnly) {
    const std::string C = Char;
    SCOPED_TRACE(C);
    // Alone, the character gets braces of its own inside \mathrm and no \text.
    EXPECT_EQ(LineToLatex(C), "\\mathrm{{" + C + "}}");
    EXPECT_EQ(LineToLatex("a+" + C), "\\mathrm{a}+\\mathrm{{" + C + "}}");
    // Between plain letters, which need no \text either, the braces are the sole addition.
    EXPECT_EQ(LineToLatex("x" + C + "y"), "\\mathrm{x{" + C + "}y}");
    // Two in a row between characters that do need \text: the group around U+03B1 must close
    // before the first, each gets its own braces, and a new group opens for U+00E9.
    EXPECT_EQ(LineToLatex("\u03B1" + C + C + "\u00E9"),
              "\\mathrm{\\text{\u03B1}{" + C + "}{" + C + "}\\text{\u00E9}}");
    EXPECT_EQ(LineToMathML(C), Math(Mi(C)));
  }
  // The mathematical italic dotless i, which KaTeX cannot draw, is its command;
  // a mark after any of them has no base KaTeX takes.
  EXPECT_EQ(LineToLatex("\U0001D6A4"), "\\mathrm{{\\imath}}");
  // The accent becomes U+FFFD in a \text group, and the x after it is back outside that group.
  EXPECT_EQ(LineToLatex("\u2211\u0301x"), "\\mathrm{{\u2211}\\text{\uFFFD}x}");
  // Their neighbours in the same blocks stay in \\text.
  EXPECT_EQ(LineToLatex("\u2212\u2261\u210A"), "\\mathrm{\\text{\u2212\u2261\u210A}}");
}

// The result is wholly empty, without even the <math> element. Compare "()" in the first table,
// which gives a placeholder box: a closed pair counts as a formula, while open parentheses alone
// do not.
TEST(TMarkupLineTest, NoFormulaGivesEmptyTexts) {
  for (const char* Line : {"", "  ", "(", "(("}) {
    SCOPED_TRACE(Line);
    EXPECT_EQ(LineToLatex(Line), "");
    EXPECT_EQ(LineToMathML(Line), "");
  }
}

// Trees the parser never makes, written as the picture would draw them.
TEST(TMarkupTreeTest, OddTreesFollowThePicture) {
  // Make builds its tree when the row is run, so the constant table holds recipes and each tree is
  // freed at the end of its round.
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TNode>()> Make;
    std::string Latex, MathML;
  };
  // The missing-child row leaves out Finish, so the writers meet a null Right and put a box there.
  // The unknown kind gives an empty group instead, which still leaves the plus sign an operand.
  const TCase Cases[] = {
      {"unknown kind: drawn as nothing", [] { return Finish(Add(Leaf("a"), Leaf("?", 13))); },
       "\\mathrm{a}+{}", Row(Mi("a") + Plus + "<mrow></mrow>")},
      {"missing child: a blank place", [] { return Add(Leaf("a"), nullptr); },
       "\\mathrm{a}+\\square", Row(Mi("a") + Plus + Box)},
      {"stray open parenthesis", [] { return Finish(Leaf("(", nkOpenParen)); }, "\\square", Box},
      {"a sign drawn from another text",
       [] { return Finish(Infix(nkAdd, "plus", Leaf("a"), Leaf("b"))); },
       "\\mathrm{a}\\mathrm{plus}\\mathrm{b}", Row(Mi("a") + Mo("plus") + Mi("b"))},
      {"an operand's children are not drawn",
       [] { return Finish(Infix(nkOperand, "a", Leaf("b"), Leaf("c"))); }, "\\mathrm{a}", Mi("a")},
      {"a radical's right child is not drawn",
       [] { return Finish(Infix(nkRoot, "|", Leaf("x"), Leaf("y"))); }, "\\sqrt{\\mathrm{x}}",
       "<msqrt>" + Mi("x") + "</msqrt>"},
      {"no tree at all", [] { return std::unique_ptr<TNode>(); }, "\\square", Box},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::unique_ptr<TNode> Tree = Case.Make();
    // In the last row the pointer is null, so both writers must take a null root and give the
    // placeholder.
    EXPECT_EQ(NodeToLatex(Tree.get()), Case.Latex);
    EXPECT_EQ(NodeToMathML(Tree.get()), Math(Case.MathML));
  }
}

// The search resumes one character after each match, so overlapping matches would count too: "aa"
// is found twice in "aaa". The pieces searched for here cannot overlap themselves, so each
// occurrence counts once.
std::size_t Count(const std::string& Text, const std::string& Piece) {
  std::size_t N = 0;
  for (std::size_t At = Text.find(Piece); At != std::string::npos; At = Text.find(Piece, At + 1))
    ++N;
  return N;
}

// Reads LaTeX as TeX's tokenizer does and checks that every group is closed in
// the order it was opened and every \left has its \right.
bool GroupsNest(const std::string& Latex) {
  // The openings not yet closed, innermost last: '(' for \left and '{' for a brace. Keeping both
  // on one stack catches crossed pairs: in \left({\right)} the \right finds '{' on top and the
  // check fails.
  std::vector<char> Open;
  for (std::size_t At = 0; At < Latex.size(); ++At) {
    const char C = Latex[At];
    if (C == '\\') {
      const std::size_t Name = At + 1;
      // A command name is the run of letters after the backslash. The cast matters because a byte
      // of UTF-8 text can be a negative char, which isalpha must not be given.
      std::size_t End = Name;
      while (End < Latex.size() && std::isalpha(static_cast<unsigned char>(Latex[End]))) ++End;
      // Taking the next character into the command keeps the escaped braces \{ and \} of operand
      // texts from being counted as groups.
      if (End == Name) End = Name + 1;  // a control symbol: one character
      // After a backslash that ends the text, Name equals the size; substr accepts that position
      // and gives an empty name.
      const std::string Command = Latex.substr(Name, End - Name);
      if (Command == "left") Open.push_back('(');
      if (Command == "right") {
        if (Open.empty() || Open.back() != '(') return false;
        Open.pop_back();
      }
      // Stops on the command's last character, as the loop's own step moves past it.
      At = End - 1;
      // Relies on a delimiter of one character. In "\left(a" the name ends at index 5, At goes to
      // 4 and then to 5, the parenthesis, and the loop goes on at 6 with the a.
      if (Command == "left" || Command == "right") ++At;  // the delimiter
    } else if (C == '{') {
      Open.push_back('{');
    } else if (C == '}') {
      if (Open.empty() || Open.back() != '{') return false;
      Open.pop_back();
    }
  }
  // Anything left over was opened and not closed.
  return Open.empty();
}

// The marks the picture draws, counted on a recording canvas.
struct TDrawnMarks {
  std::size_t Lines = 0, Curves = 0;
};

// Draws the tree at the origin on a canvas of its own and counts the recorded operations by kind.
TDrawnMarks DrawnMarks(const TNode* Tree) {
  TFakeCanvas Canvas;
  // Set before DrawNode and cleared right after it, because the canvas is local and the global
  // pointer would otherwise outlive it.
  CurrentCanvas = &Canvas;
  DrawNode(Tree, 0, 0);
  CurrentCanvas = nullptr;
  TDrawnMarks Marks;
  for (const TFakeOp& Op : Canvas.Marks) {
    // A comparison adds 0 or 1, so operations of other kinds change neither count.
    Marks.Lines += Op.Kind == TFakeOp::Line;
    Marks.Curves += Op.Kind == TFakeOp::Bezier;
  }
  return Marks;
}

// Against the real picture: one \left( and one stretchy "(" per pair of drawn
// parentheses (two curves), a fraction bar per \frac and three segments per
// \sqrt; LaTeX and MathML hold the same structure, and the LaTeX's groups nest.
TEST(TMarkupTreeTest, StructureMatchesThePictureOfRandomTrees) {
  // The fixed seed gives the same random sequence on each run, so a failure can be repeated.
  std::mt19937 Random(20261222);
  for (int Round = 0; Round < 2000; ++Round) {
    // The second argument runs through 1 to 9 again and again.
    const std::unique_ptr<TNode> Tree = RandomTree(Random, 1 + Round % 9);
    const std::string Latex = NodeToLatex(Tree.get());
    const std::string MathML = NodeToMathML(Tree.get());
    const TDrawnMarks Marks = DrawnMarks(Tree.get());
    // The LaTeX names the tree in the messages of the checks that follow.
    SCOPED_TRACE(Latex);
    // Counting pieces of text works because operand texts are escaped: a backslash typed in an
    // operand is written as {\backslash} and a '<' as &lt;, so an operand cannot pass for markup.
    const std::size_t Pairs = Count(Latex, "\\left(");
    // Each parenthesis is one curve, so three pairs must give six.
    EXPECT_EQ(2 * Pairs, Marks.Curves);
    EXPECT_EQ(Count(Latex, "\\right)"), Pairs);
    EXPECT_EQ(Count(MathML, "<mo stretchy=\"true\">(</mo>"), Pairs);
    EXPECT_EQ(Count(MathML, "<mo stretchy=\"true\">)</mo>"), Pairs);
    const std::size_t Fractions = Count(Latex, "\\frac{"), Roots = Count(Latex, "\\sqrt{");
    // Two fractions and one radical give 2 + 3 = 5 segments. The sum alone cannot tell three
    // fractions from one radical, so the next two checks compare each count with the MathML.
    EXPECT_EQ(Fractions + 3 * Roots, Marks.Lines);
    EXPECT_EQ(Count(MathML, "<mfrac"), Fractions);
    EXPECT_EQ(Count(MathML, "<msqrt"), Roots);
    // The base stands in braces even when it is a single number, so each power shows up once as
    // "}^{": {{2}^{3}}^{2} has two, for two <msup> elements.
    EXPECT_EQ(Count(MathML, "<msup"), Count(Latex, "}^{"));
    EXPECT_TRUE(GroupsNest(Latex));
    // Both texts must stay on one line, whatever the operands contain.
    EXPECT_EQ(Latex.find('\n'), std::string::npos);
    EXPECT_EQ(MathML.find('\n'), std::string::npos);
  }
}

// Deep trees of one shape each: built without the parser, written on a small
// stack, in time in proportion to their size.
TEST(TMarkupTreeTest, DeepTreesAreWrittenOnASmallStack) {
  // Deep enough that a writer calling itself for each level would run out of a small stack.
  constexpr std::size_t Depth = 100000;
  struct TShape {
    const char* Name;
    // Takes over the tree built so far and returns the new root that owns it.
    std::function<std::unique_ptr<TNode>(std::unique_ptr<TNode>)> Wrap;
    // Each level but the innermost, which is Core when that is given.
    std::string LatexBefore, LatexAfter, MathMLBefore, MathMLAfter;
    // Needed where the innermost level looks different from the others. Left empty, that level is
    // written as Before, x and After.
    std::string CoreLatex = {}, CoreMathML = {};
  };
  // Sums and quotients need a core because their innermost operand is the leaf x, which gets no
  // parentheses: three sums read a+\left(a+\left(a+x\right)\right). Negations, radicals and powers
  // repeat unchanged down to the leaf.
  const TShape Shapes[] = {
      {"negations", [](auto Inner) { return Neg(std::move(Inner)); }, "-", "", "<mrow>" + Minus,
       "</mrow>"},
      {"radicals", [](auto Inner) { return Root(std::move(Inner)); }, "\\sqrt{", "}", "<msqrt>",
       "</msqrt>"},
      {"right-nested sums", [](auto Inner) { return Add(Leaf("a"), std::move(Inner)); },
       "\\mathrm{a}+\\left(", "\\right)",
       "<mrow>" + Mi("a") + Plus + "<mrow><mo stretchy=\"true\">(</mo>",
       "<mo stretchy=\"true\">)</mo></mrow></mrow>", "\\mathrm{a}+\\mathrm{x}",
       Row(Mi("a") + Plus + Mi("x"))},
      {"left-nested quotients", [](auto Inner) { return Div(std::move(Inner), Leaf("2")); },
       "\\frac{\\left(", "\\right)}{2}", "<mfrac>" + Sized("<mrow><mo stretchy=\"true\">(</mo>"),
       "<mo stretchy=\"true\">)</mo></mrow>" + Sized(Mn("2")) + "</mfrac>",
       "\\frac{\\mathrm{x}}{2}", Frac(Mi("x"), Mn("2"))},
      {"powers of powers", [](auto Inner) { return Pow(std::move(Inner), Leaf("2")); }, "{",
       "}^{2}", "<msup>", Sized(Mn("2")) + "</msup>"},
  };
  for (const TShape& Shape : Shapes) {
    SCOPED_TRACE(Shape.Name);
    std::unique_ptr<TNode> Tree = Leaf("x");
    for (std::size_t I = 0; I < Depth; ++I) Tree = Shape.Wrap(std::move(Tree));
    // Runs once, after the last level is in place. A second call would treat the placeholders of
    // the first as ordinary nodes and give them children of their own.
    FillEmptyChildren(Tree.get());
    std::string Latex, MathML;
    // Just the two writers run in here; the tree is built, filled and freed outside. The strings
    // are captured by reference so that they can be compared afterwards.
    RunOnSmallStack([&] {
      Latex = NodeToLatex(Tree.get());
      MathML = NodeToMathML(Tree.get());
    });
    std::string ExpectedLatex, ExpectedMathML = MathOpen;
    // Starts at 1 to cover the outer levels, as the innermost one is added separately. With a
    // depth of 3 this would be two openings, the core and two closings.
    for (std::size_t I = 1; I < Depth; ++I) {
      ExpectedLatex += Shape.LatexBefore;
      ExpectedMathML += Shape.MathMLBefore;
    }
    // An empty core means that the level is assembled from the usual pieces. LaTeX and MathML are
    // decided separately.
    ExpectedLatex += Shape.CoreLatex.empty() ? Shape.LatexBefore + "\\mathrm{x}" + Shape.LatexAfter
                                             : Shape.CoreLatex;
    ExpectedMathML += Shape.CoreMathML.empty() ? Shape.MathMLBefore + Mi("x") + Shape.MathMLAfter
                                               : Shape.CoreMathML;
    // The closing piece is the same at each level, so repeating it closes the levels from the
    // inside out.
    for (std::size_t I = 1; I < Depth; ++I) {
      ExpectedLatex += Shape.LatexAfter;
      ExpectedMathML += Shape.MathMLAfter;
    }
    ExpectedMathML += "</math>";
    // A plain truth check, because EXPECT_EQ would print both texts on failure: the sums alone
    // take 24 bytes of LaTeX per level, about 2.4 MB.
    EXPECT_TRUE(Latex == ExpectedLatex);
    EXPECT_TRUE(MathML == ExpectedMathML);
  }
}

}  // namespace
