// Text chunks kept inside PNG files.

#include <gtest/gtest.h>

#include "PngText.h"

namespace {

std::string Chunk(const std::string& Type, const std::string& Data) {
  std::string Out;
  const std::size_t N = Data.size();
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out += static_cast<char>((N >> Shift) & 0xFF);
  Out += Type + Data;
  const unsigned long Crc = Crc32(Type + Data);
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out += static_cast<char>((Crc >> Shift) & 0xFF);
  return Out;
}

// A PNG's chunk structure: signature, IHDR, IDAT, IEND (the image data is not
// looked at).
const std::string Png = "\x89PNG\r\n\x1A\n" + Chunk("IHDR", std::string(13, '\1')) +
                        Chunk("IDAT", "pixels") + Chunk("IEND", "");

TEST(TPngTextTest, Crc32OfTheStandardCheckValue) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926ul);
  EXPECT_EQ(Crc32(""), 0ul);
}

TEST(TPngTextTest, AddedTextIsFoundBeforeTheEnd) {
  std::string Text;
  EXPECT_EQ(FindPngText(Png, "Quorvel formula", Text), TPngTextResult::Missing);
  for (const std::string Formula : {"a+b", "", "\xE2\x88\x9A(x^2)", "a\tb"}) {
    const std::string With = AddPngText(Png, "Quorvel formula", Formula);
    EXPECT_EQ(With.substr(With.size() - 12), Chunk("IEND", ""));
    EXPECT_EQ(With.size(), Png.size() + 12 + 15 + 5 + Formula.size());
    ASSERT_EQ(FindPngText(With, "Quorvel formula", Text), TPngTextResult::Found) << Formula;
    EXPECT_EQ(Text, Formula);
    EXPECT_EQ(FindPngText(With, "Quorvel", Text), TPngTextResult::Missing);
  }
}

// The chunk holds UTF-8 only, as SVG's text does: what is no character is U+FFFD.
TEST(TPngTextTest, BytesThatAreNoUtf8AreKeptAsReplacementCharacters) {
  std::string Text;
  ASSERT_EQ(FindPngText(AddPngText(Png, "Quorvel formula", "a\xFF+\xC3"), "Quorvel formula", Text),
            TPngTextResult::Found);
  EXPECT_EQ(Text, "a\xEF\xBF\xBD+\xEF\xBF\xBD");
}

TEST(TPngTextTest, DamagedFilesAreTold) {
  const std::string With = AddPngText(Png, "Quorvel formula", "a/b");
  std::string Text;
  std::string Flipped = With;
  Flipped[With.size() - 20] ^= 1;  // a byte of the text: its checksum fails
  const std::string Compressed = "\x89PNG\r\n\x1A\n" +
                                 Chunk("iTXt", std::string("Quorvel formula\0\1\0\0\0x", 21)) +
                                 Chunk("IEND", "");
  for (const std::string& Bad : {std::string("GIF89a"), With.substr(0, With.size() - 13), Flipped,
                                 Compressed, std::string("\x89PNG\r\n\x1A\n")}) {
    EXPECT_EQ(FindPngText(Bad, "Quorvel formula", Text), TPngTextResult::Damaged);
  }
  // What is not a PNG gets nothing added.
  EXPECT_EQ(AddPngText("GIF89a", "Quorvel formula", "a"), "GIF89a");
}

}  // namespace
