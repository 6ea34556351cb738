/*
 * Turns a data file's bytes into the text shown and back, and loads, saves and rescues that text.
 * Loading keeps the raw bytes when decoding them was lossy; the next save writes them to a backup
 * before it replaces the file, then forgets them. A failed load leaves a flag instead, which makes
 * the save read the file again and back up what it finds. Saving in place is refused while either
 * is pending. Failures of the file layer become TFileError, which the rescue path turns into a
 * message.
 */
#include "DataFile.h"

#include <iconv.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "FileSystem.h"
#include "StorageMessages.h"
#include "Utils.h"

namespace {

// The words of a failure (Messages.h), given the file's name and the system's reason.
using TMessage = std::string (*)(const std::string& FileName, const std::string& Reason);

[[noreturn]] void Fail(TMessage Message, const std::string& FileName, int Error) {
  throw TFileError(Message(FileName, std::strerror(Error)));
}

// Throws the failure of Result, if any, in the words of Message.
void Check(const TFileResult& Result, TMessage Message) {
  if (!Result.Ok()) Fail(Message, Result.Path, Result.Error);
}

// Bytes converted with iconv, or std::nullopt when they are not valid in From or a
// character has no exact counterpart in To.
std::optional<std::string> Convert(const char* To, const char* From, const std::string& Bytes) {
  iconv_t Cd = ::iconv_open(To, From);
  if (Cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string In = Bytes;
  std::string Out;
  char Buffer[4096];
  char* InPtr = In.data();
  std::size_t InLeft = In.size();
  bool Ok = true;
  bool Flushing = false;  // the last round, with no input, ends any shift state
  for (;;) {
    char* OutPtr = Buffer;
    std::size_t OutLeft = sizeof Buffer;
    std::size_t Result = Flushing ? ::iconv(Cd, nullptr, nullptr, &OutPtr, &OutLeft)
                                  : ::iconv(Cd, &InPtr, &InLeft, &OutPtr, &OutLeft);
    // Appended before the result is looked at: on E2BIG the buffer holds converted bytes, and the
    // next round fills it again from the start.
    Out.append(Buffer, static_cast<std::size_t>(OutPtr - Buffer));
    if (Result == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      Ok = false;
      break;
    }
    if (Result > 0) {  // irreversible conversions
      Ok = false;
      break;
    }
    if (Flushing) break;
    if (InLeft == 0) Flushing = true;
  }
  ::iconv_close(Cd);
  if (!Ok) return std::nullopt;
  return Out;
}

// A CR LF pair is one break and a CR alone is another, so "a\r\r\nb" gives "a\n\nb".
std::string WithLineFeeds(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\r') {
      Result += '\n';
      if (I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    } else {
      Result += Text[I];
    }
  }
  return Result;
}

bool IsSymbolicLink(const std::string& FileName) {
  struct stat Info {};
  return ::lstat(FileName.c_str(), &Info) == 0 && S_ISLNK(Info.st_mode);
}

std::string Timestamp() {
  std::time_t Now = std::time(nullptr);
  std::tm Local{};
  ::localtime_r(&Now, &Local);
  char Text[32];
  std::strftime(Text, sizeof Text, "%Y%m%d-%H%M%S", &Local);
  return Text;
}

// The whole file; std::nullopt when there is none. Throws TFileError.
std::optional<std::string> ReadDataBytes(const std::string& FileName) {
  std::string Bytes;
  const TFileResult Read = ReadWholeFile(FileName, Bytes);
  // Tested before Check, so that a file that is not there is no error.
  if (Read.Missing()) return std::nullopt;
  Check(Read, CannotReadText);
  return Bytes;
}

std::string WriteNewDataFile(const std::string& Stem, const std::string& Suffix,
                             const std::string& Bytes) {
  std::string Name;
  const TFileResult Written = WriteNewFile(Stem, Suffix, Bytes, Name);
  Check(Written, CannotWriteText);
  return Name;
}

}  // namespace

std::string DataFileNameFor(const std::string& ExeBaseName) {
  return ChangeFileExt(ExeBaseName, ".dat");
}

TDataText DecodeDataFile(const std::string& Bytes) {
  TDataText Result;
  // UTF-8 goes first, because its bytes can also pass as code page 932 and would then show as
  // other characters. Plain ASCII fits both and counts as Utf8.
  if (IsUtf8(Bytes)) {
    bool HasMark = Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    Result.Text = WithLineFeeds(HasMark ? Bytes.substr(3) : Bytes);
    Result.Encoding = TDataEncoding::Utf8;
  } else if (auto Decoded = Convert("UTF-8", "CP932", Bytes)) {
    // Valid code page 932 can still lose bytes: two codes may stand for one character, and only
    // one of them comes back. The comparison uses the text before its line breaks are changed, so
    // a lone CR or LF does not make a file lossy.
    auto Again = Convert("CP932", "UTF-8", *Decoded);
    Result.Text = WithLineFeeds(*Decoded);
    Result.Encoding = Again && *Again == Bytes ? TDataEncoding::Cp932 : TDataEncoding::Lossy;
  } else {
    Result.Text = WithLineFeeds(Utf8WithReplacements(Bytes));
    Result.Encoding = TDataEncoding::Lossy;
  }
  return Result;
}

