#pragma once

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A fresh folder under the system's temporary folder, removed with all it holds.
class TTestFolder {
 public:
  TTestFolder() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    if (::mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = Pattern;
    ::chmod(FPath.c_str(), 0755);
  }
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;
  ~TTestFolder() {
    std::error_code Ignored;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, Ignored);
    std::filesystem::remove_all(FPath, Ignored);
  }
  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& Name) const { return FPath + "/" + Name; }

 private:
  std::string FPath;
};

// A file system of its own, 64 KiB large and so soon full, mounted on a fresh folder for
// the object's lifetime: only root may mount one, and Mounted() says whether it was.
class TSmallFileSystem {
 public:
  TSmallFileSystem()
      : FMounted(::geteuid() == 0 &&
                 ::mount("tmpfs", FFolder.Path().c_str(), "tmpfs", 0, "size=64k") == 0) {}
  TSmallFileSystem(const TSmallFileSystem&) = delete;
  TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;
  ~TSmallFileSystem() {
    if (FMounted) ::umount2(FFolder.Path().c_str(), MNT_DETACH);
  }
  bool Mounted() const { return FMounted; }
  const std::string& Path() const { return FFolder.Path(); }
  std::string operator/(const std::string& Name) const { return FFolder / Name; }

 private:
  TTestFolder FFolder;
  bool FMounted;
};

// Makes Folder the current folder for the object's lifetime.
class TInFolder {
 public:
  explicit TInFolder(const std::string& Folder) : FOld(std::filesystem::current_path()) {
    std::filesystem::current_path(Folder);
  }
  ~TInFolder() {
    std::error_code Ignored;
    std::filesystem::current_path(FOld, Ignored);
  }

 private:
  std::filesystem::path FOld;
};

// Sets an environment variable for the object's lifetime (nullptr: unset).
class TEnvironment {
 public:
  TEnvironment(const char* Name, const char* Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) FOld = Old, FHadOld = true;
    if (Value)
      ::setenv(Name, Value, 1);
    else
      ::unsetenv(Name);
  }
  ~TEnvironment() {
    if (FHadOld)
      ::setenv(FName.c_str(), FOld.c_str(), 1);
    else
      ::unsetenv(FName.c_str());
  }

 private:
  std::string FName, FOld;
  bool FHadOld = false;
};

// Without write access to Folder and to what it holds, as another user would see it, for
// the object's lifetime: of what it holds, only an entry open to all (mode o+w) stays
// writable. As root, whom modes do not stop, by acting as the user "nobody"; else by
// taking the write bits from the folder and from each of its entries not open to all.
class TNoWriteAccess {
 public:
  explicit TNoWriteAccess(const std::string& Folder) {
    if (::geteuid() == 0) {
      struct stat Info {};
      if (::stat(Folder.c_str(), &Info) == 0 && (Info.st_mode & S_IWOTH) &&
          ::chmod(Folder.c_str(), Info.st_mode & 07775) == 0)
        FTaken.emplace_back(Folder, Info.st_mode & 07777);
      if (::seteuid(65534) != 0) throw std::runtime_error("seteuid failed");
      FAsNobody = true;
      return;
    }
    std::error_code Ignored;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder, Ignored))
      if (!Entry.is_symlink(Ignored)) TakeWriteBits(Entry.path().string(), false);
    TakeWriteBits(Folder, true);
  }
  TNoWriteAccess(const TNoWriteAccess&) = delete;
  TNoWriteAccess& operator=(const TNoWriteAccess&) = delete;
  ~TNoWriteAccess() {
    if (FAsNobody && ::seteuid(0) != 0) std::abort();
    for (auto Taken = FTaken.rbegin(); Taken != FTaken.rend(); ++Taken)
      ::chmod(Taken->first.c_str(), Taken->second);
  }

 private:
  void TakeWriteBits(const std::string& Path, bool EvenIfOpenToAll) {
    struct stat Info {};
    if (::stat(Path.c_str(), &Info) != 0 || Info.st_uid != ::geteuid()) return;
    const mode_t Mode = Info.st_mode & 07777;
    if ((Mode & S_IWOTH) && !EvenIfOpenToAll) return;
    if (::chmod(Path.c_str(), Mode & ~mode_t{0222}) == 0) FTaken.emplace_back(Path, Mode);
  }

  std::vector<std::pair<std::string, mode_t>> FTaken;
  bool FAsNobody = false;
};

