#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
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

// Without write access to Folder (with FolderAndFiles, nor to the files in it) for the
// object's lifetime: as root (whom modes do not stop) by acting as the user "nobody",
// else by taking the write bits.
class TNoWriteAccess {
 public:
  enum TReach { FolderOnly, FolderAndFiles };
  explicit TNoWriteAccess(const std::string& Folder, TReach Reach = FolderOnly)
      : FFolder(Folder), FReach(Reach) {
    if (::geteuid() == 0) {
      if (::seteuid(65534) != 0) throw std::runtime_error("seteuid failed");
      FAsNobody = true;
      return;
    }
    if (FReach == FolderAndFiles)
      for (const auto& Entry : std::filesystem::directory_iterator(FFolder))
        ::chmod(Entry.path().c_str(), 0444);
    ::chmod(FFolder.c_str(), 0555);
  }
  TNoWriteAccess(const TNoWriteAccess&) = delete;
  TNoWriteAccess& operator=(const TNoWriteAccess&) = delete;
  ~TNoWriteAccess() {
    if (FAsNobody) {
      if (::seteuid(0) != 0) std::abort();
      return;
    }
    ::chmod(FFolder.c_str(), 0755);
    if (FReach == FolderAndFiles)
      for (const auto& Entry : std::filesystem::directory_iterator(FFolder))
        ::chmod(Entry.path().c_str(), 0644);
  }

 private:
  std::string FFolder;
  TReach FReach;
  bool FAsNobody = false;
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
