#include "IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "FileSystem.h"
#include "Utils.h"

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

std::runtime_error FileError(const std::string& What, const std::string& FileName, int Error) {
  return std::runtime_error(What + " " + FileName + ": " + std::strerror(Error));
}

bool IsBlankByte(char C) { return C == ' ' || C == '\t'; }

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && IsBlankByte(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlankByte(Text.back())) Text.remove_suffix(1);
  return Text;
}

std::string WithoutNul(std::string_view Text) {
  std::string Result(Text);
  std::erase(Result, '\0');
  return Result;
}

// Folds ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// unchanged.
char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool SameName(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                            [](char X, char Y) { return Lower(X) == Lower(Y); });
}

// Names in the order of their first appearance, each once (its first spelling).
class TNameList {
 public:
  void Add(const std::string& Name) {
    std::string Key = Name;
    std::transform(Key.begin(), Key.end(), Key.begin(), Lower);
    if (FSeen.insert(std::move(Key)).second) FNames.push_back(Name);
  }
  // Moves the names out while FSeen keeps its keys, so this must be the last call on the list.
  std::vector<std::string> Take() { return std::move(FNames); }

 private:
  std::unordered_set<std::string> FSeen;
  std::vector<std::string> FNames;
};

TIniFile::TAccessHook& AccessHook() {
  static TIniFile::TAccessHook Hook;
  return Hook;
}

void Tell(const std::string& FileName, TIniFile::TAccess Access) {
  if (AccessHook()) AccessHook()(FileName, Access);
}

// The file's bytes; "" for a missing file. Throws when it exists but cannot be
// read, or is no regular file (a FIFO or a device is never read).
std::string ReadSettingsBytes(const std::string& FileName) {
  Tell(FileName, TIniFile::TAccess::Read);
  std::string Bytes;
  const TFileResult Read = ReadWholeFile(FileName, Bytes);
  if (Read.Missing()) return std::string();
  if (!Read.Ok()) throw FileError("cannot read", Read.Path, Read.Error);
  return Bytes;
}

// Replaces the file with Bytes at once; throws when that fails.
void WriteSettingsBytes(const std::string& FileName, const std::string& Bytes) {
  Tell(FileName, TIniFile::TAccess::Write);
  const TFileResult Written = WriteFileAtomically(FileName, Bytes);
  if (!Written.Ok()) throw FileError("cannot write", Written.Path, Written.Error);
}

// A line break would start a line of its own; a NUL byte would be dropped.
bool HasLineBreak(const std::string& Text) {
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  return Text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

bool HasOuterBlank(const std::string& Text) {
  return !Text.empty() && (IsBlankByte(Text.front()) || IsBlankByte(Text.back()));
}

// Whether Section and Ident would be read back as the same section and key: names
// lose the blanks around them, a line that starts with ";" or "#" is a comment and
// one that starts with "[" a section line.
bool CanStore(const std::string& Section, const std::string& Ident, const std::string& Value) {
  // Blanks around Value are let through, unlike those around names; reading trims them, so " a "
  // comes back as "a".
  if (HasLineBreak(Section) || HasLineBreak(Ident) || HasLineBreak(Value)) return false;
  if (Section.find(']') != std::string::npos || HasOuterBlank(Section)) return false;
  if (Ident.empty() || Ident.find('=') != std::string::npos || HasOuterBlank(Ident)) return false;
  return Ident.front() != ';' && Ident.front() != '#' && Ident.front() != '[';
}

// A whole decimal number in 32 bits, an optional sign in front.
bool ParseInteger(const std::string& Text, std::int32_t& Value) {
  const char* First = Text.data();
  const char* Last = First + Text.size();
  // from_chars takes a "-" but no "+", so the plus is skipped by hand; the second test keeps "+-5"
  // from passing as -5.
  if (First != Last && *First == '+') {
    ++First;
    if (First != Last && *First == '-') return false;
  }
  std::int32_t Parsed = 0;
  const auto [End, Error] = std::from_chars(First, Last, Parsed, 10);
  // Refuses trailing text ("12px") and numbers beyond 32 bits (2147483648); Value is then left
  // untouched.
  if (Error != std::errc() || End != Last || First == Last) return false;
  Value = Parsed;
  return true;
}

}  // namespace

