// A hostile PDF file, read for the formula kept in it as the picture readers do
// (--source, a dropped picture): what comes back is one line of clean text; then the
// input kept as a formula in a PDF's XMP packet and read back as that line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PdfText.h"

namespace {

constexpr TInvariants Check("PDF formula");

// Whether Text is valid UTF-8 without C0 or C1 controls, line or paragraph separators.
bool OneCleanLine(const std::string& Text) {
  for (std::size_t I = 0; I < Text.size();) {
    const auto B = static_cast<unsigned char>(Text[I]);
    if (B < 0x20 || B == 0x7F) return false;
    if (B < 0x80) {
      ++I;
      continue;
    }
    const std::size_t Length = B >= 0xF0 ? 4 : B >= 0xE0 ? 3 : 2;
    if (B < 0xC2 || B > 0xF4 || I + Length > Text.size()) return false;
    std::uint32_t Code = B & (0x7F >> Length);
    for (std::size_t K = 1; K < Length; ++K) {
      const auto C = static_cast<unsigned char>(Text[I + K]);
      if ((C & 0xC0) != 0x80) return false;
      Code = (Code << 6) | (C & 0x3F);
    }
    if (Code <= 0x9F || Code == 0x2028 || Code == 0x2029 || (Code >= 0xD800 && Code <= 0xDFFF))
      return false;
    if ((Length == 3 && Code < 0x800) || (Length == 4 && (Code < 0x10000 || Code > 0x10FFFF)))
      return false;
    I += Length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Input(reinterpret_cast<const char*>(Data), Size);

  // 1. Read it as a file.
  std::string Found = "<untouched>";
  if (FindPdfFormula(Input, Found) == TPdfTextResult::Found) {
    Check(OneCleanLine(Found), "a formula read back is one clean line");
    Check(KeptFormulaLine(Found) == Found, "a formula read back is clean already");
  } else {
    Check(Found == "<untouched>", "no formula found leaves the formula as it was");
  }

  // 2. Keep it as a formula and read it back.
  const std::string Line = KeptFormulaLine(Input);
  Check(OneCleanLine(Line), "a kept formula is one clean line");
  Check(Line.size() <= 3 * Input.size(), "a kept formula grows by replacements only");
  const std::string Pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Metadata /Subtype /XML >>\nstream\n" +
                          PdfFormulaXmp(Input) + "\nendstream\nendobj\n%%EOF\n";
  std::string Back;
  Check(FindPdfFormula(Pdf, Back) == TPdfTextResult::Found, "a written file keeps its formula");
  Check(Back == Line, "the formula reads back as it was kept");
  return 0;
}
