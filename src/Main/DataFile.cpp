/*
 * Reads a text file into UTF-8 text with plain line feeds and writes it back as UTF-8 with CR LF,
 * keeping the old bytes wherever decoding could not represent them exactly. Load decodes the whole
 * file and holds on to its raw bytes after a lossy decoding. Save first puts such bytes into a new
 * backup file, and only then replaces the file by renaming a finished temporary one over it. The
 * two share OriginalBytes_ and LoadFailed_, so what Save does depends on how the last Load ended.
 * File errors travel as TFileError, which RescueText turns into a message.
 */
#include "DataFile.h"

#include <fcntl.h>
#include <iconv.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "Utils.h"

namespace {

std::string Quoted(const std::string& FileName) { return "\"" + FileName + "\""; }

// Error is an errno value passed in, so a caller can save it before cleaning up with calls that
// may change errno.
[[noreturn]] void Fail(const std::string& What, const std::string& FileName, int Error) {
  throw TFileError(What + " " + Quoted(FileName) + ": " + std::strerror(Error));
}

// Closes a descriptor on every way out; Close() reports the result of an explicit close.
class TFd {
 public:
  explicit TFd(int Fd) : Fd_(Fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (Fd_ >= 0) ::close(Fd_);
  }
  int Get() const { return Fd_; }
  // Fd_ becomes -1 before the result is known, so the destructor never closes the number a second
  // time, even after a failed close; by then it could belong to another file.
  int Close() { return ::close(std::exchange(Fd_, -1)); }
  void Reset() {
    if (Fd_ >= 0) Close();
  }

