#pragma once

// The font that the main window keeps in its settings file while "フォントを記憶する"
// is on, for the window's next start and for the renderer: in the section
// "Pictures", the switch KeepFont ("1" or "0") and the font's face, pixel height,
// style and colour.
//
//   KeepFont=1
//   FontName=IPAGothic
//   FontHeight=24
//   FontStyle=Bold Italic      (any of Bold, Italic, Underline, StrikeOut; "" for none)
//   FontColor=#1a2b3c

#include <optional>
#include <string>

#include "Canvas.h"
#include "IniFile.h"

inline constexpr const char* PicturesSection = "Pictures";
inline constexpr const char* KeepFontKey = "KeepFont";
// The largest height kept, as the font dialog offers.
inline constexpr std::int32_t MaxKeptFontHeight = 999;

// The font kept in Settings: when KeepFont reads as true (TIniFile::ReadBool) and
// each of the four keys reads as the font's part (a face that is not empty, a
// height from 1 to MaxKeptFontHeight, known style words, a colour "#rrggbb" or
// "#rgb"); none otherwise. Throws as TIniFile::ReadString does.
std::optional<TFont> ReadKeptFont(const TIniFile& Settings);

// Writes those of the four keys that do not read as Font's part already, so that
// a key holding its value in another spelling stays as it is. Each write may throw
// as TIniFile::WriteString does; the keys after a failed one are still tried and
// the first error is thrown at the end.
void WriteKeptFont(TIniFile& Settings, const TFont& Font);

// Removes the four keys of the font (not KeepFont).
void ForgetKeptFont(TIniFile& Settings);
