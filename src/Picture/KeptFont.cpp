/*
 * Keeps a font in the settings file as separate text entries and reads it back whole or not at
 * all. One table pairs each key with its writer and its reader, and reading, writing and
 * forgetting all walk that table, so a key added there is covered by all three. Writing compares
 * what a stored entry means, not its spelling, and leaves an entry that already says the same. The
 * switch that turns keeping on is only read here.
 */
#include "KeptFont.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

#include "Picture.h"

namespace {

// These names are what settings files hold: after a rename, a font kept under the old key is no
// longer found and reads as none.
constexpr const char* FontNameKey = "FontName";
constexpr const char* FontHeightKey = "FontHeight";
constexpr const char* FontStyleKey = "FontStyle";
constexpr const char* FontColorKey = "FontColor";

// No stored value holds a line break: a missing key reads as this.
const std::string Missing = "\n";

// The whole text must be the number: from_chars stops at the "p" of "12px", so End falls short of
// Last, and it takes no leading blank or plus sign. A minus sign passes, so the caller checks the
// range.
std::optional<std::int32_t> WholeNumber(const std::string& Text) {
  std::int32_t Value = 0;
  const char* Last = Text.data() + Text.size();
  const auto [End, Error] = std::from_chars(Text.data(), Last, Value, 10);
  if (Error != std::errc() || End != Last || Text.empty()) return std::nullopt;
  return Value;
}

struct TStyleWord {
  const char* Word;
  bool TFont::*Flag;
};
// The order here is the order in which StyleText writes the words.
constexpr TStyleWord StyleWords[] = {{"Bold", &TFont::Bold},
                                     {"Italic", &TFont::Italic},
                                     {"Underline", &TFont::Underline},
                                     {"StrikeOut", &TFont::StrikeOut}};

// A font with no style gives an empty text, which ReadStyle accepts; that is why a missing key
// needs a marker other than the empty string.
std::string StyleText(const TFont& Font) {
  std::string Text;
  for (const TStyleWord& Style : StyleWords) {
    if (!(Font.*Style.Flag)) continue;
    if (!Text.empty()) Text += ' ';
    Text += Style.Word;
  }
  return Text;
}

// Blank-separated style words, each known, in any order and case.
bool ReadStyle(const std::string& Text, TFont& Font) {
  std::size_t At = 0;
  while ((At = Text.find_first_not_of(" \t", At)) != std::string::npos) {
    // The last word has no blank after it; min turns the npos found there into the end of the
    // text.
    const std::size_t End = std::min(Text.find_first_of(" \t", At), Text.size());
    const std::string Word = Text.substr(At, End - At);
    bool Known = false;
    for (const TStyleWord& Style : StyleWords) {
      const std::string Name = Style.Word;
      if (Name.size() != Word.size()) continue;
      bool Same = true;
      for (std::size_t I = 0; I < Name.size() && Same; ++I)
        Same = std::tolower(static_cast<unsigned char>(Name[I])) ==
               std::tolower(static_cast<unsigned char>(Word[I]));
      // Flags are only switched on, never off, so the caller must pass a font whose styles are all
      // off.
      if (Same) Known = Font.*Style.Flag = true;
    }
    // Words before the unknown one have already set their flags, so after false the font must not
    // be used.
    if (!Known) return false;
    At = End;
  }
  return true;
}

std::string ColourText(std::uint32_t Colour) {
  // Room for '#', six digits and the closing zero; the mask below keeps the number to six digits.
  char Text[8];
  std::snprintf(Text, sizeof Text, "#%06x", static_cast<unsigned>(Colour & 0xFFFFFF));
  return Text;
}

bool ReadColour(const std::string& Text, TFont& Font) {
  if (Text.empty() || Text.front() != '#') return false;
  const std::optional<std::uint32_t> Colour = ParseColour(Text);
  if (Colour) Font.Color = *Colour;
  return Colour.has_value();
}

// Each key of the font: how Font writes it, and whether Text reads as Font's part.
struct TFontKey {
  const char* Key;
  std::function<std::string(const TFont&)> Write;
  std::function<bool(const std::string& Text, TFont& Font)> Read;
};

const std::vector<TFontKey>& FontKeys() {
  static const std::vector<TFontKey> Keys = {
      {FontNameKey, [](const TFont& F) { return F.Name; },
       [](const std::string& Text, TFont& F) {
         F.Name = Text;
         return !Text.empty();
       }},
      {FontHeightKey, [](const TFont& F) { return std::to_string(F.Height); },
       [](const std::string& Text, TFont& F) {
         const std::optional<std::int32_t> Height = WholeNumber(Text);
         if (!Height || *Height < 1 || *Height > MaxKeptFontHeight) return false;
         F.Height = *Height;
         return true;
       }},
      {FontStyleKey, StyleText, ReadStyle},
      {FontColorKey, [](const TFont& F) { return ColourText(F.Color); }, ReadColour},
  };
  return Keys;
}

}  // namespace

// One missing or unreadable entry gives up the whole font, so a half-read one never reaches the
// caller.
std::optional<TFont> ReadKeptFont(const TIniFile& Settings) {
  if (!Settings.ReadBool(PicturesSection, KeepFontKey, false)) return std::nullopt;
  TFont Font;
  for (const TFontKey& Key : FontKeys()) {
    const std::string Text = Settings.ReadString(PicturesSection, Key.Key, Missing);
    if (Text == Missing || !Key.Read(Text, Font)) return std::nullopt;
  }
  return Font;
}

// A key that fails does not stop the others: each is tried, and the first exception is thrown
// again at the end.
void WriteKeptFont(TIniFile& Settings, const TFont& Font) {
  std::exception_ptr First;
  for (const TFontKey& Key : FontKeys()) {
    try {
      const std::string Text = Settings.ReadString(PicturesSection, Key.Key, Missing);
      TFont Stored = Font;
      // Read over a font with every style off, so that a part reads as Font's only
      // when it says all of it.
      for (const TStyleWord& Style : StyleWords) Stored.*Style.Flag = false;
      // A stored "italic BOLD" reads as both flags and writes back as "Bold Italic", so for a bold
      // italic font the entry stays as the user spelled it. A missing, unreadable or different
      // entry falls through and is written.
      if (Text != Missing && Key.Read(Text, Stored) && Key.Write(Stored) == Key.Write(Font))
        continue;
      Settings.WriteString(PicturesSection, Key.Key, Key.Write(Font));
    } catch (...) {
      if (!First) First = std::current_exception();
    }
  }
  if (First) std::rethrow_exception(First);
}

void ForgetKeptFont(TIniFile& Settings) {
  for (const TFontKey& Key : FontKeys()) Settings.DeleteKey(PicturesSection, Key.Key);
}
