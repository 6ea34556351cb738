#include "TextKeeper.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "StorageMessages.h"
#include "Utils.h"

namespace {

using namespace std::chrono_literals;

constexpr auto JournalQuiet = 1s;    // after the last change
constexpr auto JournalLongest = 5s;  // after the first change not yet journaled

}  // namespace

TTextKeeper::TTextKeeper(std::string DataFileName, TClock Clock)
    : TTextKeeper(DataFileName, TJournal(DataFileName), std::move(Clock)) {}

TTextKeeper::TTextKeeper(std::string DataFileName, TJournal Journal, TClock Clock)
    : FDataFile(std::move(DataFileName)), FJournal(std::move(Journal)), FClock(std::move(Clock)) {}

std::optional<std::string> TTextKeeper::Load() {
  FSeen = FileIdentity(FileName());
  FFileText.reset();
  std::optional<std::string> Text = FDataFile.Load();
  FFileText = Text ? *Text : "";
  return Text;
}

std::optional<std::string> TTextKeeper::JournalLeftBehind() {
  FOffered.reset();
  FKeptAside = 0;
  for (TJournalLeft& Left : FJournal.LeftBehind()) {
    if (Left.Text == FFileText) {
      ::unlink(Left.FileName.c_str());
    } else if (!FOffered) {
      FOffered = std::move(Left);
    } else {
      // One text goes back into the box; every other dead copy's is kept aside now,
      // before anything could overwrite it.
      std::string Kept;
      RescueText(Left.Text, FileName(), "", &Kept);
      if (!Kept.empty()) {
        ::unlink(Left.FileName.c_str());
        ++FKeptAside;
      }
    }
  }
  if (!FOffered) return std::nullopt;
  return FOffered->Text;
}

bool TTextKeeper::DataFileChangedSinceJournal() const {
  return FOffered && FOffered->DataFileSeen && FSeen && FSeen->Exists && FFileText &&
         !(*FOffered->DataFileSeen == *FSeen);
}

std::string TTextKeeper::Restored(const std::string& Text) {
  if (!FOffered) return "";
  std::string Message;
  if (DataFileChangedSinceJournal()) {
    std::string Kept;
    const std::string Rescue = RescueText(*FFileText, FileName(), "", &Kept);
    if (Kept.empty()) {
      FKeepDataFile = true;
      Message = FileTextNotKeptText(FileName()) + Rescue;
    }
  }
  const TJournalLeft Offered = std::move(*FOffered);
  FOffered.reset();
  // This copy's journal first: the text is never on the disk nowhere.
  Message += UpdateJournal(Text);
  ::unlink(Offered.FileName.c_str());
  return Message;
}

std::string TTextKeeper::KeepAside(const std::string& Text) {
  std::string Kept;
  std::string Message = RescueText(Text, FileName(), "", &Kept);
  // The choice is made either way: the typing from now on is journaled, and a journal
  // that could not be kept aside stays for the next start.
  const std::optional<TJournalLeft> Offered = std::move(FOffered);
  FOffered.reset();
  if (Kept.empty()) return Message;
  if (Offered) ::unlink(Offered->FileName.c_str());
  return "";
}

std::chrono::milliseconds TTextKeeper::JournalDelay() {
  const auto Now = FClock();
  if (!FFirstChange) FFirstChange = Now;
  const auto Due = std::min(Now + JournalQuiet, *FFirstChange + JournalLongest);
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(Due - Now));
}

std::string TTextKeeper::UpdateJournal(const std::string& Text) {
  FFirstChange.reset();
  if (FOffered) return "";
  if (Text == FFileText) {
    FJournal.Remove();
    return "";
  }
  try {
    FJournal.Write(Text, FSeen);
    FJournalFailureTold = false;
    return "";
  } catch (const TFileError& Error) {
    if (FJournalFailureTold) return "";
    FJournalFailureTold = true;
    return JournalNotWrittenText(Error.what());
  }
}

TSaveResult TTextKeeper::Save(const std::string& Text) {
  TSaveResult Result;
  const TFileIdentity Now = FileIdentity(FileName());
  // Nothing typed since Load or the last Save; after a failed Load the box was empty.
  const bool Untouched = FFileText ? Text == *FFileText : Text.empty();
  const bool Changed = FKeepDataFile || (FSeen && Now.Exists && !(Now == *FSeen));
  std::string Reason;
  if (Changed) {
    Reason = ChangedOnDiskText(FileName());
  } else {
    try {
      FDataFile.Save(Text);
      Saved(Text);
      return Result;
    } catch (const std::exception& Error) {
      Reason = Error.what();
    }
    if (Untouched) {
      // The data file still holds the text: the failure is told, nothing is rescued.
      Result.Message = Reason;
      FJournal.Remove();
      return Result;
    }
  }
  std::string Rescued;
  Result.Message = RescueText(Text, FileName(), Reason, &Rescued);
  Result.Safety = Rescued.empty() ? TTextSafety::Nowhere : TTextSafety::Rescued;
  if (Rescued.empty()) return Result;
  FJournal.Remove();
  // A file that may be written in a folder that may not: rewritten in place, now that
  // the rescue file holds the text should that fail.
  const std::string Folder = ExtractFolder(FileName());
  if (!Changed && Now.Exists && Now == FSeen &&
      ::faccessat(AT_FDCWD, FileName().c_str(), W_OK, AT_EACCESS) == 0 &&
      ::faccessat(AT_FDCWD, Folder.empty() ? "." : Folder.c_str(), W_OK, AT_EACCESS) != 0) {
    try {
      FDataFile.SaveInPlace(Text);
      ::unlink(Rescued.c_str());
      Saved(Text);
      return TSaveResult{};
    } catch (const std::exception& Error) {
      // The rescue file holds the text, as the message says; the data file is as the
      // failure left it.
      Result.Message += "\n\n" + std::string(Error.what());
    }
  }
  return Result;
}

void TTextKeeper::Saved(const std::string& Text) {
  FSeen = FileIdentity(FileName());
  FFileText = Text;
  FJournal.Remove();
}
