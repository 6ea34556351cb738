/*
 * Checks which copy of the program may run, using lock files in real folders. LockSingleInstance
 * tries the runtime folder first and a fallback folder second, and InstanceLockFolder and
 * FallbackLockFolder choose those folders. A lock taken by the test process stays held after the
 * call, so the order of calls matters and new cases need new folders. Other copies are played by
 * forked children, whose locks end with them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "SingleInstance.h"
#include "TestFolder.h"

namespace {

namespace fs = std::filesystem;

// What LockSingleInstance(Folders...) answers another process.
template <typename... TFolders>
TInstanceLock LockInChild(const TFolders&... Folders) {
  // The child inherits the test's open files but asks for the lock anew, as a second copy would.
  pid_t Child = ::fork();
  // _exit skips destructors and exit handlers, so the child can't clean up the parent's folders or
  // report test results. The answer travels as the exit status, which carries eight bits.
  if (Child == 0) ::_exit(static_cast<int>(LockSingleInstance(Folders...)));
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  // By now the child has ended and any lock it got is free again. WEXITSTATUS has a meaning only
  // for a child that exited normally.
  return static_cast<TInstanceLock>(WEXITSTATUS(Status));
}

TEST(SingleInstance, TheFirstCopyHoldsTheLock) {
  TTestFolder Runtime;
  EXPECT_EQ(LockInChild(Runtime.Path()), TInstanceLock::Acquired);  // released at its end
  EXPECT_EQ(LockSingleInstance(Runtime.Path()), TInstanceLock::Acquired);
  EXPECT_EQ(LockInChild(Runtime.Path()), TInstanceLock::Refused);
  // Refused within one process too; fcntl record locks would not do that, since they don't
  // conflict inside their own process.
  EXPECT_EQ(LockSingleInstance(Runtime.Path()), TInstanceLock::Refused);
  EXPECT_TRUE(fs::exists(Runtime / InstanceLockName));
  // Copies shut each other out only if they agree on this name, so changing it would let an old
  // and a new copy run together.
  EXPECT_EQ(std::string(InstanceLockName), "{3F1C7A20-5B6E-4D2A-9C81-7E4B2D9A6F13}.lock");
}

TEST(SingleInstance, NoLockMeansUnguarded) {
  TTestFolder Runtime;
  EXPECT_EQ(LockSingleInstance(""), TInstanceLock::Unguarded);
  EXPECT_EQ(LockSingleInstance(Runtime / "missing"), TInstanceLock::Unguarded);
  // The link's target doesn't exist. Following the link would create a file there, so the lock is
  // given up instead.
  fs::create_symlink(Runtime / "elsewhere", Runtime / InstanceLockName);
  EXPECT_EQ(LockSingleInstance(Runtime.Path()), TInstanceLock::Unguarded);
}

// The answers are those of a shared hold on the state folder for copies with a runtime lock, and
// an exclusive one for a copy that fell back.
TEST(SingleInstance, ACopyThatFallsBackSeesEveryCopyOfTheUser) {
  TTestFolder Runtime, OtherRuntime, State;
  const std::string Missing = Runtime / "missing";
  // A copy in the runtime folder: a copy that must fall back is refused, a copy of
  // another session (another runtime folder) runs.
  EXPECT_EQ(LockSingleInstance(Runtime.Path(), State.Path()), TInstanceLock::Acquired);
  EXPECT_EQ(LockInChild(Missing, State.Path()), TInstanceLock::Refused);
  EXPECT_EQ(LockInChild(OtherRuntime.Path(), State.Path()), TInstanceLock::Acquired);
  EXPECT_EQ(LockInChild(Runtime.Path(), State.Path()), TInstanceLock::Refused);

  // A copy that fell back: every other copy is refused, whatever its runtime folder.
  TTestFolder State2;
  // Needs a state folder of its own: this process still has its hold on State from above.
  EXPECT_EQ(LockSingleInstance(Missing, State2.Path()), TInstanceLock::Acquired);
  EXPECT_EQ(LockInChild(Missing, State2.Path()), TInstanceLock::Refused);
  EXPECT_EQ(LockInChild(OtherRuntime.Path(), State2.Path()), TInstanceLock::Refused);
  // A lock file's place taken by a folder or a link falls back too.
  TTestFolder Spoiled, Linked;
  fs::create_directory(Spoiled / InstanceLockName);
  fs::create_symlink(Spoiled / "elsewhere", Linked / InstanceLockName);
  // Refused shows that State2 was asked: stopping at the spoiled runtime folder would give
  // Unguarded.
  EXPECT_EQ(LockInChild(Spoiled.Path(), State2.Path()), TInstanceLock::Refused);
  EXPECT_EQ(LockInChild(Linked.Path(), State2.Path()), TInstanceLock::Refused);
  // Without either lock the copy runs unguarded.
  EXPECT_EQ(LockInChild(Missing, ""), TInstanceLock::Unguarded);
}

TEST(InstanceLockFolder, TheRuntimeFolderWhenSet) {
  TTestFolder Temp;
  EXPECT_EQ(InstanceLockFolder("/run/user/1000", Temp.Path()), "/run/user/1000");
  // With a runtime folder set, no private folder is made.
  EXPECT_TRUE(fs::is_empty(Temp.Path()));
}

TEST(InstanceLockFolder, ElseAPrivateFolderOfTheUsersOwn) {
  TTestFolder Temp;
  // The user id in the name keeps users who share one temporary folder apart.
  const std::string Private = Temp / ("quorvel-" + std::to_string(::getuid()));
  // The first round makes the folder; the later ones find it there and must accept it as the
  // user's own.
  for (const char* Unset : {static_cast<const char*>(nullptr), "", "relative/run"}) {
    EXPECT_EQ(InstanceLockFolder(Unset, Temp.Path()), Private);
    EXPECT_EQ(fs::status(Private).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_EQ(LockSingleInstance(Private), TInstanceLock::Acquired);
}

TEST(InstanceLockFolder, RefusesAFolderOthersCouldHaveMade) {
  TTestFolder Temp;
  const std::string Private = Temp / ("quorvel-" + std::to_string(::getuid()));
  fs::create_directory(Temp / "real");
  fs::create_directory_symlink(Temp / "real", Private);
  // Refused although the link leads to a folder of the same user: the link itself is what counts.
  // The empty result means no lock folder.
  EXPECT_EQ(InstanceLockFolder(nullptr, Temp.Path()), "");  // a link

  fs::remove(Private);
  fs::create_directory(Private);
  ::chmod(Private.c_str(), 0777);
  // Refused, not repaired, unlike the state folder below, whose mode is put right.
  EXPECT_EQ(InstanceLockFolder(nullptr, Temp.Path()), "");  // open to others
}

TEST(InstanceLockFolder, RefusesAFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a folder that another user owns";
  TTestFolder Temp;
  const std::string Private = Temp / ("quorvel-" + std::to_string(::getuid()));
  fs::create_directory(Private);
  ::chmod(Private.c_str(), 0700);
  // The mode is already 0700, so the owner is the one thing left to refuse.
  ASSERT_EQ(::chown(Private.c_str(), 65534, 65534), 0);
  EXPECT_EQ(InstanceLockFolder(nullptr, Temp.Path()), "");
}

TEST(FallbackLockFolder, TheUsersOwnStateFolder) {
  TTestFolder Home;
  const std::string State = Home / ".local/state";
  // Missing parents are made as well: neither .local nor state exists yet.
  EXPECT_EQ(FallbackLockFolder(State), State + "/quorvel");
  EXPECT_EQ(fs::status(State + "/quorvel").permissions() & fs::perms::all, fs::perms::owner_all);
  // No state folder gives no lock folder, and nothing is made relative to the current one.
  EXPECT_EQ(FallbackLockFolder(""), "");
  EXPECT_EQ(LockSingleInstance(State + "/quorvel"), TInstanceLock::Acquired);
  EXPECT_EQ(LockInChild(State + "/quorvel"), TInstanceLock::Refused);
}

TEST(FallbackLockFolder, IsClosedToOthersAndNeverALink) {
  TTestFolder Home;
  const std::string Own = Home / "state/quorvel";
  fs::create_directories(Own);
  ::chmod(Own.c_str(), 0777);
  // The folder is the user's own, so it is closed to others and used, where InstanceLockFolder
  // would return "".
  EXPECT_EQ(FallbackLockFolder(Home / "state"), Own);
  EXPECT_EQ(fs::status(Own).permissions() & fs::perms::all, fs::perms::owner_all);

  fs::create_directory(Home / "real");
  fs::create_directories(Home / "linked");
  fs::create_directory_symlink(Home / "real", Home / "linked/quorvel");
  // A link is not followed, even to a folder of the same user.
  EXPECT_EQ(FallbackLockFolder(Home / "linked"), "");
}

TEST(FallbackLockFolder, RefusesAFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a folder that another user owns";
  TTestFolder Home;
  const std::string Theirs = Home / "state/quorvel";
  fs::create_directories(Theirs);
  ::chmod(Theirs.c_str(), 0700);
  ASSERT_EQ(::chown(Theirs.c_str(), 65534, 65534), 0);
  // Root could use this folder all the same, so the refusal must come from comparing owners, not
  // from a failed access.
  EXPECT_EQ(FallbackLockFolder(Home / "state"), "");
}

}  // namespace