TIniText::TIniText(std::string_view Bytes) {
  if (Bytes.starts_with(Utf8Bom)) {
    FMark = Utf8Bom;
    Bytes.remove_prefix(Utf8Bom.size());
  }
  while (!Bytes.empty()) {
    // Without a further break this is the length of the rest, so the last line gets an empty End.
    const std::size_t Break = static_cast<std::size_t>(
        std::find_if(Bytes.begin(), Bytes.end(), [](char C) { return C == '\r' || C == '\n'; }) -
        Bytes.begin());
    std::size_t Next = Break;
    // "\r\n" is one break, a lone "\r" or "\n" too: "a=1\r\nb=2" becomes "a=1" ending in "\r\n"
    // and "b=2" with no ending.
    if (Next < Bytes.size()) Next += Bytes.substr(Next, 2) == "\r\n" ? 2 : 1;
    FLines.push_back(
        Parse(std::string(Bytes.substr(0, Break)), std::string(Bytes.substr(Break, Next - Break))));
    Bytes.remove_prefix(Next);
  }
}

// Classifies a line by a view without NUL bytes and outer blanks, while Text keeps the raw bytes
// for writing back. A line that fits no kind, such as one without "=" or with nothing before it,
// stays Other and is carried along.
TIniText::TLine TIniText::Parse(std::string Text, std::string End) {
  TLine Line{std::move(Text), std::move(End), TKind::Other, std::string()};
  const bool HasNul = Line.Text.find('\0') != std::string::npos;
  const std::string Clean = HasNul ? WithoutNul(Line.Text) : std::string();
  const std::string_view Content = Trimmed(HasNul ? std::string_view(Clean) : Line.Text);
  if (Content.empty()) {
    Line.Kind = TKind::Blank;
  } else if (Content.front() == '[') {
    Line.Kind = TKind::Section;
    // "[ Main ] x" gives "Main". Without a "]" the count is npos - 1, which substr cuts to the
    // rest of the line, so "[Main" gives "Main" too.
    Line.Name = Trimmed(Content.substr(1, Content.find(']') - 1));
  } else if (Content.front() == ';' || Content.front() == '#') {
    Line.Kind = TKind::Comment;
  } else if (const std::size_t Equals = Content.find('='); Equals != std::string_view::npos) {
    Line.Name = Trimmed(Content.substr(0, Equals));
    if (!Line.Name.empty()) Line.Kind = TKind::Key;
  }
  return Line;
}

// Expects a Key line, which has an "=". The value starts after the first one, so "Path = a=b"
// yields "a=b".
std::string TIniText::ValueOf(const TLine& Line) {
  const std::string Clean = WithoutNul(Line.Text);
  return std::string(Trimmed(std::string_view(Clean).substr(Clean.find('=') + 1)));
}

// New lines take the ending of the first line that has one, so a file with "\r\n" goes on using
// it.
std::string TIniText::LineBreak() const {
  for (const TLine& Line : FLines)
    if (!Line.End.empty()) return Line.End;
  return "\n";
}

// The first matching key wins, and sections repeated under one name are searched as one. The empty
// section name stands for the keys ahead of the first section line, hence the start value of
// Inside. A key with nothing after "=" yields "", not nullopt.
std::optional<std::string> TIniText::Value(std::string_view Section, std::string_view Ident) const {
  bool Inside = Section.empty();
  for (const TLine& Line : FLines) {
    if (Line.Kind == TKind::Section)
      Inside = SameName(Line.Name, Section);
    else if (Inside && Line.Kind == TKind::Key && SameName(Line.Name, Ident))
      return ValueOf(Line);
  }
  return std::nullopt;
}

