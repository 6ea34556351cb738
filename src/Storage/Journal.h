#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "DataFile.h"

// A copy of the formula box's text kept on the disk while the window is in use, so
// that a crash or a kill loses no more than the last moment's typing. Each running
// copy keeps its own journal per data file, so that copies of different sessions in
// one folder never overwrite each other's; it lies in the first journal folder
// (JournalFolders) that takes it, named from the data file's absolute path and the
// writer's process identity, and records both.
//
// On disk: the line "Quorvel journal 2", then "<pid> <start time> <boot id> <seen>
// <length>" (the writer's process identity (ProcessIdentity), the data file as the
// writer last read or wrote it ("-" for none, "?" unknown, else
// "<device>:<inode>:<size>:<seconds>:<nanoseconds>" of its modification), the length
// of the path in bytes), then the path and a line feed, then the text in the data
// file's bytes (DataFile.h). Journals of the first format ("Quorvel journal 1", no
// <seen>, one per data file) are still read.

// The folders journals are kept in, the first one written first: the rescue folder
// (UserDataFolder), then "quorvel" in the user's state folder ($XDG_STATE_HOME, else
// ~/.local/state), then "quorvel" in $XDG_RUNTIME_DIR when that is set. Those that
// cannot be named are left out. Creates nothing.
std::vector<std::string> JournalFolders();

// A journal that a copy now gone left behind.
struct TJournalLeft {
  std::string FileName;  // the journal's file
  std::string Text;
  std::optional<TFileIdentity> DataFileSeen;  // as its writer last saw it; unknown: none
  timespec Written{};                         // when the journal was last written
};

class TJournal {
 public:
  // DataFileName relative to the current folder, or absolute; journals in Folders
  // (JournalFolders() by default).
  explicit TJournal(const std::string& DataFileName);
  TJournal(const std::string& DataFileName, std::vector<std::string> Folders);

  // The data file's absolute path; "" when it cannot be named (the current folder
  // cannot be read back): there is then no journal.
  const std::string& DataFilePath() const { return FDataFilePath; }
  // This copy's journal file: where the last Write put it, else in the first folder;
  // "" when there is no folder or no path.
  const std::string& FileName() const { return FFileName; }

  // Replaces this copy's journal with Text, atomically, with mode 0600: in the first
  // folder that takes it (made as needed), and removes this copy's journal from the
  // other folders. DataFileSeen is recorded as the data file this text was made
  // from. Throws TFileError, naming the reasons, when no folder takes it; this copy's
  // journal then stays as it was.
  void Write(const std::string& Text,
             const std::optional<TFileIdentity>& DataFileSeen = std::nullopt);
  // Removes this copy's journal from every folder; never throws.
  void Remove();

  // The journals for this data file, in every folder, whose writer has ended
  // (a zombie has ended), newest first (of one moment, a later folder's first); none
  // of a running copy, none that records another path or cannot be read.
  std::vector<TJournalLeft> LeftBehind() const;
  // The newest of them's text; std::nullopt when there is none.
  std::optional<std::string> TextLeftBehind() const;

 private:
  std::string Name() const;  // this copy's journal's name in a folder

  std::string FDataFilePath;
  std::vector<std::string> FFolders;
  std::string FIdentity;  // ProcessIdentity(getpid())
  std::string FFileName;
};

// The process as a journal records it: "<pid> <start time> <boot id>"; a process that
// records the same is that one and still runs. A process that has ended but is not yet
// reaped (a zombie) records no start time.
std::string ProcessIdentity(long Pid);
