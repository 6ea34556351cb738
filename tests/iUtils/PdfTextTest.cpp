// The formula kept inside a PDF file's XMP packet, and the one line a read-back
// formula becomes.

#include <gtest/gtest.h>

#include <string>

#include "PdfText.h"

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// A control character or line separator becomes one U+FFFD even when it takes several bytes, while
// bytes that form no character are replaced one by one. So "\xe2\x80\xa8" gives a single R, but
// "\xff\xc0\xaf\xed\xa0\x80" gives six. The case with a NUL passes its length, since a plain
// literal would end at the NUL.
TEST(TPdfTextTest, AKeptFormulaIsOneLineWithoutControls) {
  const struct {
    std::string Text, Want;
  } Cases[] = {
      {"a+b", "a+b"},
      {"数式 ｘ+𝑥 é", "数式 ｘ+𝑥 é"},
      {"", ""},
      {std::string("a\0b", 3), "a" + R + "b"},
      {"a\tb\nc\r", "a" + R + "b" + R + "c" + R},
      {"\x1b]0;title\x07\x1b[31m", R + "]0;title" + R + R + "[31m"},
      {"\x7f\xc2\x80\xc2\x85\xc2\x9f\xc2\xa0", R + R + R + R + "\xc2\xa0"},  // DEL, C1, NBSP kept
      {"a\xe2\x80\xa8"
       "b\xe2\x80\xa9",
       "a" + R + "b" + R},                                  // line, paragraph
      {"\xef\xbf\xbe\xef\xbf\xbf", R + R},                  // U+FFFE, U+FFFF
      {"\xff\xc0\xaf\xed\xa0\x80", R + R + R + R + R + R},  // no UTF-8, overlong, surrogate
      {"\xe6\x95", R + R},                                  // cut short
  };
  for (const auto& Case : Cases) EXPECT_EQ(KeptFormulaLine(Case.Text), Case.Want) << Case.Text;
}

// Inserts Xmp unchanged into a minimal PDF. There is no cross-reference table or stream length, so
// a lookup that came to need either would fail these tests.
std::string Pdf(const std::string& Xmp) {
  return "%PDF-1.4\n1 0 obj\n<< /Type /Metadata /Subtype /XML >>\nstream\n" + Xmp +
         "\nendstream\nendobj\n%%EOF\n";
}

// The result is compared with KeptFormulaLine(Formula), not with Formula, because the tab, the
// escape and the stray \xff come back as U+FFFD. "&amp;" must return as the same five characters,
// which fails if its ampersand is written unescaped.
TEST(TPdfTextTest, TheKeptFormulaReadsBack) {
  for (const std::string Formula :
       {"a+b", "x<y&z>\"w\"'", "数式ｘ+𝑥", "", "a\tb\x1b[0m\xff", "&amp;"}) {
    const std::string Xmp = PdfFormulaXmp(Formula);
    EXPECT_NE(Xmp.find("<?xpacket begin="), std::string::npos);
    EXPECT_NE(Xmp.find("<xmp:CreatorTool>Quorvel</xmp:CreatorTool>"), std::string::npos);
    // A value that no case expects, so the empty formula passes only if the lookup really assigns
    // Back.
    std::string Back = "unset";
    EXPECT_EQ(FindPdfFormula(Pdf(Xmp), Back), TPdfTextResult::Found) << Formula;
    EXPECT_EQ(Back, KeptFormulaLine(Formula));
  }
}

// Missing is expected for a PDF without the formula element. Damaged is expected for no PDF
// header, an unclosed element, markup inside it, or a reference that is malformed or names no
// usable character.
TEST(TPdfTextTest, HostileFilesAreMissingOrDamaged) {
  // Inside goes in without escaping, so broken references and raw control bytes reach the reader
  // as written.
  const auto Kept = [](const std::string& Inside) {
    return Pdf("<quorvel:formula>" + Inside + "</quorvel:formula>");
  };
  const struct {
    std::string Bytes;
    TPdfTextResult Want;
    std::string Formula;  // when found
  } Cases[] = {
      {Pdf("<x:xmpmeta/>"), TPdfTextResult::Missing, ""},
      {"<quorvel:formula>a</quorvel:formula>", TPdfTextResult::Damaged, ""},  // no PDF
      {"", TPdfTextResult::Damaged, ""},
      {"%PDF-1.4 <quorvel:formula>a", TPdfTextResult::Damaged, ""},
      {Kept("a<b>c</b>"), TPdfTextResult::Damaged, ""},
      {Kept("a&bogus;"), TPdfTextResult::Damaged, ""},
      {Kept("a&amp"), TPdfTextResult::Damaged, ""},
      {Kept("&#0;"), TPdfTextResult::Damaged, ""},
      {Kept("&#xD800;"), TPdfTextResult::Damaged, ""},
      {Kept("&#x110000;"), TPdfTextResult::Damaged, ""},
      {Kept("&#99999999999;"), TPdfTextResult::Damaged, ""},
      {Kept("&#xZ;"), TPdfTextResult::Damaged, ""},
      {Kept("&#60;&#x3e;&lt;&apos;"), TPdfTextResult::Found, "<><'"},
      // References to controls and separators come back replaced, as bytes do.
      {Kept("a&#10;b&#x1B;[2J&#x2028;\x1b"), TPdfTextResult::Found,
       "a" + R + "b" + R + "[2J" + R + R},
      {Kept(std::string("n\0ul", 4)), TPdfTextResult::Found, "n" + R + "ul"},
  };
  for (const auto& Case : Cases) {
    std::string Formula;
    EXPECT_EQ(FindPdfFormula(Case.Bytes, Formula), Case.Want) << Case.Bytes;
    // The formula is compared only for Found; what the string holds after another result is left
    // open.
    if (Case.Want == TPdfTextResult::Found) {
      EXPECT_EQ(Formula, Case.Formula) << Case.Bytes;
    }
  }
}

}  // namespace
