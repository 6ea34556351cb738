#include "Journal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "FileSystem.h"
#include "StorageMessages.h"
#include "Utils.h"

namespace {

constexpr const char* JournalMark = "Quorvel journal 2\n";
constexpr const char* FirstJournalMark = "Quorvel journal 1\n";
constexpr const char* JournalSuffix = ".journal";

std::string FirstLine(const std::string& FileName) {
  std::ifstream In(FileName);
  std::string Line;
  std::getline(In, Line);
  return Line;
}

// The process's start time in clock ticks after boot; "" when it does not run, also
// when it has ended and waits to be reaped.
std::string StartTime(long Pid) {
  const std::string Stat = FirstLine("/proc/" + std::to_string(Pid) + "/stat");
  // pid (comm) state ppid ...: comm may hold blanks and parentheses; start time is
  // the 22nd field, the 20th after comm.
  const std::size_t Close = Stat.rfind(')');
  if (Close == std::string::npos) return "";
  std::istringstream Fields(Stat.substr(Close + 1));
  std::string State;
  if (!(Fields >> State) || State == "Z" || State == "X") return "";
  std::string Field;
  for (int I = 1; I < 20 && Fields >> Field; ++I) {
  }
  return Fields ? Field : "";
}

std::string Hex64(std::uint64_t Value) {
  char Text[17];
  std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(Value));
  return Text;
}

// FNV-1a: a stable name for a text, the same in every run.
std::uint64_t Hash(const std::string& Text) {
  std::uint64_t Value = 14695981039346656037ull;
  for (unsigned char C : Text) Value = (Value ^ C) * 1099511628211ull;
  return Value;
}

// The current folder at any length of its path; "" when it cannot be had.
std::string CurrentFolder() {
  std::unique_ptr<char, decltype(&std::free)> Folder(::getcwd(nullptr, 0), &std::free);
  return Folder ? std::string(Folder.get()) : std::string();
}

std::string SeenText(const std::optional<TFileIdentity>& Seen) {
  if (!Seen) return "?";
  if (!Seen->Exists) return "-";
  return std::to_string(Seen->Device) + ":" + std::to_string(Seen->Inode) + ":" +
         std::to_string(Seen->Size) + ":" + std::to_string(Seen->Modified.tv_sec) + ":" +
         std::to_string(Seen->Modified.tv_nsec);
}

std::optional<TFileIdentity> SeenFrom(const std::string& Text) {
  if (Text == "-") return TFileIdentity{};
  unsigned long long Device = 0, Inode = 0;
  long long Size = 0, Seconds = 0, Nanoseconds = 0;
  if (std::sscanf(Text.c_str(), "%llu:%llu:%lld:%lld:%lld", &Device, &Inode, &Size, &Seconds,
                  &Nanoseconds) != 5)
    return std::nullopt;
  TFileIdentity Seen;
  Seen.Exists = true;
  Seen.Device = static_cast<dev_t>(Device);
  Seen.Inode = static_cast<ino_t>(Inode);
  Seen.Size = static_cast<off_t>(Size);
  Seen.Modified.tv_sec = static_cast<time_t>(Seconds);
  Seen.Modified.tv_nsec = static_cast<long>(Nanoseconds);
  return Seen;
}

// True when the two names lead to one folder (a link, a variable set twice).
bool SameFolder(const std::string& A, const std::string& B) {
  if (A == B) return true;
  struct stat InfoA {
  }, InfoB{};
  return ::stat(A.c_str(), &InfoA) == 0 && ::stat(B.c_str(), &InfoB) == 0 &&
         InfoA.st_dev == InfoB.st_dev && InfoA.st_ino == InfoB.st_ino;
}

