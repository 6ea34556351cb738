#include "Journal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "DataFile.h"
#include "FileSystem.h"
#include "Utils.h"

namespace {

constexpr const char* JournalMark = "Quorvel journal 1\n";

std::string FirstLine(const std::string& FileName) {
  std::ifstream In(FileName);
  std::string Line;
  std::getline(In, Line);
  return Line;
}

// The process's start time in clock ticks after boot; "" when it does not run.
std::string StartTime(long Pid) {
  const std::string Stat = FirstLine("/proc/" + std::to_string(Pid) + "/stat");
  // pid (comm) state ppid ...: comm may hold blanks and parentheses; start time is
  // the 22nd field, the 20th after comm.
  const std::size_t Close = Stat.rfind(')');
  if (Close == std::string::npos) return "";
  std::istringstream Fields(Stat.substr(Close + 1));
  std::string Field;
  for (int I = 0; I < 20 && Fields >> Field; ++I) {
  }
  return Fields ? Field : "";
}

std::string Hex64(std::uint64_t Value) {
  char Text[17];
  std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(Value));
  return Text;
}

// FNV-1a: a stable name for a path, the same in every run.
std::uint64_t PathHash(const std::string& Path) {
  std::uint64_t Hash = 14695981039346656037ull;
  for (unsigned char C : Path) Hash = (Hash ^ C) * 1099511628211ull;
  return Hash;
}

}  // namespace

std::string ProcessIdentity(long Pid) {
  return std::to_string(Pid) + " " + StartTime(Pid) + " " +
         FirstLine("/proc/sys/kernel/random/boot_id");
}

TJournal::TJournal(const std::string& DataFileName) {
  FDataFilePath = DataFileName;
  if (DataFileName.empty() || DataFileName[0] != '/') {
    std::string Folder(4096, '\0');
    if (::getcwd(Folder.data(), Folder.size()) != nullptr) {
      Folder.resize(Folder.find('\0'));
      FDataFilePath = (Folder == "/" ? "" : Folder) + "/" + DataFileName;
    }
  }
  try {
    FFileName = UserDataFolder(false) + "/." + ExtractBaseName(FDataFilePath) + "-" +
                Hex64(PathHash(FDataFilePath)) + ".journal";
  } catch (const TFileError&) {
    // No home folder: no journal.
  }
}

void TJournal::Write(const std::string& Text) {
  if (FFileName.empty()) throw TFileError("No folder for the journal");
  UserDataFolder();
  const TFileResult Written =
      WriteFileAtomically(FFileName, JournalMark + ProcessIdentity(::getpid()) + " " +
                                         std::to_string(FDataFilePath.size()) + "\n" +
                                         FDataFilePath + "\n" + EncodeDataFile(Text));
  if (!Written.Ok())
    throw TFileError("Cannot write \"" + Written.Path + "\": " + std::strerror(Written.Error));
}

void TJournal::Remove() {
  if (!FFileName.empty()) ::unlink(FFileName.c_str());
}

std::optional<std::string> TJournal::TextLeftBehind() const {
  if (FFileName.empty()) return std::nullopt;
  std::string Bytes;
  if (!ReadWholeFile(FFileName, Bytes).Ok()) return std::nullopt;
  const std::string Mark = JournalMark;
  if (Bytes.compare(0, Mark.size(), Mark) != 0) return std::nullopt;
  const std::size_t HeaderEnd = Bytes.find('\n', Mark.size());
  if (HeaderEnd == std::string::npos) return std::nullopt;
  std::istringstream Header(Bytes.substr(Mark.size(), HeaderEnd - Mark.size()));
  long Pid = 0;
  std::string Start, Boot;
  std::size_t PathLength = 0;
  if (!(Header >> Pid >> Start >> Boot >> PathLength)) return std::nullopt;
  const std::size_t PathStart = HeaderEnd + 1;
  if (Bytes.compare(PathStart, PathLength, FDataFilePath) != 0 ||
      PathLength != FDataFilePath.size() || Bytes.size() <= PathStart + PathLength ||
      Bytes[PathStart + PathLength] != '\n')
    return std::nullopt;
  if (ProcessIdentity(Pid) == std::to_string(Pid) + " " + Start + " " + Boot) return std::nullopt;
  return DecodeDataFile(Bytes.substr(PathStart + PathLength + 1)).Text;
}
