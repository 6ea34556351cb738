#include "FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "Utils.h"

namespace {

// Closes a descriptor on every way out; Close() reports the result of an explicit close.
class TFd {
 public:
  explicit TFd(int Fd) : FFd(Fd) {}
  TFd(TFd&& Other) noexcept : FFd(std::exchange(Other.FFd, -1)) {}
  TFd& operator=(TFd&&) = delete;
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  int Get() const { return FFd; }
  int Close() { return ::close(std::exchange(FFd, -1)); }

 private:
  int FFd;
};

TFileResult Failure(int Error, std::string Path) { return TFileResult{Error, std::move(Path)}; }

TWriteFault& InjectedFault() {
  static TWriteFault Fault;
  return Fault;
}

// The injected failure of Step, or 0.
int Injected(TWriteStep Step) { return InjectedFault() ? InjectedFault()(Step) : 0; }

// Writes all of Bytes; the errno value of the failure, else 0.
int WriteAll(int Fd, const std::string& Bytes) {
  const char* Data = Bytes.data();
  std::size_t Left = Bytes.size();
  while (Left > 0) {
    if (const int Error = Injected(TWriteStep::Write)) return Error;
    const ssize_t Written = ::write(Fd, Data, Left);
    if (Written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (Written == 0) return EIO;
    Data += Written;
    Left -= static_cast<std::size_t>(Written);
  }
  return 0;
}

// Bytes := all that is left to read; the errno value of the failure, else 0.
int ReadAll(int Fd, std::string& Bytes) {
  Bytes.clear();
  char Buffer[65536];
  for (;;) {
    const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
    if (Got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (Got == 0) return 0;
    Bytes.append(Buffer, static_cast<std::size_t>(Got));
  }
}

// Flushes to the disk and closes; the errno value of the first failure, or 0.
int FlushClose(TFd& Fd) {
  if (const int Error = Injected(TWriteStep::Flush)) return Error;
  if (::fsync(Fd.Get()) != 0) return errno;
  const int Error = Injected(TWriteStep::Close);
  if (Fd.Close() != 0) return errno;
  return Error;
}

// Writes, flushes to the disk and closes; the errno value of the first failure, or 0.
int WriteFlushClose(TFd& Fd, const std::string& Bytes) {
  if (const int Error = WriteAll(Fd.Get(), Bytes)) return Error;
  return FlushClose(Fd);
}

// Makes a rename or a new name in Folder durable. A file system that cannot flush
// folders still holds the complete file, so a failure here is no failure of the write.
void FlushFolder(const std::string& Folder) {
  const std::string Name = Folder.empty() ? std::string(".") : Folder;
  if (const int Dir = ::open(Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); Dir >= 0) {
    ::fsync(Dir);
    ::close(Dir);
  }
}

// The file a write to FileName lands in: FileName itself, or for a symbolic link
// (followed link by link, also to a target that does not exist yet) its final
// target. A link is followed only when it is this user's own and so is the folder
// of the file it leads to: else Error is EPERM and Path the link.
TFileResult WriteTarget(const std::string& FileName) {
  std::string Path = FileName;
  for (int Depth = 0;; ++Depth) {
    struct stat Info {};
    if (::lstat(Path.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode)) break;
    if (Depth == 40) return Failure(ELOOP, FileName);
    if (Info.st_uid != ::geteuid()) return Failure(EPERM, Path);
    char Link[PATH_MAX];
    const ssize_t Length = ::readlink(Path.c_str(), Link, sizeof Link);
    if (Length <= 0 || static_cast<std::size_t>(Length) >= sizeof Link)
      return Failure(Length < 0 ? errno : ENAMETOOLONG, Path);
    const std::string To(Link, static_cast<std::size_t>(Length));
    Path = To[0] == '/' ? To : ExtractFolder(Path) + To;
  }
  if (Path == FileName) return TFileResult{0, FileName};
  // The folder as the system finds it, so that a rename lands where the link leads.
  const std::string Folder = ExtractFolder(Path);
  char* Real = ::realpath(Folder.empty() ? "." : Folder.c_str(), nullptr);
  if (!Real) return Failure(errno, Path);
  const std::string RealFolder = Real;
  std::free(Real);
  struct stat Info {};
  if (::stat(RealFolder.c_str(), &Info) != 0) return Failure(errno, RealFolder);
  if (Info.st_uid != ::geteuid()) return Failure(EPERM, FileName);
  return TFileResult{0, (RealFolder == "/" ? "" : RealFolder) + "/" + ExtractFileName(Path)};
}

// The names in Folder that may be temporary files of earlier writes.
std::vector<std::string> TemporaryNamesIn(const std::string& Folder) {
  std::vector<std::string> Names;
  DIR* Dir = ::opendir(Folder.empty() ? "." : Folder.c_str());
  if (!Dir) return Names;
  while (const dirent* Entry = ::readdir(Dir)) {
    const std::string Name = Entry->d_name;
    if (Name[0] == '.' && Name.find(".tmp-") != std::string::npos) Names.push_back(Name);
  }
  ::closedir(Dir);
  return Names;
}

// Removes the temporary files among Names (TemporaryNamesIn(Folder)) that writes to
// Target left when their process was killed before the rename: ours by name and
// owner, of a process that is gone. Those removed leave Names.
void RemoveLeftovers(const std::string& Folder, const std::string& Target,
                     std::vector<std::string>& Names) {
  std::string Prefix = ".";
  Prefix += ExtractFileName(Target);
  Prefix += ".tmp-";
  std::erase_if(Names, [&](const std::string& Name) {
    if (Name.compare(0, Prefix.size(), Prefix) != 0) return false;
    // <pid>-<n>, digits only
    const std::string Rest = Name.substr(Prefix.size());
    const std::size_t Dash = Rest.find('-');
    if (Dash == 0 || Dash == std::string::npos || Dash + 1 == Rest.size() ||
        Rest.find_first_not_of("0123456789-") != std::string::npos ||
        Rest.find('-', Dash + 1) != std::string::npos || Dash > 9)
      return false;
    const pid_t Pid = static_cast<pid_t>(std::stol(Rest.substr(0, Dash)));
    if (Pid <= 0 || ::kill(Pid, 0) == 0 || errno != ESRCH) return false;
    struct stat Info {};
    const std::string Path = Folder + Name;
    return ::lstat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode) &&
           Info.st_uid == ::geteuid() && ::unlink(Path.c_str()) == 0;
  });
}

int NotRegularError(mode_t Mode) { return S_ISDIR(Mode) ? EISDIR : EINVAL; }

// A file of an atomic write whose bytes are complete in Temporary, still open.
struct TStagedWrite {
  TFd File;
  std::string Temporary;
  std::string Target;  // the file it replaces
  std::string Folder;  // Target's, with its slash
};

// The steps of an atomic write up to a complete temporary file. Names holds what
// TemporaryNamesIn found in each folder, read when a folder is new to it; without
// Names the folder is read now.
TFileResult StageWrite(const std::string& FileName, const std::string& Bytes, unsigned NewFileMode,
                       std::map<std::string, std::vector<std::string>>* Names,
                       std::optional<TStagedWrite>& Staged) {
  if (FileName.empty()) return Failure(ENOENT, FileName);
  const TFileResult Followed = WriteTarget(FileName);
  if (!Followed.Ok()) return Followed;
  const std::string& Target = Followed.Path;
  struct stat Info {};
  const bool Exists = ::stat(Target.c_str(), &Info) == 0;
  if (Exists && !S_ISREG(Info.st_mode)) return Failure(NotRegularError(Info.st_mode), Target);
  if (Exists && ::faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0)
    return Failure(errno, Target);

  const std::string Folder = ExtractFolder(Target);
  if (Names) {
    const auto [At, New] = Names->try_emplace(Folder);
    if (New) At->second = TemporaryNamesIn(Folder);
    RemoveLeftovers(Folder, Target, At->second);
  } else {
    std::vector<std::string> Here = TemporaryNamesIn(Folder);
    RemoveLeftovers(Folder, Target, Here);
  }
  std::string Temporary;
  int Fd = -1;
  for (int Attempt = 0; Fd < 0; ++Attempt) {
    Temporary = Folder + "." + ExtractFileName(Target) + ".tmp-" + std::to_string(::getpid()) +
                "-" + std::to_string(Attempt);
    // A new file's mode is the umask's; an existing one's is set below.
    Fd = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                Exists ? 0600 : static_cast<mode_t>(NewFileMode));
    if (Fd < 0 && (errno != EEXIST || Attempt >= 100)) return Failure(errno, Target);
  }
  TFd File(Fd);
  int Error = 0;
  if (Exists && ::fchmod(File.Get(), Info.st_mode & 07777) != 0) Error = errno;
  if (Error == 0) Error = WriteAll(File.Get(), Bytes);
  if (Error != 0) {
    File.Close();
    ::unlink(Temporary.c_str());
    return Failure(Error, Target);
  }
  Staged.emplace(TStagedWrite{std::move(File), Temporary, Target, Folder});
  return TFileResult{0, Target};
}

// Flushes the staged file and renames it over its target; on failure removes it.
TFileResult CompleteWrite(TStagedWrite& Staged) {
  int Error = FlushClose(Staged.File);
  if (Error == 0 && ::rename(Staged.Temporary.c_str(), Staged.Target.c_str()) != 0) Error = errno;
  if (Error != 0) {
    if (Staged.File.Get() >= 0) Staged.File.Close();
    ::unlink(Staged.Temporary.c_str());
    return Failure(Error, Staged.Target);
  }
  return TFileResult{0, Staged.Target};
}

}  // namespace

