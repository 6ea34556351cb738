/*
 * Adds a text chunk to a PNG held in memory and finds it again by walking the chunks. A chunk is a
 * four-byte length, a four-byte type, the data and a checksum over type and data, so it takes its
 * length plus 12 bytes. AddPngText goes by the end of the file, while FindPngText starts at the
 * signature and checks bounds and checksum of each chunk it passes until the keyword or IEND turns
 * up.
 */
#include "PngText.h"

#include <array>
#include <cstdint>

#include "Utils.h"

namespace {

const std::string Signature = "\x89PNG\r\n\x1A\n";

// The four bytes from At on have to lie inside Bytes. Without the cast a byte such as 0x89 could
// be sign-extended and overwrite the higher bits.
std::uint32_t ReadUint32(const std::string& Bytes, std::size_t At) {
  std::uint32_t Value = 0;
  for (std::size_t I = 0; I < 4; ++I)
    Value = (Value << 8) | static_cast<unsigned char>(Bytes[At + I]);
  return Value;
}

void AppendUint32(std::string& Bytes, std::uint32_t Value) {
  for (int Shift = 24; Shift >= 0; Shift -= 8) Bytes += static_cast<char>((Value >> Shift) & 0xFF);
}

}  // namespace

unsigned long Crc32(const std::string& Bytes, unsigned long Crc) {
  static const std::array<std::uint32_t, 256> Table = [] {
    std::array<std::uint32_t, 256> T{};
    for (std::uint32_t N = 0; N < 256; ++N) {
      std::uint32_t C = N;
      for (int K = 0; K < 8; ++K) C = (C & 1) ? 0xEDB88320u ^ (C >> 1) : C >> 1;
      T[N] = C;
    }
    return T;
  }();
  // Undoes the final inversion of an earlier call, so Crc32(B, Crc32(A)) equals the checksum of A
  // and B joined.
  std::uint32_t C = static_cast<std::uint32_t>(Crc) ^ 0xFFFFFFFFu;
  for (const char Byte : Bytes) C = Table[(C ^ static_cast<unsigned char>(Byte)) & 0xFF] ^ (C >> 8);
  return C ^ 0xFFFFFFFFu;
}

std::string AddPngText(const std::string& Png, const std::string& Keyword,
                       const std::string& Text) {
  // The last chunk of a PNG is IEND: 0 length, type, checksum.
  if (Png.size() < Signature.size() + 12 || Png.compare(Png.size() - 8, 4, "IEND") != 0) return Png;
  // Keyword, NUL, no compression (0, 0), no language tag, no translated keyword;
  // the text must be UTF-8.
  const std::string Data =
      "iTXt" + Keyword + std::string("\0\0\0\0\0", 5) + Utf8WithReplacements(Text);
  std::string Chunk;
  // The length leaves out the type: keyword "Key" with text "ab" makes Data 4 + 3 + 5 + 2 = 14
  // bytes and the length 10.
  AppendUint32(Chunk, static_cast<std::uint32_t>(Data.size() - 4));
  Chunk += Data;
  AppendUint32(Chunk, static_cast<std::uint32_t>(Crc32(Data)));
  std::string Out = Png;
  Out.insert(Png.size() - 12, Chunk);
  return Out;
}

TPngTextResult FindPngText(const std::string& Png, const std::string& Keyword, std::string& Text) {
  if (Png.compare(0, Signature.size(), Signature) != 0) return TPngTextResult::Damaged;
  std::size_t At = Signature.size();
  while (true) {
    if (Png.size() - At < 12) return TPngTextResult::Damaged;
    const std::uint32_t Length = ReadUint32(Png, At);
    // Passing this test keeps At + Length + 12 within Png, so the subtraction from its size cannot
    // wrap on the next pass either.
    if (Length > Png.size() - At - 12) return TPngTextResult::Damaged;
    const std::string Data = Png.substr(At + 4, std::size_t{Length} + 4);
    if (Crc32(Data) != ReadUint32(Png, At + 8 + Length)) return TPngTextResult::Damaged;
    const std::string Type = Data.substr(0, 4);
    if (Type == "IEND") return TPngTextResult::Missing;
    if (Type == "iTXt") {
      const std::string Body = Data.substr(4);
      const std::size_t Nul = Body.find('\0');
      if (Nul == std::string::npos) return TPngTextResult::Damaged;
      if (Body.compare(0, Nul, Keyword) == 0 && Nul == Keyword.size()) {
        // Compression flag and method, then language tag and translated keyword.
        if (Body.size() < Nul + 3 || Body[Nul + 1] != 0) return TPngTextResult::Damaged;
        const std::size_t Language = Body.find('\0', Nul + 3);
        const std::size_t Translated =
            Language == std::string::npos ? Language : Body.find('\0', Language + 1);
        if (Translated == std::string::npos) return TPngTextResult::Damaged;
        Text = Body.substr(Translated + 1);
        return TPngTextResult::Found;
      }
    }
    At += std::size_t{Length} + 12;
  }
}
