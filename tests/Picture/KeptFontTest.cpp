// The font kept in the settings file: read only when it is kept and every key
// reads, written key by key.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "IniFile.h"
#include "KeptFont.h"
#include "TestFolder.h"

namespace {

class TKeptFontTest : public ::testing::Test {
 public:
  std::optional<TFont> Read(const std::string& Keys) {
    WriteBytes(FileName, "[Pictures]\n" + Keys);
    return ReadKeptFont(Ini);
  }

  TTestFolder Folder;
  std::string FileName = Folder / "q.ini";
  TIniFile Ini{FileName};
};

const std::string Whole =
    "FontName=IPAGothic\nFontHeight=24\nFontStyle=Bold StrikeOut\nFontColor=#1a2b3c\n";

TEST_F(TKeptFontTest, ReadsAWholeKeptFont) {
  const std::optional<TFont> Font = Read("KeepFont=1\n" + Whole);
  ASSERT_TRUE(Font);
  TFont Expected;
  Expected.Name = "IPAGothic";
  Expected.Height = 24;
  Expected.Bold = Expected.StrikeOut = true;
  Expected.Color = 0x1a2b3c;
  EXPECT_EQ(*Font, Expected);
  // Style words in any order and case, blanks around them; a short colour.
  const std::optional<TFont> Other = Read(
      "KeepFont=2\nFontName=A B\nFontHeight=999\nFontStyle= italic  UNDERLINE \n"
      "FontColor=#f0a\nFontStyle=Bold\n");
  ASSERT_TRUE(Other);
  EXPECT_EQ(Other->Name, "A B");
  EXPECT_EQ(Other->Height, 999);
  EXPECT_TRUE(Other->Italic && Other->Underline && !Other->Bold && !Other->StrikeOut);
  EXPECT_EQ(Other->Color, 0xff00aau);
  EXPECT_TRUE(Read("KeepFont=1\nFontName=X\nFontHeight=1\nFontStyle=\nFontColor=#000000\n"));
}

// Not kept, or any key missing or not read as a font's part: no font at all.
TEST_F(TKeptFontTest, AFontNotWhollyReadIsNone) {
  struct TCase {
    const char* Name;
    std::string Keys;
  };
  const auto Replaced = [](const std::string& From, const std::string& To) {
    std::string Keys = "KeepFont=1\n" + Whole;
    Keys.replace(Keys.find(From), From.size(), To);
    return Keys;
  };
  const TCase Cases[] = {
      {"off", "KeepFont=0\n" + Whole},
      {"no switch", Whole},
      {"a switch that is no number", "KeepFont=yes\n" + Whole},
      {"no face", Replaced("FontName=IPAGothic\n", "")},
      {"an empty face", Replaced("FontName=IPAGothic", "FontName=")},
      {"height 0", Replaced("FontHeight=24", "FontHeight=0")},
      {"height 1000", Replaced("FontHeight=24", "FontHeight=1000")},
      {"a height that is no number", Replaced("FontHeight=24", "FontHeight=24px")},
      {"an unknown style", Replaced("Bold StrikeOut", "Bold Heavy")},
      {"no style key", Replaced("FontStyle=Bold StrikeOut\n", "")},
      {"a colour name", Replaced("#1a2b3c", "red")},
      {"a colour of five digits", Replaced("#1a2b3c", "#1a2b3")},
  };
  for (const TCase& Case : Cases) EXPECT_FALSE(Read(Case.Keys)) << Case.Name;
}

// Each key is written only where it does not read as the font's part already, and
// forgetting removes the four keys, not the switch.
TEST_F(TKeptFontTest, WritesOnlyWhatDiffersAndForgetsTheFourKeys) {
  WriteBytes(FileName,
             "[Pictures]\nKeepFont=1\nFontName=IPAGothic\nFontHeight=024\n"
             "FontStyle=strikeout bold\nFontColor=#123\n[Other]\nA=1\n");
  TFont Font;
  Font.Name = "IPAPGothic";
  Font.Height = 24;
  Font.Bold = Font.StrikeOut = true;
  Font.Color = 0x112233;
  WriteKeptFont(Ini, Font);
  EXPECT_EQ(ReadBytes(FileName),
            "[Pictures]\nKeepFont=1\nFontName=IPAPGothic\nFontHeight=024\n"
            "FontStyle=strikeout bold\nFontColor=#123\n[Other]\nA=1\n");
  Font.Bold = false;
  Font.Color = 0x010203;
  WriteKeptFont(Ini, Font);
  EXPECT_EQ(ReadBytes(FileName),
            "[Pictures]\nKeepFont=1\nFontName=IPAPGothic\nFontHeight=024\n"
            "FontStyle=StrikeOut\nFontColor=#010203\n[Other]\nA=1\n");
  EXPECT_EQ(ReadKeptFont(Ini), Font);
  ForgetKeptFont(Ini);
  EXPECT_EQ(ReadBytes(FileName), "[Pictures]\nKeepFont=1\n[Other]\nA=1\n");
  EXPECT_FALSE(ReadKeptFont(Ini));
}

}  // namespace