// The names in Folder that begin with Prefix and end in ".journal".
std::vector<std::string> NamesIn(const std::string& Folder, const std::string& Prefix) {
  std::vector<std::string> Names;
  DIR* Listing = ::opendir(Folder.c_str());
  if (!Listing) return Names;
  while (const dirent* Entry = ::readdir(Listing)) {
    const std::string Name = Entry->d_name;
    if (Name.starts_with(Prefix) && Name.ends_with(JournalSuffix)) Names.push_back(Name);
  }
  ::closedir(Listing);
  return Names;
}

// A journal of DataFilePath as its file holds it; std::nullopt for a file that is no
// such journal.
struct TParsed {
  std::string Writer;  // "<pid> <start time> <boot id>"
  long Pid = 0;
  std::optional<TFileIdentity> Seen;
  std::string Text;
};
std::optional<TParsed> Parse(const std::string& Bytes, const std::string& DataFilePath) {
  const bool First = Bytes.starts_with(FirstJournalMark);
  if (!First && !Bytes.starts_with(JournalMark)) return std::nullopt;
  const std::size_t MarkLength = std::strlen(JournalMark);
  const std::size_t HeaderEnd = Bytes.find('\n', MarkLength);
  if (HeaderEnd == std::string::npos) return std::nullopt;
  std::istringstream Header(Bytes.substr(MarkLength, HeaderEnd - MarkLength));
  TParsed Parsed;
  std::string Start, Boot, Seen = "?";
  std::size_t PathLength = 0;
  if (!(Header >> Parsed.Pid >> Start >> Boot)) return std::nullopt;
  if (!First && !(Header >> Seen)) return std::nullopt;
  if (!(Header >> PathLength)) return std::nullopt;
  const std::size_t PathStart = HeaderEnd + 1;
  if (PathLength != DataFilePath.size() ||
      Bytes.compare(PathStart, PathLength, DataFilePath) != 0 ||
      Bytes.size() <= PathStart + PathLength || Bytes[PathStart + PathLength] != '\n')
    return std::nullopt;
  Parsed.Writer = std::to_string(Parsed.Pid) + " " + Start + " " + Boot;
  Parsed.Seen = SeenFrom(Seen);
  Parsed.Text = DecodeDataFile(Bytes.substr(PathStart + PathLength + 1)).Text;
  return Parsed;
}

}  // namespace

std::string ProcessIdentity(long Pid) {
  return std::to_string(Pid) + " " + StartTime(Pid) + " " +
         FirstLine("/proc/sys/kernel/random/boot_id");
}

std::vector<std::string> JournalFolders() {
  std::vector<std::string> Folders;
  try {
    Folders.push_back(UserDataFolder(false));
  } catch (const TFileError&) {
  }
  if (const std::string State = UserFolder(TUserFolder::State); !State.empty())
    Folders.push_back(State + "/quorvel");
  if (const char* Runtime = std::getenv("XDG_RUNTIME_DIR"); Runtime && Runtime[0] == '/')
    Folders.push_back(std::string(Runtime) + "/quorvel");
  return Folders;
}

TJournal::TJournal(const std::string& DataFileName) : TJournal(DataFileName, JournalFolders()) {}

TJournal::TJournal(const std::string& DataFileName, std::vector<std::string> Folders)
    : FFolders(std::move(Folders)), FIdentity(ProcessIdentity(::getpid())) {
  if (!DataFileName.empty() && DataFileName[0] == '/') {
    FDataFilePath = DataFileName;
  } else if (const std::string Folder = CurrentFolder(); !Folder.empty()) {
    FDataFilePath = (Folder == "/" ? "" : Folder) + "/" + DataFileName;
  }
  if (!FDataFilePath.empty() && !FFolders.empty()) FFileName = FFolders.front() + "/" + Name();
}

std::string TJournal::Name() const {
  // The path's hash keeps the data files apart, the writer's keeps the copies apart.
  return "." + ExtractBaseName(FDataFilePath) + "-" + Hex64(Hash(FDataFilePath)) + "-" +
         Hex64(Hash(FIdentity)) + JournalSuffix;
}

