#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FileSystem.h"
#include "TestFolder.h"

namespace {

namespace fs = std::filesystem;

// Follows links, so for a link it gives the mode of the target. The struct starts zeroed, so a
// missing file gives 0.
unsigned ModeOf(const std::string& FileName) {
  struct stat Info {};
  ::stat(FileName.c_str(), &Info);
  return Info.st_mode & 07777;
}

// Sets the process's umask for the object's lifetime.
class TUmask {
 public:
  // umask sets the new mask and returns the old one in a single call. The mask belongs to the
  // whole process, so blocks with different masks must not overlap in threads.
  explicit TUmask(mode_t Mask) : FOld(::umask(Mask)) {}
  ~TUmask() { ::umask(FOld); }

 private:
  mode_t FOld;
};

class TFileSystemTest : public ::testing::Test {
 public:
  TTestFolder Folder;
  // Built from Folder, which must therefore stay declared before it.
  std::string Name = Folder / "file";
};

TEST_F(TFileSystemTest, ReadsAWholeFileAndTellsAMissingOneFromAFailure) {
  // The length is given because the text contains a zero byte, at which a C string would end. The
  // 200000 further bytes make the file too long for one small read.
  WriteBytes(Name, std::string("a\0b\r\n", 5) + std::string(200000, 'x'));
  // Old content in the buffer shows whether the read replaces it or adds to it.
  std::string Bytes = "stale";
  EXPECT_TRUE(ReadWholeFile(Name, Bytes).Ok());
  EXPECT_EQ(Bytes, ReadBytes(Name));

  fs::create_directory(Folder / "folder");
  // Nobody writes to this fifo, so opening it for reading in the usual way would wait for ever.
  ASSERT_EQ(::mkfifo((Folder / "fifo").c_str(), 0600), 0);
  // Only ENOENT counts as missing. A path that leads through a plain file gives ENOTDIR and is a
  // failure, although nothing is there either.
  struct {
    std::string FileName;
    int Error;
    bool Missing;
  } Cases[] = {
      {Folder / "missing", ENOENT, true}, {Folder / "missing/file", ENOENT, true},
      {Folder / "folder", EISDIR, false}, {Folder / "fifo", EINVAL, false},  // and does not block
      {Name + "/below", ENOTDIR, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.FileName);
    // Filled anew for each case, to see that a failed read also leaves the buffer empty.
    Bytes = "stale";
    const TFileResult Result = ReadWholeFile(Case.FileName, Bytes);
    EXPECT_EQ(Result.Error, Case.Error);
    EXPECT_EQ(Result.Missing(), Case.Missing);
    EXPECT_EQ(Result.Path, Case.FileName);
    EXPECT_EQ(Bytes, "");
  }
}

TEST_F(TFileSystemTest, AReadWithoutAccessFails) {
  WriteBytes(Name, "secret");
  ::chmod(Name.c_str(), 0);
  // Comes after the file is written and its mode set to 0, so that only the read meets the
  // restriction.
  TNoWriteAccess NotRoot(Folder.Path());
  std::string Bytes;
  EXPECT_EQ(ReadWholeFile(Name, Bytes).Error, EACCES);
}

// Only a regular file is read, within the limit, and nothing blocks: a FIFO without a
// writer, a device that never ends, a folder, a link to any of them.
TEST_F(TFileSystemTest, AReadUpToALimitTakesOnlyARegularFileWithinIt) {
  WriteBytes(Name, "12345678");
  fs::create_directory(Folder / "folder");
  ASSERT_EQ(::mkfifo((Folder / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", Folder / "zero");
  fs::create_symlink(Name, Folder / "link");
  const struct {
    std::string FileName;
    std::size_t Limit;
    int Error;
    std::string Bytes;
    std::uint64_t Size;
  } Cases[] = {
      {Name, 8, 0, "12345678", 0},
      {Folder / "link", 100, 0, "12345678", 0},
      {Name, 7, EFBIG, "", 8},
      {Folder / "fifo", 100, EINVAL, "", 0},
      {"/dev/zero", 100, EINVAL, "", 0},
      {Folder / "zero", 100, EINVAL, "", 0},
      {Folder / "folder", 100, EISDIR, "", 0},
      {Folder / "missing", 100, ENOENT, "", 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.FileName + " limit " + std::to_string(Case.Limit));
    std::string Bytes = "stale";
    std::uint64_t Size = 99;
    const TFileResult Result = ReadFileUpTo(Case.FileName, Case.Limit, Bytes, &Size);
    EXPECT_EQ(Result.Error, Case.Error);
    EXPECT_EQ(Bytes, Case.Bytes);
    EXPECT_EQ(Size, Case.Size);
  }
}

// A file whose stated size is 0 (as those of /proc are) is held to the limit by the
// bytes read.
TEST_F(TFileSystemTest, AReadUpToALimitCountsTheBytesReadNotTheStatedSize) {
  std::string Bytes;
  ASSERT_TRUE(ReadFileUpTo("/proc/self/cmdline", 1 << 20, Bytes).Ok());
  ASSERT_GT(Bytes.size(), 4u);
  struct stat Info {};
  ASSERT_EQ(::stat("/proc/self/cmdline", &Info), 0);
  ASSERT_EQ(Info.st_size, 0);
  std::uint64_t Size = 0;
  EXPECT_EQ(ReadFileUpTo("/proc/self/cmdline", 4, Bytes, &Size).Error, EFBIG);
  EXPECT_EQ(Bytes, "");
  EXPECT_EQ(Size, 5u);  // the limit and the one byte that told
}

// A write, a flush or a close that fails (a disk that fills up, also after it took
// the bytes) fails the atomic write, and the old file stays whole with nothing beside it.
TEST_F(TFileSystemTest, AnAtomicWriteFailsOnAFailureOfAnyStep) {
  WriteBytes(Name, "old");
  for (const TWriteStep Step : {TWriteStep::Write, TWriteStep::Flush, TWriteStep::Close}) {
    SCOPED_TRACE(static_cast<int>(Step));
    const TWriteFault Previous =
        SetWriteFault([Step](TWriteStep At) { return At == Step ? ENOSPC : 0; });
    const TFileResult Result = WriteFileAtomically(Name, "new");
    std::string Created;
    const TFileResult New = WriteNewFile(Folder / "new", ".txt", "new", Created);
    SetWriteFault(Previous);
    EXPECT_EQ(Result.Error, ENOSPC);
    EXPECT_EQ(Result.Path, Name);
    EXPECT_EQ(New.Error, ENOSPC);
    EXPECT_EQ(ReadBytes(Name), "old");
    EXPECT_EQ(SortedEntries(Folder.Path()), std::vector<std::string>{"file"});
  }
  EXPECT_TRUE(WriteFileAtomically(Name, "new").Ok());
  EXPECT_EQ(ReadBytes(Name), "new");
}

TEST_F(TFileSystemTest, AnAtomicWriteReplacesTheFileAndLeavesNothingElse) {
  EXPECT_TRUE(WriteFileAtomically(Name, "first").Ok());
  EXPECT_EQ(ReadBytes(Name), "first");
  struct stat Before {};
  ::stat(Name.c_str(), &Before);
  EXPECT_TRUE(WriteFileAtomically(Name, "").Ok());
  struct stat After {};
  ::stat(Name.c_str(), &After);
  EXPECT_NE(Before.st_ino, After.st_ino);  // replaced, not rewritten in place
  EXPECT_EQ(ReadBytes(Name), "");
  EXPECT_EQ(SortedEntries(Folder.Path()), std::vector<std::string>{"file"});
}

TEST_F(TFileSystemTest, ANewFileFollowsTheUmaskAndAnOldOneKeepsItsMode) {
  {
    // 0666 & ~027 is 0640, and below 0666 & ~077 is 0600. The mask is in force only during the
    // write.
    TUmask Mask(027);
    ASSERT_TRUE(WriteFileAtomically(Name, "new").Ok());
  }
  EXPECT_EQ(ModeOf(Name), 0640u);
  {
    TUmask Mask(077);
    ASSERT_TRUE(WriteFileAtomically(Folder / "private", "new").Ok());
  }
  EXPECT_EQ(ModeOf(Folder / "private"), 0600u);
  ::chmod(Name.c_str(), 0604);
  // This mode comes from the file being replaced: the new file has another inode and must be given
  // 0604 expressly.
  ASSERT_TRUE(WriteFileAtomically(Name, "again").Ok());
  EXPECT_EQ(ModeOf(Name), 0604u);
}

// The link stays a link; its target, also in another folder and named relatively,
// gets the new content, and the temporary file lies beside the target.
TEST_F(TFileSystemTest, AWriteThroughALinkReplacesItsTarget) {
  fs::create_directory(Folder / "real");
  WriteBytes(Folder / "real/target", "old");
  ::chmod((Folder / "real/target").c_str(), 0640);
  fs::create_symlink("real/target", Folder / "link");
  fs::create_symlink("link", Folder / "second");
  const TFileResult Result = WriteFileAtomically(Folder / "second", "new");
  ASSERT_TRUE(Result.Ok());
  EXPECT_TRUE(fs::is_symlink(Folder / "link"));
  EXPECT_TRUE(fs::is_symlink(Folder / "second"));
  EXPECT_EQ(ReadBytes(Folder / "real/target"), "new");
  EXPECT_EQ(ModeOf(Folder / "real/target"), 0640u);
  EXPECT_EQ(Result.Path, fs::canonical(Folder / "real/target").string());
  EXPECT_EQ(SortedEntries(Folder / "real"), std::vector<std::string>{"target"});
}

// A link whose target is missing makes the target; the link stays.
TEST_F(TFileSystemTest, AWriteThroughALinkToNothingMakesItsTarget) {
  fs::create_directory(Folder / "real");
  fs::create_symlink("real/new", Folder / "link");
  ASSERT_TRUE(WriteFileAtomically(Folder / "link", "text").Ok());
  EXPECT_TRUE(fs::is_symlink(Folder / "link"));
  EXPECT_EQ(ReadBytes(Folder / "real/new"), "text");
  // Here the folder of the target is missing as well. A write makes a file but no folders, so it
  // fails and the link stays.
  fs::create_symlink(Folder / "missing/new", Folder / "nowhere");
  EXPECT_EQ(WriteFileAtomically(Folder / "nowhere", "text").Error, ENOENT);
  EXPECT_TRUE(fs::is_symlink(Folder / "nowhere"));
}

// A link into another user's folder could lead the write anywhere: refused, with the
// target and the link untouched.
TEST_F(TFileSystemTest, ALinkIntoAFolderOfAnotherUserIsRefused) {
  const TFolderOfAnotherUser Theirs(Folder.Path());
  if (Theirs.Target().empty()) GTEST_SKIP() << "no folder of another user that this one may write";
  fs::create_symlink(Theirs.Target(), Folder / "to-their-folder");
  const TFileResult Result = WriteFileAtomically(Folder / "to-their-folder", "mine");
  EXPECT_EQ(Result.Error, EPERM);
  EXPECT_TRUE(fs::is_symlink(Folder / "to-their-folder"));
  EXPECT_EQ(ReadBytes(Theirs.Target()), "theirs");
}

// So could another user's link, also into this user's own folder.
TEST_F(TFileSystemTest, ALinkOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can lay a link that another user owns";
  fs::create_directory(Folder / "mine");
  fs::create_symlink("mine/target", Folder / "their-link");
  ASSERT_EQ(::lchown((Folder / "their-link").c_str(), 65534, 65534), 0);
  const TFileResult Result = WriteFileAtomically(Folder / "their-link", "mine");
  EXPECT_EQ(Result.Error, EPERM);
  EXPECT_TRUE(fs::is_symlink(Folder / "their-link"));
  EXPECT_TRUE(fs::is_empty(Folder / "mine"));
}

TEST_F(TFileSystemTest, WhatMayNotBeWrittenIsNotReplaced) {
  WriteBytes(Name, "old");
  fs::create_directory(Folder / "folder");
  ASSERT_EQ(::mkfifo((Folder / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(WriteFileAtomically(Folder / "folder", "x").Error, EISDIR);
  EXPECT_EQ(WriteFileAtomically(Folder / "fifo", "x").Error, EINVAL);
  EXPECT_EQ(WriteFileAtomically(Folder / "missing/file", "x").Error, ENOENT);
  EXPECT_EQ(WriteFileAtomically("", "x").Error, ENOENT);
  {
    TNoWriteAccess ReadOnly(Folder.Path());
    EXPECT_FALSE(WriteFileAtomically(Name, "new").Ok());
    EXPECT_FALSE(WriteFileAtomically(Folder / "other", "new").Ok());
  }
  EXPECT_EQ(ReadBytes(Name), "old");
  EXPECT_EQ(SortedEntries(Folder.Path()), (std::vector<std::string>{"fifo", "file", "folder"}));
}

// In a folder its owner may write, a file that owner has made read-only stays.
TEST_F(TFileSystemTest, AFileMadeReadOnlyIsNotReplaced) {
  WriteBytes(Name, "old");
  ::chmod(Name.c_str(), 0444);
  const bool AsRoot = ::geteuid() == 0;  // modes do not bind the superuser: be "nobody"
  if (AsRoot) {
    ASSERT_EQ(::chown(Folder.Path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(Name.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::seteuid(65534), 0);
  }
  const int Error = WriteFileAtomically(Name, "new").Error;
  if (AsRoot) {
    ASSERT_EQ(::seteuid(0), 0);
  }
  EXPECT_EQ(Error, EACCES);
  EXPECT_EQ(ReadBytes(Name), "old");
  EXPECT_EQ(SortedEntries(Folder.Path()), std::vector<std::string>{"file"});
}

TEST_F(TFileSystemTest, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
  WriteBytes(Name, "old");
  {
    TFileSizeLimit NearlyFull(4);
    const TFileResult Result = WriteFileAtomically(Name, "more than four bytes");
    EXPECT_EQ(Result.Error, EFBIG);
    EXPECT_EQ(Result.Path, Name);
  }
  EXPECT_EQ(ReadBytes(Name), "old");
  EXPECT_EQ(SortedEntries(Folder.Path()), std::vector<std::string>{"file"});
}

TEST_F(TFileSystemTest, ANewFileCanBeMadeForItsOwnerAlone) {
  TUmask Mask(022);
  ASSERT_TRUE(WriteFileAtomically(Name, "private", 0600).Ok());
  EXPECT_EQ(ModeOf(Name), 0600u);
}

// The rewrite in place fails where the file would outgrow what the disk gives it: the
// file then holds its old content whole, not the part written before the failure.
TEST_F(TFileSystemTest, ARewriteInPlaceThatFailsPutsTheOldContentBack) {
  const std::string Old(100, 'o');
  struct {
    const char* Name;
    rlim_t Limit;
    std::size_t NewSize;
  } Cases[] = {
      {"fails within the first block", 50, 1000},
      {"fails after whole blocks", 8192, 20000},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteBytes(Name, Old);
    TFileResult Result;
    {
      TFileSizeLimit NearlyFull(std::max<rlim_t>(Case.Limit, Old.size()));
      Result = WriteFileInPlace(Name, std::string(Case.NewSize, 'n'));
    }
    EXPECT_EQ(Result.Error, EFBIG);
    EXPECT_FALSE(Result.Damaged);
    EXPECT_EQ(ReadBytes(Name), Old);
  }
  // A shorter content still replaces the old one whole.
  ASSERT_TRUE(WriteFileInPlace(Name, "short").Ok());
  EXPECT_EQ(ReadBytes(Name), "short");
}

// A temporary file of another write in the way is left alone.
TEST_F(TFileSystemTest, TheTemporaryNameIsHiddenAndNeverTaken) {
  const std::string Taken = Folder / (".file.tmp-" + std::to_string(::getpid()) + "-0");
  WriteBytes(Taken, "someone else's");
  ASSERT_TRUE(WriteFileAtomically(Name, "mine").Ok());
  EXPECT_EQ(ReadBytes(Taken), "someone else's");
  EXPECT_EQ(ReadBytes(Name), "mine");
  EXPECT_EQ(SortedEntries(Folder.Path()).size(), 2u);
}

// What a write killed halfway left beside the file goes at the next write, when the
// process that made it is gone; a running one's, and other files', stay.
TEST_F(TFileSystemTest, ALeftoverOfAnEndedWriteIsRemoved) {
  const pid_t Ended = ::fork();
  if (Ended == 0) ::_exit(0);
  ::waitpid(Ended, nullptr, 0);
  const std::string Dead = ".file.tmp-" + std::to_string(Ended) + "-0";
  const std::string DeadToo = ".file.tmp-" + std::to_string(Ended) + "-12";
  const std::string Running = ".file.tmp-" + std::to_string(::getppid()) + "-0";
  const std::string OtherFile = ".other.tmp-" + std::to_string(Ended) + "-0";
  const std::string NotOurs = ".file.tmp-" + std::to_string(Ended) + "-0x";
  for (const std::string& Leftover : {Dead, DeadToo, Running, OtherFile, NotOurs})
    WriteBytes(Folder / Leftover, "part");
  ASSERT_TRUE(WriteFileAtomically(Name, "whole").Ok());
  std::vector<std::string> Stay{NotOurs, OtherFile, Running, "file"};
  std::sort(Stay.begin(), Stay.end());
  EXPECT_EQ(SortedEntries(Folder.Path()), Stay);
}

// Writes of a group are each whole under their names from the commit on, and not
// before; a step that fails early says so at once, a later one at the commit.
TEST_F(TFileSystemTest, AGroupOfWritesAppearsWholeAtItsCommit) {
  WriteBytes(Folder / "old", "old");
  ::chmod((Folder / "old").c_str(), 0640);
  fs::create_directory(Folder / "folder");
  TAtomicWrites Writes;
  EXPECT_TRUE(Writes.Write(Folder / "new", "new").Ok());
  EXPECT_TRUE(Writes.Write(Folder / "old", "replaced").Ok());
  EXPECT_EQ(Writes.Write(Folder / "folder", "x").Error, EISDIR);
  EXPECT_TRUE(Writes.Write(Folder / "taken", "x").Ok());
  EXPECT_EQ(Writes.Pending(), 3u);
  EXPECT_FALSE(fs::exists(Folder / "new"));
  EXPECT_EQ(ReadBytes(Folder / "old"), "old");
  fs::create_directories(Folder / "taken/inside");  // the rename will fail

  const std::vector<TFileResult> Results = Writes.Commit();
  ASSERT_EQ(Results.size(), 3u);
  EXPECT_TRUE(Results[0].Ok());
  EXPECT_EQ(Results[0].Path, Folder / "new");
  EXPECT_TRUE(Results[1].Ok());
  EXPECT_NE(Results[2].Error, 0);
  EXPECT_EQ(Results[2].Path, Folder / "taken");
  EXPECT_EQ(Writes.Pending(), 0u);
  EXPECT_EQ(ReadBytes(Folder / "new"), "new");
  EXPECT_EQ(ReadBytes(Folder / "old"), "replaced");
  EXPECT_EQ(ModeOf(Folder / "old"), 0640u);
  EXPECT_EQ(SortedEntries(Folder.Path()),
            (std::vector<std::string>{"folder", "new", "old", "taken"}));
  EXPECT_TRUE(Writes.Commit().empty());

  {
    TAtomicWrites Uncommitted;
    ASSERT_TRUE(Uncommitted.Write(Folder / "new", "at the end").Ok());
  }
  EXPECT_EQ(ReadBytes(Folder / "new"), "at the end");
}

// The folder is read once, yet every written file's leftovers go, as with single writes.
TEST_F(TFileSystemTest, AGroupOfWritesRemovesTheLeftoversOfEachFile) {
  const pid_t Ended = ::fork();
  if (Ended == 0) ::_exit(0);
  ::waitpid(Ended, nullptr, 0);
  const auto Leftover = [&](const std::string& Name) {
    return "." + Name + ".tmp-" + std::to_string(Ended) + "-0";
  };
  for (const char* Name : {"a", "b", "c"}) WriteBytes(Folder / Leftover(Name), "part");
  TAtomicWrites Writes;
  ASSERT_TRUE(Writes.Write(Folder / "a", "a").Ok());
  ASSERT_TRUE(Writes.Write(Folder / "b", "b").Ok());
  for (const TFileResult& Result : Writes.Commit()) EXPECT_TRUE(Result.Ok());
  EXPECT_EQ(SortedEntries(Folder.Path()), (std::vector<std::string>{Leftover("c"), "a", "b"}));
}

TEST_F(TFileSystemTest, ANewFileTakesTheFirstFreeNumber) {
  WriteBytes(Folder / "r.dat", "taken");
  // The link leads to nothing, so a test that follows links would call the name free and the write
  // would create "elsewhere". The names tried are r.dat, r.1.dat and then r.2.dat.
  fs::create_symlink(Folder / "elsewhere", Folder / "r.1.dat");  // a link counts as taken
  std::string Written;
  ASSERT_TRUE(WriteNewFile(Folder / "r", ".dat", "text", Written).Ok());
  EXPECT_EQ(Written, Folder / "r.2.dat");
  EXPECT_EQ(ReadBytes(Written), "text");
  EXPECT_EQ(ModeOf(Written), 0600u);
  EXPECT_FALSE(fs::exists(Folder / "elsewhere"));
  EXPECT_EQ(ReadBytes(Folder / "r.dat"), "taken");
  // A missing folder ends the search with its error; trying further numbers could never help.
  EXPECT_EQ(WriteNewFile(Folder / "missing/r", ".dat", "text", Written).Error, ENOENT);
}

TEST_F(TFileSystemTest, MakesEveryMissingFolderOnTheWay) {
  // Fixed so that the modes do not depend on the caller's mask: 0700 & ~022 is still 0700.
  TUmask Mask(022);
  EXPECT_TRUE(MakeFolders(Folder / "a/b/c", 0700).Ok());
  EXPECT_TRUE(fs::is_directory(Folder / "a/b/c"));
  // The folders on the way get the given mode too, not just the last one.
  EXPECT_EQ(ModeOf(Folder / "a"), 0700u);
  EXPECT_EQ(ModeOf(Folder / "a/b/c"), 0700u);
  EXPECT_TRUE(MakeFolders(Folder / "a/b/c/", 0700).Ok());  // there already
  WriteBytes(Folder / "plain", "");
  const TFileResult OnAFile = MakeFolders(Folder / "plain", 0700);
  // Something is there, but it is no folder, so this is an error and not the success that an
  // existing folder gives.
  EXPECT_EQ(OnAFile.Error, ENOTDIR);
  const TFileResult Below = MakeFolders(Folder / "plain/sub", 0700);
  EXPECT_EQ(Below.Error, ENOTDIR);
  EXPECT_EQ(Below.Path, Folder / "plain/sub");
  {
    TNoWriteAccess ReadOnly(Folder.Path());
    const TFileResult Refused = MakeFolders(Folder / "x/y", 0700);
    EXPECT_EQ(Refused.Error, EACCES);
    // The path names the first folder that could not be made, not the full path asked for.
    EXPECT_EQ(Refused.Path, Folder / "x");
  }
}

TEST_F(TFileSystemTest, AWriteToADeviceStreamsTheBytesAndCreatesNothing) {
  ASSERT_EQ(::mkfifo(Name.c_str(), 0600), 0);
  std::string Read;
  std::thread Reader([&] { Read = ReadBytes(Name); });
  const std::string Bytes(200000, 'x');  // more than a pipe holds
  const TFileResult Written = WriteToDevice(Name, Bytes);
  Reader.join();
  EXPECT_TRUE(Written.Ok());
  EXPECT_EQ(Read, Bytes);
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(WriteToDevice("/dev/full", "x").Error, ENOSPC);
  }
  const TFileResult Missing = WriteToDevice(Folder / "missing", "x");
  EXPECT_EQ(Missing.Error, ENOENT);
  EXPECT_EQ(Missing.Path, Folder / "missing");
  EXPECT_FALSE(fs::exists(Folder / "missing"));
}

TEST(UserFolders, FollowTheXdgVariablesWhenAbsoluteElseTheHomeFolder) {
  TEnvironment Home("HOME", "/home/someone");
  struct {
    TUserFolder Kind;
    const char* Variable;
    const char* BelowHome;
  } Kinds[] = {
      {TUserFolder::Config, "XDG_CONFIG_HOME", "/home/someone/.config"},
      {TUserFolder::Data, "XDG_DATA_HOME", "/home/someone/.local/share"},
      {TUserFolder::State, "XDG_STATE_HOME", "/home/someone/.local/state"},
  };
  for (const auto& Kind : Kinds) {
    SCOPED_TRACE(Kind.Variable);
    {
      // Lives in its own block, so it has ended before the loop below sets the same variable
      // again.
      TEnvironment Set(Kind.Variable, "/xdg");
      EXPECT_EQ(UserFolder(Kind.Kind), "/xdg");
    }
    // The cast gives the list a single element type, which null and the string literals alone
    // would not. All three values must lead to the same folder below HOME.
    for (const char* Unusable : {static_cast<const char*>(nullptr), "", "relative"}) {
      TEnvironment Set(Kind.Variable, Unusable);
      EXPECT_EQ(UserFolder(Kind.Kind), Kind.BelowHome);
    }
  }
}

// A relative or empty HOME names no folder; the user database's entry stands in.
TEST(UserFolders, AHomeThatIsNoAbsolutePathIsNotTaken) {
  // Needs a home folder that can be found in the surroundings the tests run in, since front()
  // requires a string that is not empty.
  EXPECT_EQ(HomeFolder().front(), '/');
  for (const char* Unusable : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    TEnvironment Home("HOME", Unusable);
    const std::string Found = HomeFolder();
    // Emptiness is asked first for the same reason. No home at all is an allowed answer here, a
    // relative one is not.
    EXPECT_TRUE(Found.empty() || Found.front() == '/') << Found;
  }
  TEnvironment Home("HOME", "/home/someone");
  EXPECT_EQ(HomeFolder(), "/home/someone");
}

}  // namespace