 private:
  int Fd_;
};

// Writes all of Bytes; on failure returns the errno value, else 0.
int WriteAll(int Fd, const std::string& Bytes) {
  const char* Data = Bytes.data();
  std::size_t Left = Bytes.size();
  // One write may take only part of the data: of 10000 bytes it may accept 4096, and the next
  // round offers the remaining 5904.
  while (Left > 0) {
    ssize_t Written = ::write(Fd, Data, Left);
    if (Written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this, a write that makes no progress would loop forever.
    if (Written == 0) return EIO;
    Data += Written;
    Left -= static_cast<std::size_t>(Written);
  }
  return 0;
}

// Writes, flushes to the disk and closes; the errno value of the first failure, or 0.
int WriteFlushClose(TFd& Fd, const std::string& Bytes) {
  // The flush needs the descriptor still open, and it comes before any rename by the caller. On an
  // early return Fd stays open and its owner closes it.
  if (int Error = WriteAll(Fd.Get(), Bytes)) return Error;
  if (::fsync(Fd.Get()) != 0) return errno;
  if (Fd.Close() != 0) return errno;
  return 0;
}

// "a.dat" gives ".", "/a.dat" gives "/" and "/x/a.dat" gives "/x", so the result is never empty.
std::string FolderOf(const std::string& FileName) {
  std::size_t Slash = FileName.rfind('/');
  if (Slash == std::string::npos) return ".";
  if (Slash == 0) return "/";
  return FileName.substr(0, Slash);
}

std::string NameOf(const std::string& FileName) {
  std::size_t Slash = FileName.rfind('/');
  return Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
}

// A length of 0 from Utf8CharLength marks a bad sequence. Empty input counts as UTF-8.
bool IsUtf8(const std::string& Bytes) {
  for (std::size_t At = 0; At < Bytes.size();) {
    std::size_t Length = Utf8CharLength(Bytes, At);
    if (Length == 0) return false;
    At += Length;
  }
  return true;
}

std::string Utf8WithReplacements(const std::string& Bytes) {
  std::string Text;
  Text.reserve(Bytes.size());
  for (std::size_t At = 0; At < Bytes.size();) {
    std::size_t Length = Utf8CharLength(Bytes, At);
    if (Length == 0) {
      Text += "\xEF\xBF\xBD";  // U+FFFD
      // Stepping a single byte lets decoding pick up again at the next good character; each byte
      // skipped this way gets its own U+FFFD.
      ++At;
    } else {
      Text.append(Bytes, At, Length);
      At += Length;
    }
  }
  return Text;
}

// Bytes converted with iconv, or std::nullopt when they are not valid in From or a
// character has no exact counterpart in To.
std::optional<std::string> Convert(const char* To, const char* From, const std::string& Bytes) {
  iconv_t Cd = ::iconv_open(To, From);
  if (Cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // iconv takes a pointer to non-const input, hence the copy.
  std::string In = Bytes;
  std::string Out;
  char Buffer[4096];
  char* InPtr = In.data();
  std::size_t InLeft = In.size();
  bool Ok = true;
  bool Flushing = false;  // the last round, with no input, ends any shift state
  for (;;) {
    char* OutPtr = Buffer;
    std::size_t OutLeft = sizeof Buffer;
    std::size_t Result = Flushing ? ::iconv(Cd, nullptr, nullptr, &OutPtr, &OutLeft)
                                  : ::iconv(Cd, &InPtr, &InLeft, &OutPtr, &OutLeft);
    // Output is collected before the result is checked, because a round that stops on a full
    // buffer has also produced some.
    Out.append(Buffer, static_cast<std::size_t>(OutPtr - Buffer));
    if (Result == static_cast<std::size_t>(-1)) {
      // The buffer was full. InPtr and InLeft have moved past what was converted, so the next
      // round carries on from there.
      if (errno == E2BIG) continue;
      Ok = false;
      break;
    }
    if (Result > 0) {  // irreversible conversions
      Ok = false;
      break;
    }
    if (Flushing) break;
    if (InLeft == 0) Flushing = true;
  }
  ::iconv_close(Cd);
  if (!Ok) return std::nullopt;
  return Out;
}

std::string WithLineFeeds(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  // CR LF and a lone CR both become one line feed: "a\r\nb\rc" turns into "a\nb\nc".
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\r') {
      Result += '\n';
      if (I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    } else {
      Result += Text[I];
    }
  }
  return Result;
}

std::string HomeFolder() {
  if (const char* Home = std::getenv("HOME"); Home != nullptr && Home[0] == '/') return Home;
  // pw_dir points into this buffer, so the path is copied into the returned string before the
  // buffer goes away.
  std::vector<char> Buffer(16384);
  passwd Entry{};
  passwd* Found = nullptr;
  if (::getpwuid_r(::getuid(), &Entry, Buffer.data(), Buffer.size(), &Found) == 0 &&
      Found != nullptr && Found->pw_dir != nullptr)
    return Found->pw_dir;
  throw TFileError("Cannot find the home folder");
}

// Creates Folder and the folders above it that are missing, each with Mode.
void MakeFolders(const std::string& Folder, mode_t Mode) {
  // Starting at 1 skips the empty path before a leading slash: "/a/b" tries "/a", then "/a/b".
  for (std::size_t At = 1; At <= Folder.size(); ++At) {
    if (At < Folder.size() && Folder[At] != '/') continue;
    std::string Part = Folder.substr(0, At);
    if (::mkdir(Part.c_str(), Mode) != 0 && errno != EEXIST)
      Fail("Cannot create the folder", Part, errno);
  }
  // EEXIST above is also what mkdir reports for a plain file of that name, so the final path is
  // checked to be a folder.
  struct stat Info {};
  if (::stat(Folder.c_str(), &Info) != 0) Fail("Cannot open the folder", Folder, errno);
  if (!S_ISDIR(Info.st_mode)) Fail("Cannot use the folder", Folder, ENOTDIR);
}

std::string Timestamp() {
  std::time_t Now = std::time(nullptr);
  std::tm Local{};
  ::localtime_r(&Now, &Local);
  char Text[32];
  std::strftime(Text, sizeof Text, "%Y%m%d-%H%M%S", &Local);
  return Text;
}

}  // namespace

std::string DataFileNameFor(const std::string& ExeBaseName) {
  return ChangeFileExt(ExeBaseName, ".dat");
}

TDataText DecodeDataFile(const std::string& Bytes) {
  TDataText Result;
  // UTF-8 is tried first, so pure ASCII, which is valid in both encodings, counts as Utf8.
  if (IsUtf8(Bytes)) {
    bool HasMark = Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    Result.Text = WithLineFeeds(HasMark ? Bytes.substr(3) : Bytes);
    Result.Encoding = TDataEncoding::Utf8;
  } else if (auto Decoded = Convert("UTF-8", "CP932", Bytes)) {
    // CP932 has several codes for some characters. If encoding again does not give the same bytes,
    // the result is Lossy although the text is readable, and Load keeps the original.
    auto Again = Convert("CP932", "UTF-8", *Decoded);
    Result.Text = WithLineFeeds(*Decoded);
    Result.Encoding = Again && *Again == Bytes ? TDataEncoding::Cp932 : TDataEncoding::Lossy;
  } else {
    Result.Text = WithLineFeeds(Utf8WithReplacements(Bytes));
    Result.Encoding = TDataEncoding::Lossy;
  }
  return Result;
}

std::string EncodeDataFile(const std::string& Text) {
  std::string Bytes;
  Bytes.reserve(Text.size() + Text.size() / 16);
  // Normalising first keeps an existing CR LF from becoming CR CR LF.
  for (char C : WithLineFeeds(Text)) {
    if (C == '\n')
      Bytes += "\r\n";
    else
      Bytes += C;
  }
  return Bytes;
}

// Readers of FileName see either the old content or the complete new one, since the rename swaps
// them in one step.
void WriteFileAtomically(const std::string& FileName, const std::string& Bytes) {
  std::string Target = FileName;
  struct stat Info {};
  bool Exists = ::lstat(FileName.c_str(), &Info) == 0;
  // Writing to the file behind a symbolic link keeps the link in place. If the link cannot be
  // resolved, Target stays the link's own name and the rename replaces it.
  if (Exists && S_ISLNK(Info.st_mode)) {
    if (char* Real = ::realpath(FileName.c_str(), nullptr)) {
      Target = Real;
      std::free(Real);
    }
    Exists = ::stat(Target.c_str(), &Info) == 0;
  }
  // The rename would put a regular file in the place of a device or FIFO, so these are refused
  // too.
  if (Exists && !S_ISREG(Info.st_mode)) Fail("Cannot write", FileName, EISDIR);

  // The temporary file lies beside the target because rename cannot cross file systems.
  std::string Folder = FolderOf(Target);
  std::string Temporary;
  int Fd = -1;
  for (int Attempt = 0; Fd < 0; ++Attempt) {
    Temporary = Folder + "/." + NameOf(Target) + ".tmp-" + std::to_string(::getpid()) + "-" +
                std::to_string(Attempt);
    Fd = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL refuses a name already in use; the next number is then tried, up to 101 names in all.
    if (Fd < 0 && (errno != EEXIST || Attempt >= 100)) Fail("Cannot write", FileName, errno);
  }
  TFd File(Fd);
  int Error = 0;
  // A replaced file passes on its permission bits; a new one gets 0666 less the umask.
  if (Exists && ::fchmod(File.Get(), Info.st_mode & 07777) != 0) Error = errno;
  if (Error == 0) Error = WriteFlushClose(File, Bytes);
  if (Error == 0 && ::rename(Temporary.c_str(), Target.c_str()) != 0) Error = errno;
  if (Error != 0) {
    File.Reset();
    ::unlink(Temporary.c_str());
    Fail("Cannot write", FileName, Error);
  }
  // Makes the rename itself durable; a file system that cannot sync folders still
  // holds the complete new file.
  if (int Dir = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); Dir >= 0) {
    ::fsync(Dir);
    ::close(Dir);
  }
}

