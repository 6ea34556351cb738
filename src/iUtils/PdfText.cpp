/*
 * Stores a formula in an XMP packet and reads it back out of a PDF's bytes by plain text search,
 * with no PDF or XML parser. Writing goes from KeptFormulaLine, which reduces the text to one
 * line, through Escaped into the packet. Reading finds the element, resolves its references with
 * Referenced and passes the result through KeptFormulaLine again. Both directions share the two
 * tag constants, so a change to them leaves formulas in existing files unfound.
 */
#include "PdfText.h"

#include <cstdint>

#include "Utils.h"

namespace {

constexpr const char* FormulaOpen = "<quorvel:formula>";
constexpr const char* FormulaClose = "</quorvel:formula>";

// Whether a kept formula line keeps Code: not one XML discourages, a tab, a line
// or paragraph separator.
bool Kept(char32_t Code) {
  return IsXmlChar(Code) && Code != '\t' && Code != 0x2028 && Code != 0x2029;
}

// Line, one KeptFormulaLine gives, as XML character data.
std::string Escaped(const std::string& Line) {
  std::string Out;
  Out.reserve(Line.size());
  for (std::size_t I = 0; I < Line.size();) {
    const TUtf8Char Char = DecodeUtf8(Line, I);
    AppendXmlChar(Out, Char.Code, TXmlPlace::Content);
    I += Char.Length;
  }
  return Out;
}

// The character a reference names ("amp", "#60", "#x3C"), or none (0x110000).
std::uint32_t Referenced(const std::string& Name) {
  if (Name == "amp") return '&';
  if (Name == "lt") return '<';
  if (Name == "gt") return '>';
  if (Name == "quot") return '"';
  if (Name == "apos") return '\'';
  constexpr std::uint32_t None = 0x110000;
  if (Name.size() < 2 || Name[0] != '#') return None;
  const bool Hex = Name[1] == 'x';
  const std::size_t First = Hex ? 2 : 1;
  if (First >= Name.size() || Name.size() - First > 8) return None;
  std::uint32_t Code = 0;
  for (std::size_t I = First; I < Name.size(); ++I) {
    const char C = Name[I];
    std::uint32_t Digit = 0;
    if (C >= '0' && C <= '9') {
      Digit = static_cast<std::uint32_t>(C - '0');
    } else if (Hex && C >= 'a' && C <= 'f') {
      Digit = static_cast<std::uint32_t>(C - 'a' + 10);
    } else if (Hex && C >= 'A' && C <= 'F') {
      Digit = static_cast<std::uint32_t>(C - 'A' + 10);
    } else {
      return None;
    }
    // Code is at most 0x10FFFF before this step, so the product fits 32 bits. "#x3C" gives 3, then
    // 3 * 16 + 12 = 60, the code of '<'.
    Code = Code * (Hex ? 16 : 10) + Digit;
    if (Code > 0x10FFFF) return None;
  }
  if (Code == 0 || (Code >= 0xD800 && Code <= 0xDFFF)) return None;
  return Code;
}

}  // namespace

std::string KeptFormulaLine(const std::string& Text) { return Utf8WithReplacements(Text, Kept); }

std::string PdfFormulaXmp(const std::string& Formula) {
  // Escaping keeps a formula that holds the closing tag from ending the element early: its '<' is
  // stored as "&lt;".
  const std::string Text = Escaped(KeptFormulaLine(Formula));
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
         "xmlns:quorvel=\"https://quorvel.example.org/xmp/1.0/\">\n"
         "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
         Text +
         "</rdf:li></rdf:Alt></dc:title>\n"
         "<xmp:CreatorTool>Quorvel</xmp:CreatorTool>\n" +
         FormulaOpen + Text + FormulaClose +
         "\n"
         "</rdf:Description>\n"
         "</rdf:RDF>\n"
         "</x:xmpmeta>\n"
         "<?xpacket end=\"r\"?>";
}

TPdfTextResult FindPdfFormula(const std::string& Pdf, std::string& Formula) {
  if (Pdf.compare(0, 5, "%PDF-") != 0) return TPdfTextResult::Damaged;
  const std::string Open = FormulaOpen;
  const std::size_t At = Pdf.find(Open);
  if (At == std::string::npos) return TPdfTextResult::Missing;
  const std::size_t Start = At + Open.size();
  const std::size_t End = Pdf.find(FormulaClose, Start);
  if (End == std::string::npos) return TPdfTextResult::Damaged;
  // Formula stays untouched until the whole element has been read, so a Damaged result leaves the
  // caller's string as it was.
  std::string Text;
  for (std::size_t I = Start; I < End; ++I) {
    const char C = Pdf[I];
    if (C == '<') return TPdfTextResult::Damaged;
    if (C != '&') {
      Text += C;
      continue;
    }
    // A reference is short: a long run without ';' is no reference.
    std::size_t Semi = I + 1;
    while (Semi < End && Semi - I <= 10 && Pdf[Semi] != ';') ++Semi;
    if (Semi >= End || Pdf[Semi] != ';') return TPdfTextResult::Damaged;
    const std::uint32_t Code = Referenced(Pdf.substr(I + 1, Semi - I - 1));
    if (Code > 0x10FFFF) return TPdfTextResult::Damaged;
    AppendUtf8(Text, Code);
    I = Semi;
  }
  // A reference such as "&#10;" may have brought in a line break, so the text is filtered again.
  Formula = KeptFormulaLine(Text);
  return TPdfTextResult::Found;
}
