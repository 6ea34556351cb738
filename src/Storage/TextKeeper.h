#pragma once

#include <chrono>
#include <functional>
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

// Keeps the formula box's text safe: in the data file, in its journal while the
// window is in use, and in the rescue folder when the data file cannot take it.
class TTextKeeper {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  // Clock paces the journal (JournalDelay).
  explicit TTextKeeper(std::string DataFileName, TClock Clock = std::chrono::steady_clock::now);
  TTextKeeper(std::string DataFileName, TJournal Journal,
              TClock Clock = std::chrono::steady_clock::now);

  const std::string& FileName() const { return FDataFile.FileName(); }
  const TJournal& Journal() const { return FJournal; }

  // The data file's text (TDataFile::Load); remembers the file as it was seen here.
  // Throws TFileError.
  std::optional<std::string> Load();

  // The text of the newest journal that a copy now gone left for this data file, when
  // it differs from what the data file holds (after a failed Load, always); journals
  // that hold the data file's text are removed, and the older ones are kept aside as
  // KeepAside does (JournalsKeptAside counts them). Call after Load. The journal
  // offered so stays untouched until Restored or KeepAside has dealt with it.
  std::optional<std::string> JournalLeftBehind();
  // How many journals the last JournalLeftBehind kept aside.
  int JournalsKeptAside() const { return FKeptAside; }
  // The data file holds other bytes than when the offered journal was written:
  // another program changed it since, and a restore keeps its text aside.
  bool DataFileChangedSinceJournal() const;
  // The offered journal's Text is in the box now: this copy's journal takes it, and
  // the offered one goes. A data file changed since the journal was written first
  // has its text kept aside in the rescue folder, or, where that fails, is not
  // replaced at the close (Save rescues instead). Returns "" or the message for the
  // user.
  std::string Restored(const std::string& Text);
  // Keeps Text aside as a new dated file in the rescue folder, then removes the
  // offered journal. Returns "" when that was done, else the message for the user (the
  // journal then stays, for the next start). Either way this copy's journal follows
  // the box's text from then on.
  std::string KeepAside(const std::string& Text);

  // The box's text changed: how long to wait before UpdateJournal. A second after the
  // last change, so that writing does not slow typing, but at most five seconds after
  // the first change not yet journaled, however the typing goes on.
  std::chrono::milliseconds JournalDelay();
  // Brings the journal up to Text: written, or removed when the data file holds Text.
  // Returns the message for the user the first time no journal could be written (nor
  // fall back anywhere), else "".
  std::string UpdateJournal(const std::string& Text);

  // Saves Text as a close does: into the data file, unless that changed on the disk
  // since Load or the last Save saw it (by device, inode, size and modification time,
  // or it appeared where there was none: another copy or program wrote it, and
  // replacing it would lose that text) or cannot be written; then into the rescue
  // folder, and a data file that may be written in a folder that may not is then
  // rewritten in place. A text that is what the data file held needs no rescue: a
  // failure is only told. This copy's journal is removed once the text is safe.
  // Never throws.
  TSaveResult Save(const std::string& Text);

 private:
  // The data file holds Text now.
  void Saved(const std::string& Text);

  TDataFile FDataFile;
  TJournal FJournal;
  TClock FClock;
  std::optional<TFileIdentity> FSeen;    // the data file as Load or the last Save left it
  std::optional<std::string> FFileText;  // the text the data file holds then, when known
  std::optional<TJournalLeft> FOffered;  // JournalLeftBehind's journal awaiting a choice
  int FKeptAside = 0;
  bool FKeepDataFile = false;  // its text could not be kept aside: never replaced
  // The first change since the journal was last brought up to date.
  std::optional<std::chrono::steady_clock::time_point> FFirstChange;
  bool FJournalFailureTold = false;
};