bool TFileResult::Missing() const { return Error == ENOENT; }

TFileResult ReadWholeFile(const std::string& FileName, std::string& Bytes) {
  Bytes.clear();
  // O_NONBLOCK: a FIFO in the file's place must not hang the program.
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) return Failure(errno, FileName);
  TFd File(Fd);
  struct stat Info {};
  if (::fstat(File.Get(), &Info) != 0) return Failure(errno, FileName);
  if (!S_ISREG(Info.st_mode)) return Failure(NotRegularError(Info.st_mode), FileName);
  if (const int Error = ReadAll(File.Get(), Bytes)) {
    Bytes.clear();
    return Failure(Error, FileName);
  }
  return TFileResult{0, FileName};
}

TFileResult ReadFileUpTo(const std::string& FileName, std::size_t MaxBytes, std::string& Bytes,
                         std::uint64_t* Size) {
  Bytes.clear();
  if (Size) *Size = 0;
  // Only a regular file is opened: opening a FIFO or a device may wait or act.
  struct stat Info {};
  if (::stat(FileName.c_str(), &Info) != 0) return Failure(errno, FileName);
  if (!S_ISREG(Info.st_mode)) return Failure(NotRegularError(Info.st_mode), FileName);
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) return Failure(errno, FileName);
  TFd File(Fd);
  // What was opened, in case another file took the name since.
  if (::fstat(File.Get(), &Info) != 0) return Failure(errno, FileName);
  if (!S_ISREG(Info.st_mode)) return Failure(NotRegularError(Info.st_mode), FileName);
  const auto Larger = [&](std::uint64_t Known) {
    std::string().swap(Bytes);
    if (Size) *Size = std::max(Known, static_cast<std::uint64_t>(Info.st_size));
    return Failure(EFBIG, FileName);
  };
  if (static_cast<std::uint64_t>(Info.st_size) > MaxBytes) return Larger(0);
  try {
    Bytes.reserve(static_cast<std::size_t>(Info.st_size));
    char Buffer[65536];
    for (;;) {
      const std::size_t Room = MaxBytes - std::min(MaxBytes, Bytes.size());
      const ssize_t Got = ::read(File.Get(), Buffer, std::min(sizeof Buffer, Room + 1));
      if (Got < 0) {
        if (errno == EINTR) continue;
        const int Error = errno;
        std::string().swap(Bytes);
        return Failure(Error, FileName);
      }
      if (Got == 0) break;
      Bytes.append(Buffer, static_cast<std::size_t>(Got));
      if (Bytes.size() > MaxBytes) return Larger(Bytes.size());
    }
  } catch (const std::bad_alloc&) {
    std::string().swap(Bytes);
    return Failure(ENOMEM, FileName);
  }
  return TFileResult{0, FileName};
}

