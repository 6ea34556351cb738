#include "PdfText.h"

#include <cstdint>

namespace {

constexpr const char* Replacement = "\xEF\xBF\xBD";
constexpr const char* FormulaOpen = "<quorvel:formula>";
constexpr const char* FormulaClose = "</quorvel:formula>";

// The code point of the UTF-8 sequence at Text[I] and its length, or length 0 for
// a byte that starts no well-formed sequence.
std::uint32_t Decode(const std::string& Text, std::size_t I, std::size_t& Length) {
  const auto Byte = [&](std::size_t K) { return static_cast<unsigned char>(Text[K]); };
  const unsigned char B = Byte(I);
  Length = 0;
  if (B < 0x80) {
    Length = 1;
    return B;
  }
  std::size_t Size = 0;
  std::uint32_t Code = 0;
  if ((B & 0xE0) == 0xC0) {
    Size = 2;
    Code = B & 0x1F;
  } else if ((B & 0xF0) == 0xE0) {
    Size = 3;
    Code = B & 0x0F;
  } else if ((B & 0xF8) == 0xF0) {
    Size = 4;
    Code = B & 0x07;
  } else {
    return 0;
  }
  if (I + Size > Text.size()) return 0;
  for (std::size_t K = 1; K < Size; ++K) {
    if ((Byte(I + K) & 0xC0) != 0x80) return 0;
    Code = (Code << 6) | (Byte(I + K) & 0x3F);
  }
  static const std::uint32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (Code < Least[Size] || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
  Length = Size;
  return Code;
}

bool Unwanted(std::uint32_t Code) {
  return Code < 0x20 || (Code >= 0x7F && Code <= 0x9F) || Code == 0x2028 || Code == 0x2029 ||
         Code == 0xFFFE || Code == 0xFFFF;
}

void AppendUtf8(std::string& Out, std::uint32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

// Clean text with the characters of XML markup escaped.
std::string Escaped(const std::string& Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (const char C : Text) {
    switch (C) {
      case '&':
        Out += "&amp;";
        break;
      case '<':
        Out += "&lt;";
        break;
      case '>':
        Out += "&gt;";
        break;
      default:
        Out += C;
    }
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
    Code = Code * (Hex ? 16 : 10) + Digit;
    if (Code > 0x10FFFF) return None;
  }
  if (Code == 0 || (Code >= 0xD800 && Code <= 0xDFFF)) return None;
  return Code;
}

}  // namespace

std::string KeptFormulaLine(const std::string& Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size();) {
    std::size_t Length = 0;
    const std::uint32_t Code = Decode(Text, I, Length);
    if (Length == 0 || Unwanted(Code)) {
      Out += Replacement;
      I += Length == 0 ? 1 : Length;
      continue;
    }
    Out.append(Text, I, Length);
    I += Length;
  }
  return Out;
}

std::string PdfFormulaXmp(const std::string& Formula) {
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
  Formula = KeptFormulaLine(Text);
  return TPdfTextResult::Found;
}