std::string EncodeDataFile(const std::string& Text) {
  std::string Bytes;
  Bytes.reserve(Text.size() + Text.size() / 16);
  // Breaks are first brought to '\n', or the CR LF of "a\r\nb" would come out as CR CR LF.
  for (char C : WithLineFeeds(Text)) {
    if (C == '\n')
      Bytes += "\r\n";
    else
      Bytes += C;
  }
  return Bytes;
}

std::string UserDataFolder(bool Create) {
  const std::string Base = UserFolder(TUserFolder::Data);
  if (Base.empty()) throw TFileError(NoHomeFolderText());
  const std::string Folder = Base + "/quorvel";
  if (!Create) return Folder;
  const TFileResult Made = MakeFolders(Folder, 0700);
  if (!Made.Ok()) Fail(CannotMakeFolderText, Made.Path, Made.Error);
  return Folder;
}

bool TFileIdentity::operator==(const TFileIdentity& Other) const {
  if (Exists != Other.Exists) return false;
  return !Exists ||
         (Device == Other.Device && Inode == Other.Inode && Size == Other.Size &&
          Modified.tv_sec == Other.Modified.tv_sec && Modified.tv_nsec == Other.Modified.tv_nsec);
}

TFileIdentity FileIdentity(const std::string& FileName) {
  struct stat Info {};
  // stat follows links, so the identity is that of the target. Any failure, not just a missing
  // file, gives Exists false.
  if (::stat(FileName.c_str(), &Info) != 0) return {};
  return {true, Info.st_dev, Info.st_ino, Info.st_size, Info.st_mtim};
}

TDataFile::TDataFile(std::string FileName) : FFileName(std::move(FileName)) {}

std::optional<std::string> TDataFile::Load() {
  FOriginalBytes.reset();
  // Set before the read and cleared after it, so that an exception from ReadDataBytes leaves it
  // standing for Save.
  FLoadFailed = true;
  std::optional<std::string> Bytes = ReadDataBytes(FFileName);
  FLoadFailed = false;
  if (!Bytes) return std::nullopt;
  TDataText Decoded = DecodeDataFile(*Bytes);
  if (Decoded.Encoding == TDataEncoding::Lossy) FOriginalBytes = std::move(*Bytes);
  return std::move(Decoded.Text);
}

void TDataFile::Save(const std::string& Text) {
  if (FLoadFailed) {
    // The text shown is not the file's: its bytes are kept before it is replaced,
    // and a file that still cannot be read is not replaced at all: the text could
    // not be written.
    std::string Bytes;
    const TFileResult Read = ReadWholeFile(FFileName, Bytes);
    if (!Read.Ok() && !Read.Missing()) Fail(CannotWriteText, FFileName, Read.Error);
    // Kept without decoding: even bytes that would decode cleanly are not the text about to
    // replace them.
    if (!Read.Missing()) FOriginalBytes = std::move(Bytes);
    FLoadFailed = false;
  }
  if (FOriginalBytes) {
    // The order matters: if the backup fails, this throws with the data file untouched and the
    // bytes still owed, so the next Save tries again. Once the backup is written, a failure below
    // does not lead to a second one.
    FBackupName = WriteNewDataFile(FFileName + ".original", "", *FOriginalBytes);
    FOriginalBytes.reset();
  }
  const TFileResult Written = WriteFileAtomically(FFileName, EncodeDataFile(Text));
  // The file layer refuses a link that another user could have laid.
  if (Written.Error == EPERM && IsSymbolicLink(FFileName))
    throw TFileError(UnsafeLinkText(FFileName));
  if (!Written.Ok()) Fail(CannotWriteText, FFileName, Written.Error);
}

void TDataFile::SaveInPlace(const std::string& Text) {
  // No system call has failed here: EACCES only supplies the reason, and true says that the file
  // still holds its old text.
  if (FLoadFailed || FOriginalBytes)
    throw TFileError(InPlaceFailedText(FFileName, std::strerror(EACCES), true));
  const TFileResult Written = WriteFileInPlace(FFileName, EncodeDataFile(Text));
  if (!Written.Ok())
    throw TFileError(InPlaceFailedText(FFileName, std::strerror(Written.Error), !Written.Damaged));
}

std::string RescueText(const std::string& Text, const std::string& DataFileName,
                       const std::string& Reason, std::string* RescueFile) {
  if (RescueFile) RescueFile->clear();
  try {
    // Folder and extension are dropped: "/a/b.dat" gives the stem "b", and the rescue file's name
    // starts with "b-" and the local time.
    std::string Stem = ChangeFileExt(ExtractFileName(DataFileName), "");
    std::string Name = WriteNewDataFile(UserDataFolder() + "/" + Stem + "-" + Timestamp(), ".dat",
                                        EncodeDataFile(Text));
    if (RescueFile) *RescueFile = Name;
    return Reason + "\n\n" + TextSavedToText(Name);
  } catch (const std::exception& Error) {
    return Reason + "\n\n" + TextNotSavedText(Error.what());
  }
}