TFileResult WriteFileAtomically(const std::string& FileName, const std::string& Bytes,
                                unsigned NewFileMode) {
  std::optional<TStagedWrite> Staged;
  const TFileResult Result = StageWrite(FileName, Bytes, NewFileMode, nullptr, Staged);
  if (!Result.Ok()) return Result;
  const TFileResult Completed = CompleteWrite(*Staged);
  if (Completed.Ok()) FlushFolder(Staged->Folder);
  return Completed;
}

struct TAtomicWrites::TPending {
  TStagedWrite Staged;
};

TAtomicWrites::TAtomicWrites() = default;

TAtomicWrites::~TAtomicWrites() {
  try {
    Commit();
  } catch (const std::bad_alloc&) {
    // The pending files stay as leftovers, which a later write removes.
  }
}

std::size_t TAtomicWrites::Pending() const { return FPending.size(); }

TFileResult TAtomicWrites::Write(const std::string& FileName, const std::string& Bytes) {
  std::optional<TStagedWrite> Staged;
  const TFileResult Result = StageWrite(FileName, Bytes, 0666, &FTemporaryNames, Staged);
  if (!Result.Ok()) return Result;
  // The disk may start on the bytes while the next files are made; Commit waits.
  ::sync_file_range(Staged->File.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  FPending.push_back(TPending{std::move(*Staged)});
  return Result;
}

std::vector<TFileResult> TAtomicWrites::Commit() {
  std::vector<TFileResult> Results;
  Results.reserve(FPending.size());
  std::vector<std::string> Folders;
  Folders.reserve(FPending.size());  // nothing in the loop may fail to allocate
  for (TPending& Write : FPending) {
    Results.push_back(CompleteWrite(Write.Staged));
    const std::string& Folder = Write.Staged.Folder;
    if (Results.back().Ok() && std::find(Folders.begin(), Folders.end(), Folder) == Folders.end())
      Folders.push_back(Folder);
  }
  FPending.clear();
  for (const std::string& Folder : Folders) FlushFolder(Folder);
  return Results;
}

TFileResult WriteFileInPlace(const std::string& FileName, const std::string& Bytes) {
  bool Readable = true;
  int Fd = ::open(FileName.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0 && errno == EACCES) {
    Readable = false;
    Fd = ::open(FileName.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  }
  if (Fd < 0) return Failure(errno, FileName);
  TFd File(Fd);
  struct stat Info {};
  if (::fstat(File.Get(), &Info) != 0) return Failure(errno, FileName);
  if (!S_ISREG(Info.st_mode)) return Failure(NotRegularError(Info.st_mode), FileName);
  // The old content, to put back should the rewrite fail.
  std::string Old;
  if (Readable && ReadAll(File.Get(), Old) != 0) Readable = false;
  // Room for the new content first, so that a full disk fails before anything changed.
  if (static_cast<off_t>(Bytes.size()) > Info.st_size &&
      ::fallocate(File.Get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(Bytes.size())) != 0) {
    const int Error = errno;
    // A file system that reserves no room leaves the putting back to guard the file.
    if ((Error != EOPNOTSUPP && Error != ENOSYS) || !Readable) return Failure(Error, FileName);
  }
  int Error = ::lseek(File.Get(), 0, SEEK_SET) == 0 ? WriteAll(File.Get(), Bytes) : errno;
  if (Error == 0 && ::ftruncate(File.Get(), static_cast<off_t>(Bytes.size())) != 0) Error = errno;
  if (Error == 0 && ::fsync(File.Get()) != 0) Error = errno;
  if (Error == 0) {
    if (File.Close() != 0) return Failure(errno, FileName);
    return TFileResult{0, FileName};
  }
  TFileResult Result = Failure(Error, FileName);
  // The old content fits where it was: putting it back takes no new room.
  Result.Damaged =
      !Readable || ::lseek(File.Get(), 0, SEEK_SET) != 0 || WriteAll(File.Get(), Old) != 0 ||
      ::ftruncate(File.Get(), static_cast<off_t>(Old.size())) != 0 || ::fsync(File.Get()) != 0;
  return Result;
}

TFileResult WriteToDevice(const std::string& FileName, const std::string& Bytes) {
  const int Fd = ::open(FileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (Fd < 0) return Failure(errno, FileName);
  TFd File(Fd);
  int Error = WriteAll(File.Get(), Bytes);
  if (Error == 0) Error = Injected(TWriteStep::Close);
  if (File.Close() != 0 && Error == 0) Error = errno;
  return TFileResult{Error, FileName};
}

TFileResult WriteNewFile(const std::string& Stem, const std::string& Suffix,
                         const std::string& Bytes, std::string& Name) {
  for (int Number = 0;; ++Number) {
    Name = Number == 0 ? Stem + Suffix : Stem + "." + std::to_string(Number) + Suffix;
    const int Fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd < 0) {
      if (errno == EEXIST && Number < 1000) continue;
      return Failure(errno, Name);
    }
    TFd File(Fd);
    if (const int Error = WriteFlushClose(File, Bytes)) {
      ::unlink(Name.c_str());
      return Failure(Error, Name);
    }
    FlushFolder(ExtractFolder(Name));
    return TFileResult{0, Name};
  }
}

TFileResult MakeFolders(const std::string& Folder, unsigned Mode) {
  for (std::size_t At = 1; At <= Folder.size(); ++At) {
    if (At < Folder.size() && Folder[At] != '/') continue;
    const std::string Part = Folder.substr(0, At);
    if (::mkdir(Part.c_str(), static_cast<mode_t>(Mode)) != 0 && errno != EEXIST)
      return Failure(errno, Part);
  }
  struct stat Info {};
  if (::stat(Folder.c_str(), &Info) != 0) return Failure(errno, Folder);
  if (!S_ISDIR(Info.st_mode)) return Failure(ENOTDIR, Folder);
  return TFileResult{0, Folder};
}

std::string HomeFolder() {
  if (const char* Home = std::getenv("HOME"); Home != nullptr && Home[0] == '/') return Home;
  std::vector<char> Buffer(16384);
  passwd Entry{};
  passwd* Found = nullptr;
  if (::getpwuid_r(::getuid(), &Entry, Buffer.data(), Buffer.size(), &Found) == 0 &&
      Found != nullptr && Found->pw_dir != nullptr && Found->pw_dir[0] == '/')
    return Found->pw_dir;
  return std::string();
}

std::string UserFolder(TUserFolder Kind) {
  struct TRule {
    const char* Variable;
    const char* BelowHome;
  };
  static constexpr TRule Rules[] = {
      {"XDG_CONFIG_HOME", "/.config"},
      {"XDG_DATA_HOME", "/.local/share"},
      {"XDG_STATE_HOME", "/.local/state"},
  };
  const TRule& Rule = Rules[static_cast<int>(Kind)];
  if (const char* Value = std::getenv(Rule.Variable); Value != nullptr && Value[0] == '/')
    return Value;
  const std::string Home = HomeFolder();
  return Home.empty() ? std::string() : Home + Rule.BelowHome;
}

TWriteFault SetWriteFault(TWriteFault Fault) {
  return std::exchange(InjectedFault(), std::move(Fault));
}
