#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The program's one way of reading, replacing and creating files and folders.
// Nothing here reports to the user or throws: each request returns what became of
// it, and each caller words (or keeps silent about) a failure as its file needs.
// Paths are split with ExtractFolder and ExtractFileName (Utils.h).

// What became of one request: Error is 0 when it was done, else the errno value of
// the step that failed; Path is the path that step was about (a folder on the way,
// the target of a link, a temporary file), or the path asked for.
struct TFileResult {
  int Error = 0;
  std::string Path;
  // Only of WriteFileInPlace: the failure left the file holding neither its old content
  // nor the new.
  bool Damaged = false;

  bool Ok() const { return Error == 0; }
  // No such file (nor a folder on its way): for a read, not a failure but an absence.
  bool Missing() const;
};

// Bytes := the whole content of FileName. A folder fails with EISDIR and any other
// file that is not a regular one (a FIFO, a device) with EINVAL, without blocking.
TFileResult ReadWholeFile(const std::string& FileName, std::string& Bytes);

// Bytes := the whole content of FileName, which must be a regular file (a link is
// followed) of at most MaxBytes bytes, read without ever blocking: anything else is
// refused before it is opened, and again by what was opened (EISDIR for a folder,
// EINVAL for a FIFO, a device or a socket). A larger file fails with EFBIG, by its
// size before anything is read, else by the bytes read (a file that grows, or one of
// /proc that says 0), never holding more than MaxBytes + 1 of them; Size then gets
// the larger of its stated size and the bytes read. Bytes is empty on every failure.
TFileResult ReadFileUpTo(const std::string& FileName, std::size_t MaxBytes, std::string& Bytes,
                         std::uint64_t* Size = nullptr);

// Replaces the content of FileName with Bytes so that the file holds either its old
// content or the new one, never a part: the bytes go to a new file beside it, named
// "." + name + ".tmp-" + process id + "-" + n, which is flushed to the disk and then
// renamed over it; the folder is flushed after the rename. A symbolic link is
// followed to its target, which is replaced, or made when it does not exist yet:
// only a link of this user's own that leads into a folder of this user's own, else
// the link is refused (EPERM, Path the link) as another user could have laid it. An
// existing file keeps its mode; a new one gets NewFileMode less the umask. A file this
// process may not write is not replaced (EACCES), nor is anything that is not a
// regular file (EISDIR for a folder, EINVAL otherwise). On failure the old file is untouched and no
// temporary file is left. Temporary files of earlier writes to the same file whose process has
// ended (killed before its rename) are removed first.
TFileResult WriteFileAtomically(const std::string& FileName, const std::string& Bytes,
                                unsigned NewFileMode = 0666);

// Replaces many files, each as WriteFileAtomically does, but flushes them a group at
// a time: Write leaves a file's bytes in its temporary file, and Commit flushes every
// such file, renames each over its name and then flushes their folders once. A disk
// flushes a group in a fraction of the time it takes for one file at a time. Until
// its Commit a file keeps its old content (or is missing), and the pending files'
// descriptors stay open. Each folder is searched for leftovers once.
class TAtomicWrites {
 public:
  TAtomicWrites();
  TAtomicWrites(const TAtomicWrites&) = delete;
  TAtomicWrites& operator=(const TAtomicWrites&) = delete;
  // Commits what is pending; its results are lost.
  ~TAtomicWrites();

  // The steps of WriteFileAtomically up to a complete temporary file: their failure
  // (then nothing is pending), or success with the write pending.
  TFileResult Write(const std::string& FileName, const std::string& Bytes);
  std::size_t Pending() const;
  // Completes the pending writes in the order they were made; one result each, as
  // WriteFileAtomically would have given it.
  std::vector<TFileResult> Commit();

 private:
  struct TPending;
  std::vector<TPending> FPending;
  // Per folder, the names in it that may be temporary files of earlier writes.
  std::map<std::string, std::vector<std::string>> FTemporaryNames;
};

// Rewrites the content of the existing regular file FileName with Bytes in place, for
// a file that may be written in a folder that may not; flushed to the disk. Not atomic,
// but the room for Bytes is reserved first (where the file system can), and on any
// failure the old content is put back: the file then holds it, unless Damaged (the
// old content could not be read or put back).
TFileResult WriteFileInPlace(const std::string& FileName, const std::string& Bytes);

// Writes Bytes to FileName, which is no regular file (a device, a pipe, a terminal),
// as a stream: opened for writing (truncated where that means anything), which
// waits for the reader of a pipe, written whole and closed, with no flush to the
// disk. Creates nothing.
TFileResult WriteToDevice(const std::string& FileName, const std::string& Bytes);

// Writes Bytes to a new file, never replacing one, named Stem + Suffix, or
// Stem + "." + n + Suffix for the first free n, with mode 0600, flushed to the disk.
// Name := the name it got. A link in the name's place counts as taken.
TFileResult WriteNewFile(const std::string& Stem, const std::string& Suffix,
                         const std::string& Bytes, std::string& Name);

// Creates Folder and the missing folders above it, each with Mode (less the umask).
// Done when Folder is a folder afterwards; ENOTDIR when it is something else.
TFileResult MakeFolders(const std::string& Folder, unsigned Mode);

// The user's home folder: $HOME when it is an absolute path, else the user
// database's entry; "" when neither gives one.
std::string HomeFolder();

// The user's base folders of the XDG base directory rules.
enum class TUserFolder {
  Config,  // $XDG_CONFIG_HOME, else ~/.config
  Data,    // $XDG_DATA_HOME, else ~/.local/share
  State,   // $XDG_STATE_HOME, else ~/.local/state
};

// The variable's value when it is an absolute path, else the default below
// HomeFolder(); "" when there is no home folder either. Creates nothing.
std::string UserFolder(TUserFolder Kind);

// The steps of the writes here that a test may make fail as a full disk, a quota or a
// failing device does, also after the bytes were taken: a write, the flush to the disk,
// the close. Each step asks the fault first, and a nonzero errno value it returns is
// that step's failure (a failed close still frees the descriptor). None by default.
enum class TWriteStep { Write, Flush, Close };
using TWriteFault = std::function<int(TWriteStep)>;
// Replaces the fault (an empty one fails nothing) and returns the one it replaces.
// For tests, on one thread.
TWriteFault SetWriteFault(TWriteFault Fault);
