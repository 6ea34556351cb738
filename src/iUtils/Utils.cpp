/*
 * Helpers for padded text, paths, byte sizes and UTF-8 text. The path functions work on the string
 * alone, except IsFolder, which asks the file system, and ExeFullPath, which ExeFolder and
 * ExeBaseName build on. DecodeUtf8 is the one place that decides what counts as a character: the
 * validity check, the replacement and the quoting of names step through their input with it, and
 * take a Length of 0 as one bad byte to refuse, replace or escape.
 */
#include "Utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <stdexcept>
#include <vector>

std::string PadText(const std::string& Label, const std::string& Value, std::int32_t Width,
                    std::uint8_t Mode) {
  const std::string Joined = Label + Value;
  const std::int64_t L = static_cast<std::int64_t>(Joined.size());
  if (Width <= L) return Joined;
  // For "ab", "c" and Width 8, P is 5, Smaller 2 blanks and Larger 3; Mode 1 then gives "ab", 2
  // blanks, "c", 3 blanks.
  const std::size_t P = static_cast<std::size_t>(Width - L);
  const std::string Smaller(P / 2, ' ');
  const std::string Larger(P - P / 2, ' ');
  switch (Mode) {
    case 0:
      return Joined + std::string(P, ' ');
    case 1:
      return Label + Smaller + Value + Larger;
    case 2:
      return Label + Larger + Value + Smaller;
    case 3:
      return Label + std::string(P, ' ') + Value;
    default:
      return std::string();
  }
}

std::string PadText(const std::string& Label, std::int32_t Value, std::int32_t Width,
                    std::uint8_t Mode) {
  return PadText(Label, std::to_string(Value), Width, Mode);
}

bool IsFolder(const std::string& Path) {
  struct stat Info {};
  // stat follows symbolic links, so a link to a folder counts as one; a dangling link, or a path
  // that may not be searched, throws like a missing one.
  if (Path.empty() || ::stat(Path.c_str(), &Info) != 0) throw std::runtime_error("is not path");
  return S_ISDIR(Info.st_mode);
}

namespace {
std::string ReadExeLink() {
  std::vector<char> Buffer(4096);
  for (;;) {
    const ssize_t N = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size());
    if (N < 0) return std::string();
    // readlink cuts a long path without an error and adds no NUL. A completely filled buffer may
    // hold a cut path, so only a shorter result is taken, with N as its length.
    if (static_cast<std::size_t>(N) < Buffer.size()) return std::string(Buffer.data(), N);
    Buffer.resize(Buffer.size() * 2);
  }
}
}  // namespace

// Read once: the program's path does not change while it runs, and a program file
// replaced meanwhile would read back with " (deleted)" appended.
std::string ExeFullPath() {
  // A failed read is kept for the whole run too, as an empty path; ExeFolder and ExeBaseName are
  // then empty as well.
  static const std::string Path = ReadExeLink();
  return Path;
}

std::string ExtractFolder(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

std::string ExtractFileName(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

std::string ExtractBaseName(const std::string& Path) {
  std::string Name = ExtractFileName(Path);
  const std::size_t Dot = Name.rfind('.');
  if (Dot != std::string::npos) Name.erase(Dot);
  return Name;
}

std::string ChangeFileExt(const std::string& Path, const std::string& Extension) {
  const std::size_t Slash = Path.rfind('/');
  const std::size_t NameStart = Slash == std::string::npos ? 0 : Slash + 1;
  const std::size_t Dot = Path.rfind('.');
  // A dot before NameStart belongs to a folder: "/a.b/c" with ".txt" becomes "/a.b/c.txt", not
  // "/a.txt".
  if (Dot != std::string::npos && Dot >= NameStart) return Path.substr(0, Dot) + Extension;
  return Path + Extension;
}

std::string ExeFolder() { return ExtractFolder(ExeFullPath()); }

std::string ExeBaseName() { return ExtractBaseName(ExeFullPath()); }

std::string FormatByteSize(std::int64_t Bytes, const std::string& DecimalSeparator) {
  constexpr std::int64_t KB = std::int64_t{1} << 10;
  constexpr std::int64_t MB = std::int64_t{1} << 20;
  constexpr std::int64_t GB = std::int64_t{1} << 30;
  const std::int64_t Divisor = Bytes > GB ? GB : Bytes > MB ? MB : KB;
  const char* Unit = Bytes > GB ? "GB" : Bytes > MB ? "MB" : "KB";

  // The quotient is |Bytes| / Divisor exactly; its first decimal is rounded half
  // away from zero on the magnitude, so printf's half-to-even never applies.
  const std::uint64_t Magnitude =
      Bytes < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(Bytes) : Bytes;
  const std::uint64_t D = static_cast<std::uint64_t>(Divisor);
  std::uint64_t Whole = Magnitude / D;
  const std::uint64_t Tenths = (Magnitude % D) * 10;
  std::uint64_t Digit = Tenths / D;
  // 256 bytes make Tenths 2560, so Digit is 2 with a rest of 512, exactly half: "0.3KB".
  if ((Tenths % D) * 2 >= D) ++Digit;
  // 2047 bytes round up from 1.9 to a Digit of 10, which carries into Whole: "2.0KB".
  if (Digit == 10) {
    ++Whole;
    Digit = 0;
  }
  // -10 bytes round to zero and so lose the sign.
  const bool Negative = Bytes < 0 && (Whole != 0 || Digit != 0);
  return (Negative ? "-" : "") + std::to_string(Whole) + DecimalSeparator + std::to_string(Digit) +
         Unit;
}

std::string FormatByteSize(std::int64_t Bytes) {
  const std::lconv* Conventions = std::localeconv();
  const char* Point = Conventions && Conventions->decimal_point && *Conventions->decimal_point
                          ? Conventions->decimal_point
                          : ".";
  return FormatByteSize(Bytes, Point);
}

TUtf8Char DecodeUtf8(const std::string& Bytes, std::size_t At) {
  auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Bytes[I]); };
  const unsigned char Lead = Byte(At);
  if (Lead < 0x80) return {Lead, 1};
  std::size_t Length;
  unsigned char Min = 0x80, Max = 0xBF;  // allowed range of the second byte
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3;
    // These bounds shut out what the lead byte alone lets through: overlong forms after E0 and F0,
    // surrogates after ED, codes above U+10FFFF after F4.
    if (Lead == 0xE0) Min = 0xA0;
    if (Lead == 0xED) Max = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4;
    if (Lead == 0xF0) Min = 0x90;
    if (Lead == 0xF4) Max = 0x8F;
  } else {
    return {};
  }
  if (At + Length > Bytes.size()) return {};
  if (Byte(At + 1) < Min || Byte(At + 1) > Max) return {};
  // The mask leaves the lead's data bits: 5, 4 or 3 for Length 2, 3 or 4. E2 82 AC gives 2, then
  // 0x82, then 0x20AC.
  char32_t Code = Lead & (0x7F >> Length);
  for (std::size_t I = 1; I < Length; ++I) {
    if ((Byte(At + I) & 0xC0) != 0x80) return {};
    Code = Code << 6 | (Byte(At + I) & 0x3F);
  }
  return {Code, Length};
}

