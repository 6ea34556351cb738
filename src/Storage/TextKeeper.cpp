#include "TextKeeper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "StorageMessages.h"
#include "Utils.h"

bool TFileIdentity::operator==(const TFileIdentity& Other) const {
  if (Exists != Other.Exists) return false;
  return !Exists ||
         (Device == Other.Device && Inode == Other.Inode && Size == Other.Size &&
          Modified.tv_sec == Other.Modified.tv_sec && Modified.tv_nsec == Other.Modified.tv_nsec);
}

TFileIdentity FileIdentity(const std::string& FileName) {
  struct stat Info {};
  if (::stat(FileName.c_str(), &Info) != 0) return {};
  return {true, Info.st_dev, Info.st_ino, Info.st_size, Info.st_mtim};
}

TTextKeeper::TTextKeeper(std::string DataFileName)
    : FDataFile(DataFileName), FJournal(DataFileName) {}

std::optional<std::string> TTextKeeper::Load() {
  FSeen = FileIdentity(FileName());
  FFileText.reset();
  std::optional<std::string> Text = FDataFile.Load();
  FFileText = Text ? *Text : "";
  return Text;
}

std::optional<std::string> TTextKeeper::JournalLeftBehind() {
  std::optional<std::string> Left = FJournal.TextLeftBehind();
  if (Left && Left == FFileText) {
    FJournal.Remove();
    return std::nullopt;
  }
  FJournalOffered = Left.has_value();
  return Left;
}

void TTextKeeper::Restored(const std::string& Text) {
  FJournalOffered = false;
  UpdateJournal(Text);
}

std::string TTextKeeper::KeepAside(const std::string& Text) {
  std::string Kept;
  std::string Message = RescueText(Text, FileName(), "", &Kept);
  if (Kept.empty()) return Message;
  FJournalOffered = false;
  FJournal.Remove();
  return "";
}

void TTextKeeper::UpdateJournal(const std::string& Text) {
  if (FJournalOffered) return;
  if (Text == FFileText) {
    FJournal.Remove();
    return;
  }
  try {
    FJournal.Write(Text);
  } catch (const TFileError&) {
  }
}

TSaveResult TTextKeeper::Save(const std::string& Text) {
  TSaveResult Result;
  const TFileIdentity Now = FileIdentity(FileName());
  const bool Untouched = Text == FFileText;  // nothing typed since Load or the last Save
  std::string Reason;
  if (FSeen && Now.Exists && !(Now == *FSeen)) {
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
      RemoveJournal();
      return Result;
    }
  }
  std::string Rescued;
  Result.Message = RescueText(Text, FileName(), Reason, &Rescued);
  Result.Safety = Rescued.empty() ? TTextSafety::Nowhere : TTextSafety::Rescued;
  if (Rescued.empty()) return Result;
  RemoveJournal();
  // A file that may be written in a folder that may not: rewritten in place, now that
  // the rescue file holds the text should that fail halfway. Only there: on a full
  // disk a rewrite would fail halfway.
  const std::string Folder = ExtractFolder(FileName());
  if (Now.Exists && Now == FSeen &&
      ::faccessat(AT_FDCWD, FileName().c_str(), W_OK, AT_EACCESS) == 0 &&
      ::faccessat(AT_FDCWD, Folder.empty() ? "." : Folder.c_str(), W_OK, AT_EACCESS) != 0) {
    try {
      FDataFile.SaveInPlace(Text);
      ::unlink(Rescued.c_str());
      Saved(Text);
      return TSaveResult{};
    } catch (const std::exception&) {
      // The rescue file holds the text, as the message says.
    }
  }
  return Result;
}

void TTextKeeper::Saved(const std::string& Text) {
  FSeen = FileIdentity(FileName());
  FFileText = Text;
  RemoveJournal();
}

void TTextKeeper::RemoveJournal() {
  if (!FJournalOffered) FJournal.Remove();
}
