#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of a settings (INI) file as its lines, each kept byte for byte, so that
// setting a value changes that value's line only.
//
// A line is a section line when its first non-blank byte is "["; the section's name
// runs to the first "]", or to the end of a line that lacks one. Else it is a comment
// when that byte is ";" or "#", else a key line when it holds "=": the key is what
// stands before the first "=", the value what follows it, both without the blanks
// around them. Lines of no kind are kept and mean nothing. The lines before the first
// section line form the section "". Names are compared without regard to ASCII case.
// Line breaks are CR LF, LF or CR; a leading UTF-8 byte-order mark is the file's own
// and no part of a name. NUL bytes are no part of a name or value.
class TIniText {
 public:
  explicit TIniText(std::string_view Bytes = {});

  // The value of the first key line named Ident in a section named Section, where
  // several sections or lines bear the names; std::nullopt when there is none.
  std::optional<std::string> Value(std::string_view Section, std::string_view Ident) const;

  // Replaces the value part of the line Value() reads, or, without such a line, adds
  // "Ident=Value" after the last line of the first section named Section that is no
  // blank and no comment, or else "[Section]" and that line at the end. Added lines
  // take the text's first line break. The caller ensures that the names and the value
  // read back as given (TIniFile::WriteString checks).
  void SetValue(std::string_view Section, std::string_view Ident, std::string_view Value);
  // Removes the line Value() reads, with its line break; false when there is none.
  bool DeleteKey(std::string_view Section, std::string_view Ident);

  // The sections' names in the order of their first line, each once, "" first when
  // keys stand before every section line.
  std::vector<std::string> Sections() const;
  // The names of the keys of the sections named Section, in file order, each once.
  std::vector<std::string> Keys(std::string_view Section) const;

  std::string Bytes() const;

 private:
  enum class TKind : std::uint8_t { Other, Blank, Comment, Section, Key };
  struct TLine {
    std::string Text;  // without its line break
    std::string End;   // its line break, "" for a last line without one
    TKind Kind = TKind::Other;
    std::string Name;  // a section's or key's name
  };
  static TLine Parse(std::string Text, std::string End);
  static std::string ValueOf(const TLine& Line);
  std::string LineBreak() const;

  std::string FMark;  // the byte-order mark in front, or ""
  std::vector<TLine> FLines;
};

// A settings file: sections named after windows, "key=value" lines (TIniText).
// Outside an update every read loads the file afresh and every write replaces it at
// once, so each call succeeds or fails on its own. Between BeginUpdate and EndUpdate
// the file is read once, reads and writes work on that text, and EndUpdate writes it
// back once when a write changed it. A write changes the written key's line only, adds
// a new key at the end of its section and a new section at the end of the file, and
// replaces the file with WriteFileAtomically (FileSystem.h): a crash or a full disk
// never leaves a truncated file, a link is written through to its target, and a new
// file follows the umask.
class TIniFile {
 public:
  // Touches no file.
  explicit TIniFile(std::string FileName);

  const std::string& FileName() const { return FFileName; }

  // The stored text, at most 2047 bytes of it, or Default when the file, the
  // section or the key is missing. Throws std::runtime_error when the file exists
  // but cannot be read or is no regular file (it is then never opened).
  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) const;
  // A value that is not a whole decimal number in range yields Default.
  std::int32_t ReadInteger(const std::string& Section, const std::string& Ident,
                           std::int32_t Default) const;
  // Read as an integer: any value but 0 is true.
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;

  // Create file, section and key as needed; throw std::runtime_error when the file
  // cannot be read or written, and std::invalid_argument for names or a value that
  // would not be read back as written or would change other keys: a line break
  // or a NUL byte anywhere, a "]" in Section, an empty Ident, an "=" in it or a ";",
  // "#" or "[" in front of it, blanks around either name. Blanks around Value are not
  // kept. Within an update only the names and the value are checked here.
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  void WriteInteger(const std::string& Section, const std::string& Ident, std::int32_t Value);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  // Removes the key's line; the file is written only when it had one. The same
  // errors as WriteString, but for the checks of the names.
  void DeleteKey(const std::string& Section, const std::string& Ident);

  // Sections() and Keys() of the file's text; the same errors as ReadString.
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(const std::string& Section) const;

  // Updates nest; the outermost pair reads and writes. When the file cannot be read
  // at BeginUpdate, every read and write of the update throws and EndUpdate writes
  // nothing. EndUpdate throws std::runtime_error when the write fails; the file is
  // then as it was, and the update has ended all the same.
  void BeginUpdate();
  void EndUpdate();

  static constexpr std::size_t MaxTextBytes = 2047;

  // Told of every read and every replacement of a settings file's bytes, with the
  // file's name, by any TIniFile of the process (tests count them). Set it while no
  // other thread uses a TIniFile; an empty one tells nothing. Returns the one before.
  enum class TAccess { Read, Write };
  using TAccessHook = std::function<void(const std::string& FileName, TAccess Access)>;
  static TAccessHook SetAccessHook(TAccessHook Hook);

 private:
  // The text reads and writes work on: the update's, or the file's read now.
  const TIniText& Text(std::optional<TIniText>& Loaded) const;
  // Applies Change to the update's text, or to the file's, written back when Change
  // returns true (it changed the text).
  void Edit(const std::function<bool(TIniText&)>& Change);

  std::string FFileName;
  int FUpdates = 0;
  std::optional<TIniText> FHeld;  // the update's text; none when it could not be read
  bool FHeldChanged = false;
};

// The settings file of a program at ProgramPath. Run where it was built, the program
// keeps it beside itself (its path with the extension ".ini") whenever that file
// exists or its folder can be written, else in the user's configuration folder:
// $XDG_CONFIG_HOME (else ~/.config) + "/quorvel/" + that file's name. An installed
// program never uses its own folder, only the latter ("" when the user has no home
// folder).
std::string SettingsFileFor(const std::string& ProgramPath, bool Installed);
