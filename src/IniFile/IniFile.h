#pragma once

#include <cstdint>
#include <string>

// A settings (INI) file: "[Section]" lines, then "key=value" lines. Sections and
// keys are found without regard to ASCII case. Every read loads the file afresh
// and every write rewrites it at once, so each call succeeds or fails on its own.
// A write keeps the other sections, keys and comments, appends a new key to the
// end of its section and a new section to the end of the file, and replaces the
// file with WriteFileAtomically (FileSystem.h), so a crash or a full disk never
// leaves a truncated file, a link is written through to its target, and a new file
// follows the umask. Lines that are neither a section, a key nor a comment are not
// kept.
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
  // or a NUL byte anywhere, a "]" in Section, an empty Ident, an "=" in it or a ";", "#" or "["
  // in front of it, blanks around either name. Blanks around Value are not kept.
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  void WriteInteger(const std::string& Section, const std::string& Ident, std::int32_t Value);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);

  static constexpr std::size_t MaxTextBytes = 2047;

 private:
  std::string FFileName;
};