// A surrogate would come out as three bytes that DecodeUtf8 does not accept, so callers have to
// rule those codes out first.
void AppendUtf8(std::string& Out, char32_t Char) {
  if (Char < 0x80) {
    Out += static_cast<char>(Char);
  } else if (Char < 0x800) {
    Out += static_cast<char>(0xC0 | Char >> 6);
    Out += static_cast<char>(0x80 | (Char & 0x3F));
  } else if (Char < 0x10000) {
    Out += static_cast<char>(0xE0 | Char >> 12);
    Out += static_cast<char>(0x80 | (Char >> 6 & 0x3F));
    Out += static_cast<char>(0x80 | (Char & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | Char >> 18);
    Out += static_cast<char>(0x80 | (Char >> 12 & 0x3F));
    Out += static_cast<char>(0x80 | (Char >> 6 & 0x3F));
    Out += static_cast<char>(0x80 | (Char & 0x3F));
  }
}

bool IsUtf8(const std::string& Bytes) {
  for (std::size_t At = 0; At < Bytes.size();) {
    const std::size_t Length = Utf8CharLength(Bytes, At);
    if (Length == 0) return false;
    At += Length;
  }
  return true;
}

std::string Utf8WithReplacements(const std::string& Bytes, bool (*Keep)(char32_t)) {
  std::string Out;
  Out.reserve(Bytes.size());
  for (std::size_t At = 0; At < Bytes.size();) {
    const TUtf8Char Char = DecodeUtf8(Bytes, At);
    if (Char.Length == 0 || (Keep && !Keep(Char.Code))) {
      Out += "\xEF\xBF\xBD";
      // A bad byte moves on by one, so what follows is read afresh: E2 82 41 gives two U+FFFD and
      // "A". A rejected character becomes a single U+FFFD, whatever its length.
      At += Char.Length == 0 ? 1 : Char.Length;
      continue;
    }
    Out.append(Bytes, At, Char.Length);
    At += Char.Length;
  }
  return Out;
}

void AppendXmlChar(std::string& Out, char32_t Char, TXmlPlace Place) {
  const bool Attribute = Place == TXmlPlace::Attribute;
  switch (Char) {
    case '&':
      Out += "&amp;";
      return;
    case '<':
      Out += "&lt;";
      return;
    case '>':
      Out += "&gt;";
      return;
    case '"':
      Out += Attribute ? "&quot;" : "\"";
      return;
    case '\t':
      // A parser turns a plain tab in an attribute value into a blank; the reference keeps it a
      // tab.
      Out += Attribute ? "&#9;" : "\t";
      return;
    default:
      AppendUtf8(Out, Char);
  }
}

namespace {

// Control characters, and the separators that break a line as a line break does.
bool IsControlOrSeparator(std::uint32_t Code) {
  return Code < 0x20 || (Code >= 0x7F && Code <= 0x9F) || Code == 0x2028 || Code == 0x2029;
}

}  // namespace

std::string QuotedName(const std::string& Name) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Out = "\"";
  for (std::size_t At = 0; At < Name.size();) {
    const TUtf8Char Char = DecodeUtf8(Name, At);
    const std::size_t Length = Char.Length;
    if (Length == 0 || IsControlOrSeparator(Char.Code)) {
      // Escapes a character byte by byte: U+0085 appears as \xC2\x85. The max makes a byte that
      // starts no character, Length 0, count as one.
      for (std::size_t I = 0; I < std::max<std::size_t>(Length, 1); ++I) {
        const auto Byte = static_cast<unsigned char>(Name[At + I]);
        Out += "\\x";
        Out += Hex[Byte >> 4];
        Out += Hex[Byte & 0xF];
      }
      At += std::max<std::size_t>(Length, 1);
      continue;
    }
    if (Name[At] == '\\')
      Out += "\\\\";
    else
      Out.append(Name, At, Length);
    At += Length;
  }
  return Out + "\"";
}
