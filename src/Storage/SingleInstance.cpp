#include "SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "FileSystem.h"

namespace {

// Folder's mode when it is a folder of this user's own, not a link; std::nullopt else.
std::optional<mode_t> OwnFolderMode(const std::string& Folder) {
  struct stat Info {};
  if (::lstat(Folder.c_str(), &Info) != 0) return std::nullopt;
  if (!S_ISDIR(Info.st_mode) || Info.st_uid != ::getuid()) return std::nullopt;
  return Info.st_mode;
}

}  // namespace

std::string InstanceLockFolder(const char* RuntimeDir, const std::string& TempBase) {
  if (RuntimeDir != nullptr && RuntimeDir[0] == '/') return RuntimeDir;
  std::string Folder = TempBase + "/quorvel-" + std::to_string(::getuid());
  if (::mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  // A folder that someone else made or can write to could hold their lock file.
  const std::optional<mode_t> Mode = OwnFolderMode(Folder);
  if (!Mode || (*Mode & 0077) != 0) return "";
  return Folder;
}

std::string FallbackLockFolder(const std::string& StateFolder) {
  if (StateFolder.empty()) return "";
  const std::string Folder = StateFolder + "/quorvel";
  if (!MakeFolders(Folder, 0700).Ok()) return "";
  const std::optional<mode_t> Mode = OwnFolderMode(Folder);
  if (!Mode) return "";
  if ((*Mode & 0077) != 0 && ::chmod(Folder.c_str(), 0700) != 0) return "";
  return Folder;
}

namespace {

// Takes Folder's lock file with Operation (LOCK_EX or LOCK_SH); the descriptor of a
// lock taken stays open for the whole run.
TInstanceLock LockFile(const std::string& Folder, int Operation) {
  if (Folder.empty()) return TInstanceLock::Unguarded;
  std::string Name = Folder + "/" + InstanceLockName;
  int Fd = ::open(Name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (Fd < 0) return TInstanceLock::Unguarded;
  int Result;
  do {
    Result = ::flock(Fd, Operation | LOCK_NB);
  } while (Result != 0 && errno == EINTR);
  if (Result == 0) return TInstanceLock::Acquired;  // Fd stays open for the whole run
  int Error = errno;
  ::close(Fd);
  return Error == EWOULDBLOCK ? TInstanceLock::Refused : TInstanceLock::Unguarded;
}

}  // namespace

TInstanceLock LockSingleInstance(const std::string& Folder) { return LockFile(Folder, LOCK_EX); }

TInstanceLock LockSingleInstance(const std::string& Folder, const std::string& FallbackFolder) {
  TInstanceLock Lock = LockFile(Folder, LOCK_EX);
  if (Lock == TInstanceLock::Unguarded) return LockFile(FallbackFolder, LOCK_EX);
  // A copy that had to fall back holds the fallback's lock alone.
  if (Lock == TInstanceLock::Acquired &&
      LockFile(FallbackFolder, LOCK_SH) == TInstanceLock::Refused)
    return TInstanceLock::Refused;
  return Lock;
}
