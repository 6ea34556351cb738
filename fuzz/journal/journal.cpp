// Hostile bytes as the journal a crashed window left behind: read for the text it
// keeps, which is clean UTF-8 no larger than a replacement for every byte. Then the
// bytes' text written as a journal and read back: nothing while its writer runs, the
// text as written once the writer is gone, nothing for another data file.
#include "Journal.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "DataFile.h"
#include "FuzzSupport.h"
#include "TestFolder.h"
#include "Utils.h"

namespace {

const std::string Mark = "Quorvel journal 2\n";
const std::string FirstFormatMark = "Quorvel journal 1\n";  // still read

constexpr TInvariants Check("journal");

// Journal with its writer's start time changed: the journal of a process now gone.
std::string LeftBehind(const std::string& Journal) {
  const std::size_t Pid = Journal.find(' ', Mark.size());
  const std::size_t Start = Journal.find(' ', Pid + 1);
  return Journal.substr(0, Pid + 1) + "gone" + Journal.substr(Start);
}

// A rescue folder of this run's own: the folder the program's journals go to.
std::string OwnRescueFolder() {
  const std::string Base = ScratchName("");
  ::setenv("XDG_DATA_HOME", Base.c_str(), 1);
  return UserDataFolder();
}

// The journals of two data files, in the rescue folder of this run.
struct TJournals {
  ~TJournals() {
    ::rmdir(Folder.c_str());
    ::rmdir(Folder.substr(0, Folder.rfind('/')).c_str());
  }
  const std::string Folder = OwnRescueFolder();  // before the journals, which name it
  TJournal Mine{"/quorvel-fuzz/quorvel.dat"};
  TJournal Other{"/quorvel-fuzz/other.dat"};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static TJournals Journals;
  Check(Journals.Mine.FileName().compare(0, Journals.Folder.size(), Journals.Folder) == 0,
        "the journals are in the run's own folder");
  TJournal& Mine = Journals.Mine;
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);

  // 1. Read it as a journal left behind.
  WriteBytes(Mine.FileName(), Bytes);
  if (const std::optional<std::string> Text = Mine.TextLeftBehind()) {
    Check(Bytes.starts_with(Mark) || Bytes.starts_with(FirstFormatMark),
          "a journal starts with its mark");
    Check(IsUtf8(*Text) && Text->find('\r') == std::string::npos,
          "the text is UTF-8 with line feeds");
    Check(Text->size() <= 3 * Bytes.size(), "the text is at most three bytes a byte");
  }

  // 2. Write the bytes' text as a journal and read it back.
  const std::string Text = DecodeDataFile(Bytes).Text;
  try {
    Mine.Write(Text);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s\n", Error.what());
    Check(false, "a journal in a writable folder is written");
  }
  Check(!Mine.TextLeftBehind(), "a journal whose writer runs is not left behind");
  const std::string Written = ReadBytes(Mine.FileName());
  WriteBytes(Mine.FileName(), LeftBehind(Written));
  const std::optional<std::string> Back = Mine.TextLeftBehind();
  Check(Back && *Back == WithoutByteOrderMark(Text), "a journal left behind gives its text");
  WriteBytes(Journals.Other.FileName(), LeftBehind(Written));
  Check(!Journals.Other.TextLeftBehind(), "a journal of another data file is not read");
  Mine.Remove();
  Journals.Other.Remove();
  Check(!Mine.TextLeftBehind(), "a removed journal is gone");
  return 0;
}
