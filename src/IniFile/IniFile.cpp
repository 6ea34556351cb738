#include "IniFile.h"

// Settings are bytes, read and written unchanged: no character conversion.
#define SI_NO_CONVERSION
// The template bodies are compiled here (the header keeps them behind this).
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "FileSystem.h"

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

std::runtime_error FileError(const std::string& What, const std::string& FileName, int Error) {
  return std::runtime_error(What + " " + FileName + ": " + std::strerror(Error));
}

// The file's bytes; "" for a missing file. Throws when it exists but cannot be
// read, or is no regular file (a FIFO or a device is never read).
std::string ReadSettingsBytes(const std::string& FileName) {
  std::string Bytes;
  const TFileResult Read = ReadWholeFile(FileName, Bytes);
  if (Read.Missing()) return std::string();
  if (!Read.Ok()) throw FileError("cannot read", Read.Path, Read.Error);
  return Bytes;
}

// The file's text without what the reader would misread: a leading UTF-8 byte
// order mark (it would hide the first section), NUL bytes (they would end the
// text early), and section lines without their "]" (the reader would file the
// following keys under a section named by the rest of the file, and write that).
std::string Cleaned(const std::string& Data) {
  std::string Text = Data.starts_with(Utf8Bom) ? Data.substr(Utf8Bom.size()) : Data;
  std::erase(Text, '\0');
  std::string Result;
  Result.reserve(Text.size());
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find_first_of("\r\n", Start);
    End = End == std::string::npos ? Text.size() : Text.find_first_not_of("\r\n", End);
    if (End == std::string::npos) End = Text.size();
    const std::string_view Line(Text.data() + Start, End - Start);
    const std::size_t First = Line.find_first_not_of(" \t");
    const bool Unclosed = First != std::string_view::npos && Line[First] == '[' &&
                          Line.find(']') == std::string_view::npos;
    if (!Unclosed) Result.append(Line);
    Start = End;
  }
  return Result;
}

bool IsBlank(std::string_view Line) {
  return Line.find_first_not_of(" \t") == std::string_view::npos;
}

bool IsCommentOrBlank(std::string_view Line) {
  const std::size_t First = Line.find_first_not_of(" \t");
  return First == std::string_view::npos || Line[First] == ';' || Line[First] == '#';
}

// The comment lines that end Text after its last other line, each with a line
// break. The reader keeps a comment only with the section or key that follows it,
// so it would drop these; a text of nothing but comments is kept as the file's own.
std::string TrailingComments(const std::string& Text) {
  std::vector<std::string_view> Lines;
  for (std::size_t At = 0; At < Text.size();) {
    std::size_t End = Text.find_first_of("\r\n", At);
    if (End == std::string::npos) End = Text.size();
    Lines.emplace_back(Text.data() + At, End - At);
    At = End + 1;
  }
  std::size_t First = Lines.size();
  while (First > 0 && IsCommentOrBlank(Lines[First - 1])) --First;
  if (First == 0) return std::string();
  std::string Comments;
  for (std::size_t I = First; I < Lines.size(); ++I)
    if (!IsBlank(Lines[I])) Comments.append(Lines[I]).append("\n");
  return Comments;
}

// Text must have been Cleaned, so a mark still in front belongs to a key's name; the
// parser would drop it as the file's own, so it is put behind a blank line.
void LoadInto(CSimpleIniA& Ini, const std::string& Text) {
  const std::string Shielded = Text.starts_with(Utf8Bom) ? "\n" + Text : std::string();
  const std::string& Data = Shielded.empty() ? Text : Shielded;
  if (Ini.LoadData(Data.data(), Data.size()) < 0) throw std::runtime_error("cannot parse settings");
}

// A line break would start a line of its own; a NUL byte would end the text.
bool HasLineBreak(const std::string& Text) {
  return Text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

bool HasOuterBlank(const std::string& Text) {
  return !Text.empty() &&
         (Text.front() == ' ' || Text.front() == '\t' || Text.back() == ' ' || Text.back() == '\t');
}

// Whether Section and Ident would be read back as the same section and key: the
// reader drops blanks around names, takes a line that starts with ";" or "#" for
// a comment and one that starts with "[" for a section.
bool CanStore(const std::string& Section, const std::string& Ident, const std::string& Value) {
  if (HasLineBreak(Section) || HasLineBreak(Ident) || HasLineBreak(Value)) return false;
  if (Section.find(']') != std::string::npos || HasOuterBlank(Section)) return false;
  if (Ident.empty() || Ident.find('=') != std::string::npos || HasOuterBlank(Ident)) return false;
  return Ident.front() != ';' && Ident.front() != '#' && Ident.front() != '[';
}

// A whole decimal number in 32 bits, an optional sign in front; blanks around it
// are dropped by the reader already.
bool ParseInteger(const std::string& Text, std::int32_t& Value) {
  const char* First = Text.data();
  const char* Last = First + Text.size();
  if (First != Last && *First == '+') {
    ++First;
    if (First != Last && *First == '-') return false;
  }
  std::int32_t Parsed = 0;
  const auto [End, Error] = std::from_chars(First, Last, Parsed, 10);
  if (Error != std::errc() || End != Last || First == Last) return false;
  Value = Parsed;
  return true;
}

}  // namespace

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
  CSimpleIniA Ini;
  Ini.SetUnicode(false);
  LoadInto(Ini, Cleaned(ReadSettingsBytes(FFileName)));
  const char* Value = Ini.GetValue(Section.c_str(), Ident.c_str(), nullptr);
  if (!Value) return Default;
  std::string Text(Value);
  if (Text.size() > MaxTextBytes) Text.resize(MaxTextBytes);
  return Text;
}

std::int32_t TIniFile::ReadInteger(const std::string& Section, const std::string& Ident,
                                   std::int32_t Default) const {
  std::int32_t Value = Default;
  return ParseInteger(ReadString(Section, Ident, std::string()), Value) ? Value : Default;
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) {
  if (!CanStore(Section, Ident, Value))
    throw std::invalid_argument("a settings key or value that would change other keys");
  CSimpleIniA Ini;
  Ini.SetUnicode(false);
  Ini.SetSpaces(false);
  const std::string Old = Cleaned(ReadSettingsBytes(FFileName));
  LoadInto(Ini, Old);
  if (Ini.SetValue(Section.c_str(), Ident.c_str(), Value.c_str()) < 0)
    throw std::runtime_error("cannot set " + Ident);
  std::string Data;
  if (Ini.Save(Data) < 0) throw std::runtime_error("cannot format settings");
  // A key of the unnamed section whose name begins with the byte-order mark's bytes
  // comes first in the file, where the reader drops one mark: give it one to drop.
  if (Data.starts_with(Utf8Bom)) Data.insert(0, Utf8Bom);
  const TFileResult Written = WriteFileAtomically(FFileName, Data + TrailingComments(Old));
  if (!Written.Ok()) throw FileError("cannot write", Written.Path, Written.Error);
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident,
                            std::int32_t Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}