// Replaces the value of the key that Value would find, else inserts a new line after the last key
// of the first section of that name. With the lines "[A]", "x=1", "" and "[B]", a new y in A moves
// After to 1, then 2; the blank line does not move it, so y lands right below x.
void TIniText::SetValue(std::string_view Section, std::string_view Ident, std::string_view Value) {
  bool Inside = Section.empty();
  bool Found = Inside;         // a section of that name
  std::size_t After = 0;       // where a new key of it goes
  bool FirstSection = Inside;  // within the first section of that name
  for (std::size_t I = 0; I < FLines.size(); ++I) {
    TLine& Line = FLines[I];
    if (Line.Kind == TKind::Section) {
      Inside = SameName(Line.Name, Section);
      // Must be worked out before Found is updated; otherwise the first section of the name would
      // not be recognised and After would stay 0.
      FirstSection = Inside && !Found;
      Found = Found || Inside;
      if (FirstSection) After = I + 1;
    } else if (Inside && Line.Kind == TKind::Key && SameName(Line.Name, Ident)) {
      // The key and the blanks around "=" stay as they are.
      const std::size_t Start = Line.Text.find_first_not_of(" \t", Line.Text.find('=') + 1);
      // Start is npos when only blanks follow the "=", so it is capped at the length: "Name = old"
      // keeps its first 7 characters, "Name = " all of them.
      Line.Text.resize(std::min(Start, Line.Text.size()));
      Line.Text += Value;
      return;
    } else if (FirstSection && Line.Kind != TKind::Blank && Line.Kind != TKind::Comment) {
      After = I + 1;
    }
  }
  const std::string Break = LineBreak();
  std::vector<TLine> Added;
  if (!Found) {
    After = FLines.size();
    Added.push_back(Parse("[" + std::string(Section) + "]", Break));
  }
  // Going through Parse sets Kind and Name as for a loaded line, so later lookups in a held text
  // find the new key.
  Added.push_back(Parse(std::string(Ident) + "=" + std::string(Value), Break));
  // The file's last line may have no break; without this, "a=1" and a new "b=2" would run together
  // as "a=1b=2".
  if (After > 0 && FLines[After - 1].End.empty()) FLines[After - 1].End = Break;
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(After),
                std::make_move_iterator(Added.begin()), std::make_move_iterator(Added.end()));
}

bool TIniText::DeleteKey(std::string_view Section, std::string_view Ident) {
  bool Inside = Section.empty();
  for (auto Line = FLines.begin(); Line != FLines.end(); ++Line) {
    if (Line->Kind == TKind::Section) {
      Inside = SameName(Line->Name, Section);
    } else if (Inside && Line->Kind == TKind::Key && SameName(Line->Name, Ident)) {
      FLines.erase(Line);
      return true;
    }
  }
  return false;
}

// Keys ahead of the first section line are reported as a section named ""; without such keys that
// name is left out unless a "[]" line gives it.
std::vector<std::string> TIniText::Sections() const {
  TNameList Names;
  bool AnySection = false;
  for (const TLine& Line : FLines) {
    if (Line.Kind == TKind::Section) {
      AnySection = true;
      Names.Add(Line.Name);
    } else if (Line.Kind == TKind::Key && !AnySection) {
      Names.Add(std::string());
    }
  }
  return Names.Take();
}

std::vector<std::string> TIniText::Keys(std::string_view Section) const {
  TNameList Names;
  bool Inside = Section.empty();
  for (const TLine& Line : FLines) {
    if (Line.Kind == TKind::Section)
      Inside = SameName(Line.Name, Section);
    else if (Inside && Line.Kind == TKind::Key)
      Names.Add(Line.Name);
  }
  return Names.Take();
}

std::string TIniText::Bytes() const {
  std::string Body;
  for (const TLine& Line : FLines) Body.append(Line.Text).append(Line.End);
  // A key whose name begins with the mark's bytes, put first into a file without a
  // mark, needs one in front: a reader takes the first mark for the file's own.
  const bool NeedsMark = !FMark.empty() || Body.starts_with(Utf8Bom);
  return (NeedsMark ? std::string(Utf8Bom) : std::string()) + Body;
}

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