// Only a missing file gives std::nullopt. An empty one gives an empty string, and every other
// failure throws.
std::optional<std::string> ReadWholeFile(const std::string& FileName) {
  // O_NONBLOCK: a FIFO in the file's place must not hang the program.
  int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail("Cannot read", FileName, errno);
  }
  TFd File(Fd);
  struct stat Info {};
  // Checking the open descriptor rather than the name ensures that the file examined is the one
  // read.
  if (::fstat(File.Get(), &Info) != 0) Fail("Cannot read", FileName, errno);
  if (S_ISDIR(Info.st_mode)) Fail("Cannot read", FileName, EISDIR);
  if (!S_ISREG(Info.st_mode)) Fail("Cannot read", FileName, EINVAL);
  std::string Bytes;
  char Buffer[65536];
  for (;;) {
    ssize_t Got = ::read(File.Get(), Buffer, sizeof Buffer);
    if (Got < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read", FileName, errno);
    }
    if (Got == 0) break;
    Bytes.append(Buffer, static_cast<std::size_t>(Got));
  }
  return Bytes;
}

std::string WriteNewFile(const std::string& Stem, const std::string& Suffix,
                         const std::string& Bytes) {
  // Never overwrites: if "a.original" exists, "a.original.1" is tried next, up to number 1000. A
  // file that could not be written completely is removed before the throw.
  for (int Number = 0;; ++Number) {
    std::string Name = Number == 0 ? Stem + Suffix : Stem + "." + std::to_string(Number) + Suffix;
    int Fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd < 0) {
      if (errno == EEXIST && Number < 1000) continue;
      Fail("Cannot create", Name, errno);
    }
    TFd File(Fd);
    if (int Error = WriteFlushClose(File, Bytes)) {
      ::unlink(Name.c_str());
      Fail("Cannot write", Name, Error);
    }
    return Name;
  }
}