void TJournal::Write(const std::string& Text, const std::optional<TFileIdentity>& DataFileSeen) {
  if (FDataFilePath.empty()) throw TFileError(NoDataFilePathText());
  if (FFolders.empty()) throw TFileError(NoHomeFolderText());
  const std::string Bytes = JournalMark + FIdentity + " " + SeenText(DataFileSeen) + " " +
                            std::to_string(FDataFilePath.size()) + "\n" + FDataFilePath + "\n" +
                            EncodeDataFile(Text);
  std::string Reasons;
  for (const std::string& Folder : FFolders) {
    const std::string FileName = Folder + "/" + Name();
    TFileResult Written = MakeFolders(Folder, 0700);
    if (Written.Ok()) Written = WriteFileAtomically(FileName, Bytes, 0600);
    if (Written.Ok()) {
      FFileName = FileName;
      for (const std::string& Other : FFolders)
        if (!SameFolder(Other, Folder)) ::unlink((Other + "/" + Name()).c_str());
      return;
    }
    // What this copy left there before stays until a later folder takes the new text:
    // where none does, it is the last text a crash would leave.
    if (!Reasons.empty()) Reasons += "; ";
    Reasons += "\"" + Written.Path + "\": " + std::strerror(Written.Error);
  }
  throw TFileError(Reasons);
}

void TJournal::Remove() {
  if (FDataFilePath.empty()) return;
  for (const std::string& Folder : FFolders) ::unlink((Folder + "/" + Name()).c_str());
}

std::vector<TJournalLeft> TJournal::LeftBehind() const {
  std::vector<TJournalLeft> Left;
  if (FDataFilePath.empty()) return Left;
  // Also the one journal per data file of the first format.
  const std::string Prefix =
      "." + ExtractBaseName(FDataFilePath) + "-" + Hex64(Hash(FDataFilePath));
  std::vector<std::pair<std::size_t, TJournalLeft>> Found;  // with its folder's place
  for (auto At = FFolders.begin(); At != FFolders.end(); ++At) {
    const std::string& Folder = *At;
    if (std::any_of(FFolders.begin(), At,
                    [&](const std::string& Earlier) { return SameFolder(Earlier, Folder); }))
      continue;
    for (const std::string& Name : NamesIn(Folder, Prefix)) {
      const std::string FileName = Folder + "/" + Name;
      std::string Bytes;
      if (!ReadWholeFile(FileName, Bytes).Ok()) continue;
      std::optional<TParsed> Parsed = Parse(Bytes, FDataFilePath);
      if (!Parsed || ProcessIdentity(Parsed->Pid) == Parsed->Writer) continue;
      struct stat Info {};
      if (::stat(FileName.c_str(), &Info) != 0) continue;
      Found.push_back({static_cast<std::size_t>(At - FFolders.begin()),
                       {FileName, std::move(Parsed->Text), Parsed->Seen, Info.st_mtim}});
    }
  }
  // Of one moment by a coarse clock, a later folder's first: a copy writes there when an
  // earlier folder cannot take its journal, whose older one may then stay behind.
  std::sort(Found.begin(), Found.end(), [](const auto& A, const auto& B) {
    const timespec& WhenA = A.second.Written;
    const timespec& WhenB = B.second.Written;
    if (WhenA.tv_sec != WhenB.tv_sec) return WhenA.tv_sec > WhenB.tv_sec;
    if (WhenA.tv_nsec != WhenB.tv_nsec) return WhenA.tv_nsec > WhenB.tv_nsec;
    if (A.first != B.first) return A.first > B.first;
    return A.second.FileName < B.second.FileName;
  });
  for (auto& [Place, Journal] : Found) Left.push_back(std::move(Journal));
  return Left;
}

std::optional<std::string> TJournal::TextLeftBehind() const {
  std::vector<TJournalLeft> Left = LeftBehind();
  if (Left.empty()) return std::nullopt;
  return std::move(Left.front().Text);
}
