#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

#include "DataFile.h"
#include "Journal.h"

// Where a close left the formula box's text.
enum class TTextSafety {
  InDataFile,  // the data file holds it
  Rescued,     // a new file in the rescue folder holds it
  Nowhere,     // neither: it is only in the window
};

struct TSaveResult {
  TTextSafety Safety = TTextSafety::InDataFile;
  std::string Message;  // for the user; empty when all went as it should
};

// A file as stat sees it, to tell whether someone else changed it.
struct TFileIdentity {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};
  bool operator==(const TFileIdentity& Other) const;
};
TFileIdentity FileIdentity(const std::string& FileName);

// Keeps the formula box's text safe: in the data file, in its journal while the
// window is in use, and in the rescue folder when the data file cannot take it.
class TTextKeeper {
 public:
  explicit TTextKeeper(std::string DataFileName);

  const std::string& FileName() const { return FDataFile.FileName(); }
  const TJournal& Journal() const { return FJournal; }

  // The data file's text (TDataFile::Load); remembers the file as it was seen here.
  // Throws TFileError.
  std::optional<std::string> Load();

  // The text that a copy now gone left in this data file's journal, when it differs
  // from what the data file holds; a journal that holds the data file's text is
  // removed. Call after Load. A journal offered so stays untouched by everything else
  // here until Restored or KeepAside has dealt with it.
  std::optional<std::string> JournalLeftBehind();
  // The offered journal's Text is in the box now: the journal is this copy's.
  void Restored(const std::string& Text);
  // Keeps Text aside as a new dated file in the rescue folder, then removes the
  // journal. Returns "" when that was done, else the message for the user (the
  // journal then stays).
  std::string KeepAside(const std::string& Text);

  // Brings the journal up to Text: written, or removed when the data file holds Text.
  // A journal that cannot be written is no error the user can act on: ignored.
  void UpdateJournal(const std::string& Text);

  // Saves Text as a close does: into the data file, unless that changed on the disk
  // since Load or the last Save saw it (by device, inode, size and modification time,
  // or it appeared where there was none: another copy or program wrote it, and
  // replacing it would lose that text) or cannot be written; then into the rescue
  // folder, and a data file that may be written in a folder that may not is then
  // rewritten in place. A text that is what the data file held needs no rescue: a
  // failure is only told. The journal is removed once the text is safe. Never throws.
  TSaveResult Save(const std::string& Text);

 private:
  // The data file holds Text now.
  void Saved(const std::string& Text);
  // Removes the journal unless it is one offered and not yet dealt with.
  void RemoveJournal();

  TDataFile FDataFile;
  TJournal FJournal;
  std::optional<TFileIdentity> FSeen;    // the data file as Load or the last Save left it
  std::optional<std::string> FFileText;  // the text the data file holds then, when known
  bool FJournalOffered = false;          // JournalLeftBehind's journal awaits a choice
};
