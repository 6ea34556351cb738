// A hostile SVG document, read for the formula kept in it as the picture readers do
// (--source, a dropped picture); then the input typeset as a formula line into an SVG
// document that keeps it, as the program writes its pictures, and read back: the
// formula comes back as written, but for the bytes XML cannot hold, which come back
// as U+FFFD.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FakeCanvas.h"
#include "FuzzSupport.h"
#include "Render.h"
#include "SvgCanvas.h"

namespace {

// A typeset line's time and memory grow with its length: longer inputs are only read
// and kept, not typeset.
constexpr std::size_t kTypesetBytes = 4096;

const std::string Replacement = "\xEF\xBF\xBD";

constexpr TInvariants Check("SVG formula");

std::size_t CountOf(const std::string& Text, const std::string& Piece) {
  std::size_t N = 0;
  for (std::size_t At = Text.find(Piece); At != std::string::npos; At = Text.find(Piece, At + 1))
    ++N;
  return N;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Input(reinterpret_cast<const char*>(Data), Size);

  // 1. Read it as a document.
  if (const std::optional<std::string> Kept = SvgFormula(Input)) {
    Check(Kept->size() <= Input.size(), "a kept formula is no longer than its document");
  }

  // 2. Write it as a formula's picture and read the formula back.
  TFakeCanvas Measure;
  TSvgCanvas Canvas(Measure, [](const TFont&) { return TSvgFace{"IPAGothic", 13}; });
  TRect Box{0, 0, 10, 10};
  if (Size <= kTypesetBytes) RenderFormula(Input, Canvas, Box);
  TSvgStyle Style;
  Style.Formula = Input;
  const std::string Document = Canvas.Document(Box, Style);
  const std::optional<std::string> Back = SvgFormula(Document);
  Check(Back.has_value(), "a written document keeps its formula");
  Check(XmlText(*Back) == XmlText(Input), "the formula reads back as it was written");
  if (CountOf(XmlText(Input), Replacement) == CountOf(Input, Replacement))
    Check(*Back == Input, "a formula XML can hold reads back byte for byte");
  return 0;
}
