#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestFolder.h"

// A folder of its own for one test, removed afterwards.
class TTempFolder {
 public:
  TTempFolder() {
    static int Count = 0;
    Path = std::filesystem::temp_directory_path() /
           ("quorvel-base-" + std::to_string(::getpid()) + "-" + std::to_string(++Count));
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~TTempFolder() {
    std::error_code Ignored;
    std::filesystem::permissions(Path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, Ignored);
    std::filesystem::remove_all(Path, Ignored);
  }
  std::string operator/(const std::string& Name) const { return (Path / Name).string(); }

  std::filesystem::path Path;
};

inline void WriteFile(const std::string& FileName, const std::string& Data) {
  std::ofstream(FileName, std::ios::binary) << Data;
}

inline std::string ReadFile(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// The names of the folder's entries.
inline std::vector<std::string> Entries(const std::filesystem::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  return Names;
}

// The lines of a text, without their line breaks.
inline std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    if (End == std::string::npos) End = Text.size();
    std::string Line = Text.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Result.push_back(Line);
    Start = End + 1;
  }
  return Result;
}

// The keys of Section in the file's text, in file order.
inline std::vector<std::string> KeysOf(const std::string& Text, const std::string& Section) {
  std::vector<std::string> Keys;
  bool Inside = false;
  for (const std::string& Line : Lines(Text)) {
    if (!Line.empty() && Line.front() == '[') {
      Inside = Line == "[" + Section + "]";
    } else if (Inside && Line.find('=') != std::string::npos) {
      Keys.push_back(Line.substr(0, Line.find('=')));
    }
  }
  return Keys;
}

// Makes Folder and the files in it unwritable for this process while it lives:
// by their modes, or for the superuser, whom modes do not bind, by taking on the
// effective user "nobody".
class TReadOnlyLocation {
 public:
  explicit TReadOnlyLocation(const std::filesystem::path& Folder) : Folder(Folder) {
    if (::geteuid() == 0) {
      AsNobody = ::seteuid(65534) == 0;
      return;
    }
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
      ::chmod(Entry.path().c_str(), 0444);
    ::chmod(Folder.c_str(), 0555);
  }
  ~TReadOnlyLocation() {
    if (AsNobody) {
      if (::seteuid(0) != 0) std::abort();
      return;
    }
    if (::geteuid() == 0) return;
    ::chmod(Folder.c_str(), 0755);
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
      ::chmod(Entry.path().c_str(), 0644);
  }
  TReadOnlyLocation(const TReadOnlyLocation&) = delete;
  TReadOnlyLocation& operator=(const TReadOnlyLocation&) = delete;

 private:
  std::filesystem::path Folder;
  bool AsNobody = false;
};