// A folder another user owns in which this user may write, with a file of this user's
// in it, the target a test must never see written: as root, a folder made in Parent
// and given to "nobody"; else a shared one such as /tmp. Target() is "" where there is
// none. The file goes with the object.
class TFolderOfAnotherUser {
 public:
  explicit TFolderOfAnotherUser(const std::string& Parent) {
    if (::geteuid() == 0) {
      const std::string Folder = Parent + "/theirs";
      std::filesystem::create_directory(Folder);
      FTarget = Folder + "/target";
      std::ofstream(FTarget) << "theirs";
      if (::chown(Folder.c_str(), 65534, 65534) != 0) throw std::runtime_error("chown failed");
      return;
    }
    for (const char* Folder : {"/tmp", "/var/tmp", "/dev/shm"}) {
      struct stat Info {};
      if (::stat(Folder, &Info) != 0 || !S_ISDIR(Info.st_mode) || Info.st_uid == ::geteuid() ||
          ::access(Folder, W_OK) != 0)
        continue;
      FTarget = std::string(Folder) + "/quorvel-test-" + std::to_string(::getpid()) + "-target";
      std::ofstream(FTarget) << "theirs";
      FShared = true;
      return;
    }
  }
  TFolderOfAnotherUser(const TFolderOfAnotherUser&) = delete;
  TFolderOfAnotherUser& operator=(const TFolderOfAnotherUser&) = delete;
  ~TFolderOfAnotherUser() {
    if (FShared) ::unlink(FTarget.c_str());
  }
  const std::string& Target() const { return FTarget; }

 private:
  std::string FTarget;
  bool FShared = false;
};

// The user a test's copies of the program act as, whom file modes stop as they stop
// anyone but root: as root, the user "nobody", to whom the folders named are given with
// all they hold; else this user, who owns them already. TActingAs acts as that user.
class TOrdinaryUser {
 public:
  explicit TOrdinaryUser(const std::vector<std::string>& Folders) : FNobody(::geteuid() == 0) {
    if (!FNobody) return;
    for (const std::string& Folder : Folders) {
      Give(Folder);
      for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
        Give(Entry.path().string());
    }
  }
  // Root runs the test, and the user is "nobody".
  bool IsNobody() const { return FNobody; }

 private:
  static void Give(const std::string& Path) {
    if (::lchown(Path.c_str(), 65534, 65534) != 0) throw std::runtime_error("chown failed");
  }

  bool FNobody;
};

// For the object's lifetime this process acts as User: as root, with the effective user
// and group "nobody"; else as itself. AsRunner does a thing as the test's runner again.
class TActingAs {
 public:
  explicit TActingAs(const TOrdinaryUser& User) : FSwitched(User.IsNobody()) { Leave(); }
  TActingAs(const TActingAs&) = delete;
  TActingAs& operator=(const TActingAs&) = delete;
  ~TActingAs() {
    if (FSwitched && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
  }
  template <typename TDo>
  void AsRunner(TDo&& Do) {
    if (FSwitched && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
    Do();
    Leave();
  }

 private:
  void Leave() {
    if (FSwitched && (::setegid(65534) != 0 || ::seteuid(65534) != 0))
      throw std::runtime_error("seteuid failed");
  }

  bool FSwitched;
};

// Files may grow to at most Bytes for the object's lifetime, as on a nearly full disk:
// a longer write fails with EFBIG.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit = FOld;
    Limit.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_FSIZE, &Limit);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }

 private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
};

inline std::string ReadBytes(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

inline void WriteBytes(const std::string& FileName, const std::string& Bytes) {
  std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
  Out << Bytes;
}

// The names of the folder's entries, in the order the folder lists them.
inline std::vector<std::string> Entries(const std::filesystem::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  return Names;
}

// The names of the folder's entries, sorted.
inline std::vector<std::string> SortedEntries(const std::filesystem::path& Folder) {
  std::vector<std::string> Names = Entries(Folder);
  std::sort(Names.begin(), Names.end());
  return Names;
}
