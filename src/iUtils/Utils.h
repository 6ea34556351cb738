#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Label, then Value, padded with blanks to Width bytes: Mode 0 left, 1 and 2
// centred (the odd blank after resp. before Value), 3 right; any other Mode gives
// "". A joined text of Width bytes or more is returned whole, whatever Mode is.
std::string PadText(const std::string& Label, const std::string& Value, std::int32_t Width,
                    std::uint8_t Mode);
std::string PadText(const std::string& Label, std::int32_t Value, std::int32_t Width,
                    std::uint8_t Mode);

// True for an existing folder, false for an existing file; throws
// std::runtime_error("is not path") otherwise. Never opens the path.
bool IsFolder(const std::string& Path);

// The program's full path, its folder (ending in "/"), and its file name
// without folder and last extension.
std::string ExeFullPath();
std::string ExeFolder();
std::string ExeBaseName();

// The folder part of Path up to and including its last "/" ("" without one).
std::string ExtractFolder(const std::string& Path);
// The part of Path after its last "/" (all of Path without one).
std::string ExtractFileName(const std::string& Path);
// The file name of Path without its folder and its last extension.
std::string ExtractBaseName(const std::string& Path);
// Path with the extension of its file name (from its last "." on) replaced by
// Extension, or Extension appended when the name has none.
std::string ChangeFileExt(const std::string& Path, const std::string& Extension);

// Bytes in KB, MB or GB with one decimal, e.g. "300.0MB".
// Over 2^30 bytes in GB, over 2^20 in MB, else (also 0 and negatives) in KB; the
// decimal rounded half away from zero, never "-0.0", the decimal separator the
// one of the current C locale's LC_NUMERIC.
std::string FormatByteSize(std::int64_t Bytes);
// The same with a given decimal separator.
std::string FormatByteSize(std::int64_t Bytes, const std::string& DecimalSeparator);

// One character of UTF-8 text: its code and the bytes it takes, Length 0 when
// none starts at the place read (overlong forms, surrogates and values above
// U+10FFFF are no characters).
struct TUtf8Char {
  char32_t Code = 0;
  std::size_t Length = 0;
};
// The character at Bytes[At]. At must lie inside Bytes.
TUtf8Char DecodeUtf8(const std::string& Bytes, std::size_t At);
// The length of the character at Bytes[At], or 0 when none starts there.
inline std::size_t Utf8CharLength(const std::string& Bytes, std::size_t At) {
  return DecodeUtf8(Bytes, At).Length;
}
// Whether Bytes are UTF-8 throughout.
bool IsUtf8(const std::string& Bytes);
// Appends the UTF-8 form of Char, a code below U+110000.
void AppendUtf8(std::string& Out, char32_t Char);
// Bytes as valid UTF-8: each byte that starts no character, and each character
// Keep (when given) rejects, becomes U+FFFD.
std::string Utf8WithReplacements(const std::string& Bytes, bool (*Keep)(char32_t) = nullptr);

// Whether XML 1.0 holds Char as it is, less the characters it discourages: a
// control character other than a tab (C0, DEL, C1), U+FFFE and U+FFFF are not.
constexpr bool IsXmlChar(char32_t Char) {
  return (Char >= 0x20 || Char == '\t') && !(Char >= 0x7F && Char < 0xA0) && Char != 0xFFFE &&
         Char != 0xFFFF && !(Char >= 0xD800 && Char <= 0xDFFF) && Char <= 0x10FFFF;
}

enum class TXmlPlace : std::uint8_t {
  Content,    // character data: "&", "<" and ">" as references
  Attribute,  // an attribute value in double quotes: '"' and a tab as references too
};
// Appends Char, one IsXmlChar holds, as XML writes it in Place.
void AppendXmlChar(std::string& Out, char32_t Char, TXmlPlace Place);

// Name in double quotes for a message, with what a terminal or a text box would take
// as more than text written out: each byte of a C0 or C1 control character, DEL,
// U+2028 or U+2029, and each byte that starts no UTF-8 character, as \xHH; a
// backslash doubled, so that the escapes read unambiguously. Any other name stands
// as it is.
std::string QuotedName(const std::string& Name);