std::string UserDataFolder(bool Create) {
  std::string Base;
  // A relative path in the variable is ignored, as if it were unset.
  if (const char* Data = std::getenv("XDG_DATA_HOME"); Data != nullptr && Data[0] == '/')
    Base = Data;
  else
    Base = HomeFolder() + "/.local/share";
  std::string Folder = Base + "/quorvel";
  if (Create) MakeFolders(Folder, 0700);
  return Folder;
}

TDataFile::TDataFile(std::string FileName) : FileName_(std::move(FileName)) {}

std::optional<std::string> TDataFile::Load() {
  OriginalBytes_.reset();
  // Set before reading, so that an exception from ReadWholeFile leaves it set for Save. A missing
  // file is no failure and clears it.
  LoadFailed_ = true;
  std::optional<std::string> Bytes = ReadWholeFile(FileName_);
  LoadFailed_ = false;
  if (!Bytes) return std::nullopt;
  TDataText Decoded = DecodeDataFile(*Bytes);
  if (Decoded.Encoding == TDataEncoding::Lossy) OriginalBytes_ = std::move(*Bytes);
  return std::move(Decoded.Text);
}

void TDataFile::Save(const std::string& Text) {
  if (LoadFailed_) {
    // The text shown is not the file's: its bytes are kept before it is replaced,
    // and a file that still cannot be read is not replaced at all.
    OriginalBytes_ = ReadWholeFile(FileName_);
    LoadFailed_ = false;
  }
  // The bytes are dropped only once the backup is written. If that throws, the file is untouched
  // and the next Save tries again; after a success, later saves make no further backup.
  if (OriginalBytes_) {
    BackupName_ = WriteNewFile(FileName_ + ".original", "", *OriginalBytes_);
    OriginalBytes_.reset();
  }
  WriteFileAtomically(FileName_, EncodeDataFile(Text));
}

std::string RescueText(const std::string& Text, const std::string& DataFileName,
                       const std::string& Reason, std::string* RescueFile) {
  // Cleared first, so a name in it afterwards means that the text was saved.
  if (RescueFile) RescueFile->clear();
  try {
    std::string Stem = ChangeFileExt(NameOf(DataFileName), "");
    std::string Name = WriteNewFile(UserDataFolder() + "/" + Stem + "-" + Timestamp(), ".dat",
                                    EncodeDataFile(Text));
    if (RescueFile) *RescueFile = Name;
    return Reason + "\n\nThe text was saved to " + Name + ".";
  } catch (const std::exception& Error) {
    return Reason + "\n\nThe text could not be saved elsewhere either: " + Error.what();
  }
}
