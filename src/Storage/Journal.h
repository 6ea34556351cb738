#pragma once

#include <optional>
#include <string>

// A copy of the formula box's text kept on the disk while the window is in use, so
// that a crash or a kill loses no more than the last moment's typing. One journal per
// data file, in the rescue folder (UserDataFolder()), named from the data file's
// absolute path, which it records together with the process that wrote it.
//
// On disk: the line "Quorvel journal 1", then "<pid> <start time> <boot id> <length>"
// (the writer's process id, its start time in clock ticks after boot, the system's
// boot id, the length of the path in bytes), then the path and a line feed, then the
// text in the data file's bytes (DataFile.h).
class TJournal {
 public:
  // DataFileName relative to the current folder, or absolute.
  explicit TJournal(const std::string& DataFileName);

  const std::string& DataFilePath() const { return FDataFilePath; }
  // The journal's file name; "" when the rescue folder cannot be named.
  const std::string& FileName() const { return FFileName; }

  // Replaces the journal with Text atomically. Throws TFileError.
  void Write(const std::string& Text);
  // Removes the journal, when there is one; never throws.
  void Remove();

  // The text of a journal for this data file that a process now gone left behind;
  // std::nullopt when there is none, when its writer still runs, or when it records
  // another path or cannot be read.
  std::optional<std::string> TextLeftBehind() const;

 private:
  std::string FDataFilePath;
  std::string FFileName;
};

// This process as a journal records it: "<pid> <start time> <boot id>"; a process
// that records the same is this one or still runs.
std::string ProcessIdentity(long Pid);
