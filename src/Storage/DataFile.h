#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

// The file that keeps the formula box's text between runs.
//
// On disk: UTF-8 without a byte-order mark, lines separated by CR LF, no line break
// added at the end; an empty text is a file of 0 bytes. In memory: UTF-8 with lines
// separated by '\n', as the edit box gives and takes it.

// The data file's name for a program of that base name (the name without folder and
// last extension): its extension changed to ".dat" by the usual change-extension rule,
// so "quorvel" gives "quorvel.dat" and "a.b" gives "a.dat". It has no folder part: a
// file in the current folder.
std::string DataFileNameFor(const std::string& ExeBaseName);

// How a data file's bytes were turned into text.
enum class TDataEncoding {
  Utf8,   // valid UTF-8
  Cp932,  // code page 932 (the Windows program's files) that encodes back to the same bytes
  Lossy,  // code page 932 that encodes back differently, or bytes that are neither:
          // saving the text would lose the original bytes, so they are backed up first
};

struct TDataText {
  std::string Text;  // UTF-8, lines separated by '\n'
  TDataEncoding Encoding = TDataEncoding::Utf8;
};

// File bytes -> text. Each CR LF, lone CR and lone LF becomes '\n'; a leading UTF-8
// byte-order mark is dropped. Bytes that are neither UTF-8 nor code page 932 become
// U+FFFD, one per byte that cannot start or continue a character.
TDataText DecodeDataFile(const std::string& Bytes);

// Text -> file bytes: UTF-8 with every '\n', lone '\r' and "\r\n" written as CR LF.
std::string EncodeDataFile(const std::string& Text);

// An error of reading or writing a file; what() is a message for the user that names
// the file and the system's reason.
class TFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file as stat sees it, to tell whether someone else changed it.
struct TFileIdentity {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};
  bool operator==(const TFileIdentity& Other) const;
};
TFileIdentity FileIdentity(const std::string& FileName);

// The folder for files the program keeps for the user: $XDG_DATA_HOME/quorvel, else
// ~/.local/share/quorvel, created (mode 0700) as needed unless Create is false.
// Throws TFileError.
std::string UserDataFolder(bool Create = true);

// The data file of one window: remembers how the file was read, so that a file whose
// bytes the text cannot reproduce is backed up before it is first replaced.
class TDataFile {
 public:
  explicit TDataFile(std::string FileName);

  const std::string& FileName() const { return FFileName; }

  // The file's text, or std::nullopt when there is no such file. Throws TFileError
  // when it exists but cannot be read (a folder, a FIFO, no access).
  std::optional<std::string> Load();

  // Writes Text with WriteFileAtomically (FileSystem.h). When Load found bytes that
  // Text cannot reproduce, or could not read the file at all, the file's bytes are
  // first copied to a backup beside it (FileName + ".original", or with a number
  // when that exists); a file that still cannot be read is not replaced. Throws
  // TFileError; the file is then unchanged.
  void Save(const std::string& Text);

  // Rewrites the file's content with Text in place (WriteFileInPlace), for a file
  // that may be written in a folder that may not; never while a backup is owed (Save),
  // as no backup can be made there. Throws TFileError, whose message says whether the
  // file still holds its old text.
  void SaveInPlace(const std::string& Text);

  // Where the last Load's original bytes were backed up; empty when they were not.
  const std::string& BackupName() const { return FBackupName; }

 private:
  std::string FFileName;
  std::optional<std::string> FOriginalBytes;  // set while a backup is still owed
  std::string FBackupName;
  bool FLoadFailed = false;  // the last Load could not read an existing file
};

// Saves Text in a new rescue file in UserDataFolder() after the data file could not be
// written, and returns the message for the user: Reason, then where the text now is
// (or why it could not be rescued either). Sets *RescueFile to the rescue file's
// name, or to "" when it could not be written. Never throws.
std::string RescueText(const std::string& Text, const std::string& DataFileName,
                       const std::string& Reason, std::string* RescueFile = nullptr);