// Outside an update the text is loaded into the caller's Loaded, which must outlive the returned
// reference. Inside one, Loaded stays empty and the held copy is returned.
const TIniText& TIniFile::Text(std::optional<TIniText>& Loaded) const {
  if (FUpdates == 0) return Loaded.emplace(ReadSettingsBytes(FFileName));
  if (!FHeld) throw std::runtime_error("cannot read " + FFileName);
  return *FHeld;
}

void TIniFile::Edit(const std::function<bool(TIniText&)>& Change) {
  if (FUpdates > 0) {
    if (!FHeld) throw std::runtime_error("cannot read " + FFileName);
    if (Change(*FHeld)) FHeldChanged = true;
    return;
  }
  TIniText Content(ReadSettingsBytes(FFileName));
  if (Change(Content)) WriteSettingsBytes(FFileName, Content.Bytes());
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
  std::optional<TIniText> Loaded;
  std::optional<std::string> Value = Text(Loaded).Value(Section, Ident);
  if (!Value) return Default;
  // A longer value is cut, not refused; the limit counts bytes, not characters.
  if (Value->size() > MaxTextBytes) Value->resize(MaxTextBytes);
  return std::move(*Value);
}

std::int32_t TIniFile::ReadInteger(const std::string& Section, const std::string& Ident,
                                   std::int32_t Default) const {
  std::int32_t Value = Default;
  // An absent key reads as an empty string, which is no number, so it yields Default just as
  // malformed text does.
  return ParseInteger(ReadString(Section, Ident, std::string()), Value) ? Value : Default;
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  // Any number but 0 is true, so "2" and "-1" are; a word such as "true" is no number and yields
  // Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::optional<TIniText> Loaded;
  return Text(Loaded).Sections();
}

std::vector<std::string> TIniFile::ReadSection(const std::string& Section) const {
  std::optional<TIniText> Loaded;
  return Text(Loaded).Keys(Section);
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) {
  if (!CanStore(Section, Ident, Value))
    throw std::invalid_argument("a settings key or value that would change other keys");
  Edit([&](TIniText& Content) {
    Content.SetValue(Section, Ident, Value);
    return true;
  });
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident,
                            std::int32_t Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

void TIniFile::BeginUpdate() {
  // A nested call only raises the count. It rises before the load, so even after a failed load the
  // update is open and needs its EndUpdate.
  if (FUpdates++ > 0) return;
  FHeldChanged = false;
  FHeld.reset();
  try {
    FHeld.emplace(ReadSettingsBytes(FFileName));
  } catch (...) {
    // Reads and writes of this update fail one by one, as they would outside it.
  }
}

void TIniFile::EndUpdate() {
  if (FUpdates == 0 || --FUpdates > 0) return;
  std::optional<TIniText> Held = std::exchange(FHeld, std::nullopt);
  if (!Held || !std::exchange(FHeldChanged, false)) return;
  WriteSettingsBytes(FFileName, Held->Bytes());
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  Edit([&](TIniText& Content) { return Content.DeleteKey(Section, Ident); });
}

TIniFile::TAccessHook TIniFile::SetAccessHook(TAccessHook Hook) {
  return std::exchange(AccessHook(), std::move(Hook));
}

namespace {

// True when a file may be put into Folder (by this process, as it is now).
bool CanCreateIn(const std::string& Folder) {
  return !Folder.empty() && ::faccessat(AT_FDCWD, Folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// True when something, also a link, bears the name.
bool Exists(const std::string& FileName) {
  struct stat Info {};
  return ::lstat(FileName.c_str(), &Info) == 0;
}

}  // namespace

// A read-only file beside the program is the user's frozen layout: it is read and
// never moved aside. An installed program must not write into its own folder.
std::string SettingsFileFor(const std::string& ProgramPath, bool Installed) {
  const std::string Beside = ChangeFileExt(ProgramPath, ".ini");
  if (!Installed && (Exists(Beside) || CanCreateIn(ExtractFolder(Beside)))) return Beside;
  const std::string Config = UserFolder(TUserFolder::Config);
  if (Config.empty()) return Installed ? std::string() : Beside;
  return Config + "/quorvel/" + ExtractFileName(Beside);
}
