// A hostile PNG file, read for the formula kept in it as the picture readers do
// (--source, a dropped picture); then the whole input kept in the file as a formula
// and read back: a file that read as one without the formula now gives the text as
// written, one that held a formula still gives the one it held.
#include "PngText.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Utils.h"

namespace {

// The keyword the program keeps its formula under.
const std::string Keyword = "Quorvel formula";

constexpr TInvariants Check("PNG text");

// Text as a PNG's iTXt holds it: each byte that starts no UTF-8 character is U+FFFD.
std::string AsUtf8(const std::string& Text) {
  std::string Out;
  for (std::size_t At = 0; At < Text.size();) {
    const std::size_t Length = Utf8CharLength(Text, At);
    Out += Length == 0 ? std::string("\xEF\xBF\xBD") : Text.substr(At, Length);
    At += Length == 0 ? 1 : Length;
  }
  return Out;
}

// Whether Png is a signature and whole chunks with their checksums up to an IEND: asked
// for a keyword no chunk can hold (a keyword ends at its NUL), the reader reads them all.
bool WholeChunks(const std::string& Png) {
  std::string Unused;
  return FindPngText(Png, std::string(1, '\0'), Unused) == TPngTextResult::Missing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Png(reinterpret_cast<const char*>(Data), Size);

  std::string Found = "<untouched>";
  const TPngTextResult Result = FindPngText(Png, Keyword, Found);
  if (Result == TPngTextResult::Found) {
    Check(Png.find(Found) != std::string::npos, "the text found is bytes of the file");
  } else {
    Check(Found == "<untouched>", "no text found leaves the text as it was");
  }

  const std::string Kept = AddPngText(Png, Keyword, Png);
  if (Kept == Png) return 0;  // a file without an IEND chunk at its end
  Check(Kept.size() > Png.size(), "the text is added, nothing taken away");
  // The reader ends at the first IEND, the writer keeps the text before the last 12
  // bytes: the two agree on a file of whole chunks whose one IEND is its end, as the
  // program's own pictures are.
  if (Result == TPngTextResult::Damaged || !WholeChunks(Png) || Png.find("IEND") != Png.size() - 8)
    return 0;
  Check(WholeChunks(Kept), "a kept text leaves the file whole");
  std::string Back;
  const TPngTextResult Again = FindPngText(Kept, Keyword, Back);
  Check(Again == TPngTextResult::Found, "a kept text is found");
  Check(Back == (Result == TPngTextResult::Found ? Found : AsUtf8(Png)),
        "the first text kept is read back as written");
  return 0;
}
