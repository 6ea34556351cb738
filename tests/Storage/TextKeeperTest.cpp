// The journal and the close's save: where the formula box's text is kept safe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "EndedCopy.h"
#include "Journal.h"
#include "TestFolder.h"
#include "TextKeeper.h"
#include "Utils.h"

namespace {

namespace fs = std::filesystem;

// A current folder with a data file, and a rescue folder and state folder of its own
// (the journal's folders), no runtime folder.
class TTextKeeperTest : public ::testing::Test {
 public:
  TTextKeeperTest()
      : Here(Work.Path()),
        DataHome("XDG_DATA_HOME", Data.Path().c_str()),
        StateHome("XDG_STATE_HOME", State.Path().c_str()),
        Runtime("XDG_RUNTIME_DIR", nullptr) {
    ::chmod(Data.Path().c_str(), 0777);  // also for TNoWriteAccess's user
  }

  // The files in the rescue folder, by name.
  std::vector<std::string> Rescued() const { return FilesIn(Data / "quorvel"); }
  static std::vector<std::string> FilesIn(const std::string& Folder) {
    std::vector<std::string> Names;
    std::error_code Ignored;
    for (const auto& Entry : fs::directory_iterator(Folder, Ignored))
      Names.push_back(Entry.path().filename());
    std::sort(Names.begin(), Names.end());
    return Names;
  }
  // The rescue folder's files that are no journal.
  std::vector<std::string> RescueFiles() const {
    std::vector<std::string> Names = Rescued();
    std::erase_if(Names, [](const std::string& Name) { return Name.ends_with(".journal"); });
    return Names;
  }

  // Writes a journal of Text for the data file from a process that then ends.
  static void JournalOfEndedCopy(const std::string& Text) {
    ::JournalOfEndedCopy("quorvel.dat", Text);
  }

  // Saves Text where the data file (a link) may not be followed: the text goes to the
  // rescue folder and the link stays.
  void ExpectRescuedForSafety(const std::string& Text) {
    TTextKeeper Keeper("quorvel.dat");
    Keeper.Load();
    const TSaveResult Result = Keeper.Save(Text);
    EXPECT_EQ(Result.Safety, TTextSafety::Rescued);
    EXPECT_NE(Result.Message.find("安全のため"), std::string::npos) << Result.Message;
    EXPECT_TRUE(fs::is_symlink(Work / "quorvel.dat"));
    const std::vector<std::string> Kept = Rescued();
    ASSERT_EQ(Kept.size(), 1u);
    EXPECT_EQ(ReadBytes(Data / "quorvel/" + Kept[0]), Text);
  }

  // A way the journal's folders cannot take it: Break, given this copy's journal's name,
  // makes it before the copy's first journal or after it. Told: no folder takes the
  // journal then. Offered: what the next start offers (nullptr: nothing).
  enum class TWhen { AtStart, AfterAJournal };
  struct TUnwritable {
    const char* Case;
    TWhen When;
    std::function<void(const std::string& Journal)> Break;
    bool Runtime = false;  // XDG_RUNTIME_DIR names a folder
    bool Told = false;
    const char* Offered = "typed 2";
  };

  // A copy types "typed 0", "typed 1" and "typed 2" with Case made at its moment, as the
  // user (as root: "nobody", to whom the folders are given, Break done as root when
  // ByRoot, else as that user), and is killed; then the next start.
  void ExpectNothingLost(const std::vector<TUnwritable>& Cases, bool ByRoot) {
    const TTestFolder RuntimeFolder;
    WriteBytes(Work / "quorvel.dat", "a");
    const std::vector<std::string> Folders = {Work.Path(), Data.Path(), State.Path(),
                                              RuntimeFolder.Path()};
    const auto Repair = [&] {
      for (const std::string& Folder : Folders) {
        ::chmod(Folder.c_str(), 0700);
        std::error_code Ignored;
        for (const auto& Entry : fs::recursive_directory_iterator(Folder, Ignored))
          if (Entry.is_directory(Ignored) && !Entry.is_symlink(Ignored))
            ::chmod(Entry.path().c_str(), 0700);
      }
      if (ByRoot) ::umount2((Data / "quorvel").c_str(), MNT_DETACH);
      fs::remove_all(Data / "quorvel");
      fs::remove_all(State / "quorvel");
      fs::remove_all(RuntimeFolder / "quorvel");
    };
    for (const TUnwritable& Case : Cases) {
      SCOPED_TRACE(Case.Case);
      Repair();
      const TOrdinaryUser User(Folders);
      std::optional<TEnvironment> Runtime;
      if (Case.Runtime) Runtime.emplace("XDG_RUNTIME_DIR", RuntimeFolder.Path().c_str());
      const std::string Told = ReportOfEndedProcess([&] {
        TActingAs As(User);
        TTextKeeper Keeper("quorvel.dat");
        Keeper.Load();
        const auto Break = [&] {
          if (ByRoot)
            As.AsRunner([&] { Case.Break(Keeper.Journal().FileName()); });
          else
            Case.Break(Keeper.Journal().FileName());
        };
        std::string Report;
        for (int I = 0; I < 3; ++I) {
          if (I == (Case.When == TWhen::AtStart ? 0 : 1)) Break();
          const std::string Message = Keeper.UpdateJournal("typed " + std::to_string(I));
          if (!Message.empty()) Report += Message + "\n";
        }
        return Report;
      });
      if (Case.Told) {
        EXPECT_NE(Told.find("ジャーナル"), std::string::npos) << Told;
        EXPECT_EQ(Told.find("ジャーナル"), Told.rfind("ジャーナル")) << "told more than once";
      } else {
        EXPECT_EQ(Told, "");
      }
      TActingAs As(User);
      TTextKeeper Next("quorvel.dat");
      EXPECT_EQ(Next.Load(), "a");
      const std::optional<std::string> Offered = Next.JournalLeftBehind();
      if (Case.Offered)
        EXPECT_EQ(Offered, Case.Offered);
      else
        EXPECT_EQ(Offered, std::nullopt);
    }
    Repair();
  }

  TTestFolder Work, Data, State;
  TInFolder Here;
  TEnvironment DataHome, StateHome, Runtime;
};

// A copy's journal is its own: another copy's, also one of the same data file, is
// offered once its writer has ended, and nothing this copy does removes it.
TEST_F(TTextKeeperTest, AJournalIsOfferedOnlyWhenItsWriterHasEnded) {
  TJournal Journal("quorvel.dat");
  EXPECT_EQ(Journal.DataFilePath(), Work / "quorvel.dat");
  EXPECT_EQ(ExtractFolder(Journal.FileName()), Data / "quorvel/");
  EXPECT_FALSE(fs::exists(Data / "quorvel"));  // named, not made
  Journal.Write("1+2\nx");
  EXPECT_EQ(Rescued().size(), 1u);
  EXPECT_EQ(Journal.TextLeftBehind(), std::nullopt);  // this process wrote it

  JournalOfEndedCopy("1+2\ny");
  EXPECT_EQ(Rescued().size(), 2u);
  EXPECT_TRUE(ReadBytes(Journal.FileName()).ends_with("\n1+2\r\nx"));
  EXPECT_EQ(Journal.TextLeftBehind(), "1+2\ny");
  // Another data file has journals of its own.
  fs::create_directory(Work / "other");
  EXPECT_EQ(TJournal("other/quorvel.dat").TextLeftBehind(), std::nullopt);
  EXPECT_NE(TJournal("other/quorvel.dat").FileName(), Journal.FileName());
  Journal.Remove();
  EXPECT_EQ(Rescued().size(), 1u);
  EXPECT_EQ(Journal.TextLeftBehind(), "1+2\ny");
}

TEST_F(TTextKeeperTest, AJournalThatRecordsAnotherPathIsNotThisFilesJournal) {
  JournalOfEndedCopy("text");
  TJournal Journal("quorvel.dat");
  const std::vector<TJournalLeft> Left = Journal.LeftBehind();
  ASSERT_EQ(Left.size(), 1u);
  const std::string FileName = Left[0].FileName;
  std::string Bytes = ReadBytes(FileName);
  const std::string Path = Journal.DataFilePath();
  std::string Other = Path;
  Other.back() = 'x';
  Bytes.replace(Bytes.find(Path), Path.size(), Other);
  WriteBytes(FileName, Bytes);
  EXPECT_EQ(Journal.TextLeftBehind(), std::nullopt);
  WriteBytes(FileName, "Quorvel journal 2\nnonsense");
  EXPECT_EQ(Journal.TextLeftBehind(), std::nullopt);
}

// A journal of the first format, one per data file, left by an earlier version.
TEST_F(TTextKeeperTest, AJournalOfTheFirstFormatIsStillOffered) {
  TJournal Journal("quorvel.dat");
  const std::string Name = ExtractFileName(Journal.FileName());
  const std::string FirstName = Name.substr(0, Name.rfind('-')) + ".journal";
  fs::create_directory(Data / "quorvel");
  const std::string Path = Journal.DataFilePath();
  WriteBytes(
      Data / "quorvel/" + FirstName,
      "Quorvel journal 1\n1 1 boot " + std::to_string(Path.size()) + "\n" + Path + "\nold\r\ntext");
  EXPECT_EQ(Journal.TextLeftBehind(), "old\ntext");
}

TEST_F(TTextKeeperTest, TheJournalFollowsTheTextAndGoesWhenTheTextIsSaved) {
  WriteBytes(Work / "quorvel.dat", "a\r\nb");
  TTextKeeper Keeper("quorvel.dat");
  ASSERT_EQ(Keeper.Load(), "a\nb");
  Keeper.UpdateJournal("a\nb");  // what the data file holds: no journal
  EXPECT_TRUE(Rescued().empty());
  Keeper.UpdateJournal("a\nbc");
  ASSERT_EQ(Rescued().size(), 1u);
  EXPECT_TRUE(ReadBytes(Keeper.Journal().FileName()).ends_with("\na\r\nbc"));
  Keeper.UpdateJournal("a\nb");
  EXPECT_TRUE(Rescued().empty());
  Keeper.UpdateJournal("q");
  const TSaveResult Result = Keeper.Save("q");
  EXPECT_EQ(Result.Safety, TTextSafety::InDataFile);
  EXPECT_EQ(Result.Message, "");
  EXPECT_EQ(ReadBytes(Work / "quorvel.dat"), "q");
  EXPECT_TRUE(Rescued().empty());
}

TEST_F(TTextKeeperTest, AJournalLeftBehindIsOfferedWhenItDiffersFromTheDataFile) {
  struct {
    const char* OnDisk;  // nullptr: no data file
    const char* Journal;
    bool Offered;
  } Cases[] = {
      {"a+b", "a+b", false},
      {"a+b", "a+b+c", true},
      {nullptr, "", false},
      {nullptr, "x", true},
  };
  for (const auto& Case : Cases) {
    fs::remove(Work / "quorvel.dat");
    if (Case.OnDisk) WriteBytes(Work / "quorvel.dat", Case.OnDisk);
    JournalOfEndedCopy(Case.Journal);
    TTextKeeper Keeper("quorvel.dat");
    Keeper.Load();
    const std::optional<std::string> Left = Keeper.JournalLeftBehind();
    EXPECT_EQ(Left.has_value(), Case.Offered) << Case.Journal;
    if (Case.Offered) {
      EXPECT_EQ(*Left, Case.Journal);
      EXPECT_EQ(Rescued().size(), 1u);  // still there until a choice is made
      EXPECT_EQ(Keeper.KeepAside(*Left), "");
      const std::vector<std::string> Kept = Rescued();
      ASSERT_EQ(Kept.size(), 1u);
      EXPECT_EQ(Kept[0].rfind("quorvel-", 0), 0u) << Kept[0];
      EXPECT_EQ(ReadBytes(Data / "quorvel/" + Kept[0]), Case.Journal);
      fs::remove(Data / "quorvel/" + Kept[0]);
    } else {
      EXPECT_TRUE(Rescued().empty()) << "a journal the data file holds is removed";
    }
  }
}

TEST_F(TTextKeeperTest, ATextSafeNowhereKeepsItsJournal) {
  TTextKeeper Keeper("quorvel.dat");
  Keeper.Load();
  Keeper.UpdateJournal("a/b");
  ASSERT_EQ(Rescued().size(), 1u);
  TSaveResult Result;
  {
    TNoWriteAccess ReadOnlyWork(Work.Path());
    TNoWriteAccess ReadOnlyData(Data / "quorvel");
    Result = Keeper.Save("a/b");
  }
  EXPECT_EQ(Result.Safety, TTextSafety::Nowhere);
  EXPECT_NE(Result.Message.find("quorvel.dat"), std::string::npos) << Result.Message;
  EXPECT_EQ(Rescued().size(), 1u);
  EXPECT_FALSE(fs::exists(Work / "quorvel.dat"));
  // Once the rescue folder takes it, the journal goes.
  ::chmod((Data / "quorvel").c_str(), 0777);
  {
    TNoWriteAccess ReadOnlyWork(Work.Path());
    Result = Keeper.Save("a/b");
  }
  EXPECT_EQ(Result.Safety, TTextSafety::Rescued);
  const std::vector<std::string> Kept = Rescued();
  ASSERT_EQ(Kept.size(), 1u);
  EXPECT_NE(Result.Message.find(Kept[0]), std::string::npos) << Result.Message;
  EXPECT_EQ(ReadBytes(Data / "quorvel/" + Kept[0]), "a/b");
}

TEST_F(TTextKeeperTest, ADataFileChangedOnTheDiskSinceLoadIsNotReplaced) {
  struct {
    const char* AtLoad;  // nullptr: no data file
    const char* Later;   // nullptr: removed
    bool Replaced;
  } Cases[] = {
      {"mine", "theirs, longer", false},
      {nullptr, "theirs", false},
      {"mine", nullptr, true},
      {"mine", "mine", true},  // untouched
  };
  for (const auto& Case : Cases) {
    fs::remove(Work / "quorvel.dat");
    if (Case.AtLoad) WriteBytes(Work / "quorvel.dat", Case.AtLoad);
    TTextKeeper Keeper("quorvel.dat");
    Keeper.Load();
    if (!Case.Later)
      fs::remove(Work / "quorvel.dat");
    else if (!Case.AtLoad || std::string(Case.Later) != Case.AtLoad)
      WriteBytes(Work / "quorvel.dat", Case.Later);
    const TSaveResult Result = Keeper.Save("typed");
    if (Case.Replaced) {
      EXPECT_EQ(Result.Safety, TTextSafety::InDataFile);
      EXPECT_EQ(ReadBytes(Work / "quorvel.dat"), "typed");
      EXPECT_TRUE(Rescued().empty());
      continue;
    }
    EXPECT_EQ(Result.Safety, TTextSafety::Rescued);
    EXPECT_EQ(ReadBytes(Work / "quorvel.dat"), Case.Later);
    const std::vector<std::string> Kept = Rescued();
    ASSERT_EQ(Kept.size(), 1u);
    EXPECT_EQ(ReadBytes(Data / "quorvel/" + Kept[0]), "typed");
    EXPECT_NE(Result.Message.find(Kept[0]), std::string::npos) << Result.Message;
    EXPECT_NE(Result.Message.find("quorvel.dat"), std::string::npos) << Result.Message;
    fs::remove(Data / "quorvel/" + Kept[0]);
    // The other text stays the data file's: a later close rescues again.
    EXPECT_EQ(Keeper.Save("again").Safety, TTextSafety::Rescued);
    fs::remove_all(Data / "quorvel");
  }
}

TEST_F(TTextKeeperTest, InAFolderThatCannotBeWrittenAnUntouchedTextIsNotRescued) {
  WriteBytes(Work / "quorvel.dat", "a+b");
  ::chmod((Work / "quorvel.dat").c_str(), 0444);  // nobody's to write, as the folder
  TTextKeeper Keeper("quorvel.dat");
  ASSERT_EQ(Keeper.Load(), "a+b");
  TSaveResult Result;
  {
    TNoWriteAccess ReadOnly(Work.Path());
    Result = Keeper.Save("a+b");
  }
  EXPECT_EQ(Result.Safety, TTextSafety::InDataFile);
  EXPECT_NE(Result.Message.find("quorvel.dat"), std::string::npos);
  EXPECT_EQ(Result.Message.find("quorvel/"), std::string::npos) << "names no rescue file";
  EXPECT_TRUE(Rescued().empty());
  EXPECT_EQ(ReadBytes(Work / "quorvel.dat"), "a+b");
}

TEST_F(TTextKeeperTest, AWritableFileInAFolderThatCannotBeWrittenIsUpdatedInPlace) {
  WriteBytes(Work / "quorvel.dat", "old text, longer than the new");
  ::chmod((Work / "quorvel.dat").c_str(), 0666);
  TTextKeeper Keeper("quorvel.dat");
  Keeper.Load();
  TSaveResult Result;
  {
    TNoWriteAccess ReadOnly(Work.Path());
    Result = Keeper.Save("new\ntext");
  }
  EXPECT_EQ(Result.Safety, TTextSafety::InDataFile) << Result.Message;
  EXPECT_EQ(Result.Message, "");
  EXPECT_EQ(ReadBytes(Work / "quorvel.dat"), "new\r\ntext");
  EXPECT_TRUE(Rescued().empty()) << "the copy kept while the file was rewritten is gone";
  // Its own write is no change by another program.
  {
    TNoWriteAccess ReadOnly(Work.Path());
    EXPECT_EQ(Keeper.Save("third").Safety, TTextSafety::InDataFile);
  }
  EXPECT_EQ(ReadBytes(Work / "quorvel.dat"), "third");
}

// A data file that is a link laid by another user, or one into another user's folder,
// is not followed: the text is rescued, and the message says why.
TEST_F(TTextKeeperTest, ADataFileLinkAnotherUserLaidIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can lay a link that another user owns";
  fs::create_directory(Work / "target");
  fs::create_symlink("target/formulas.dat", Work / "quorvel.dat");
  ASSERT_EQ(::lchown((Work / "quorvel.dat").c_str(), 65534, 65534), 0);
  ExpectRescuedForSafety("a/b");
  EXPECT_TRUE(fs::is_empty(Work / "target"));
}

TEST_F(TTextKeeperTest, ADataFileLinkIntoAFolderOfAnotherUserIsNotFollowed) {
  const TFolderOfAnotherUser Theirs(Work.Path());
  if (Theirs.Target().empty()) GTEST_SKIP() << "no folder of another user that this one may write";
  fs::create_symlink(Theirs.Target(), Work / "quorvel.dat");
  ExpectRescuedForSafety("a/b");
  EXPECT_EQ(ReadBytes(Theirs.Target()), "theirs");
}

TEST_F(TTextKeeperTest, ADataFileLinkToNothingMakesItsTarget) {
  fs::create_directory(Work / "target");
  fs::create_symlink("target/formulas.dat", Work / "quorvel.dat");
  TTextKeeper Keeper("quorvel.dat");
  EXPECT_EQ(Keeper.Load(), std::nullopt);
  EXPECT_EQ(Keeper.Save("a/b").Safety, TTextSafety::InDataFile);
  EXPECT_TRUE(fs::is_symlink(Work / "quorvel.dat"));
  EXPECT_EQ(ReadBytes(Work / "target/formulas.dat"), "a/b");
  EXPECT_TRUE(Rescued().empty());
}

// Until the user has chosen, nothing removes or overwrites the journal offered: not
// the timer's update, not a save (the display going away while the question is up).
TEST_F(TTextKeeperTest, AnOfferedJournalStaysUntilItIsRestoredOrKeptAside) {
  WriteBytes(Work / "quorvel.dat", "a");
  JournalOfEndedCopy("a+lost");
  TTextKeeper Keeper("quorvel.dat");
  Keeper.Load();
  ASSERT_EQ(Keeper.JournalLeftBehind(), "a+lost");
  const std::string Journal = Keeper.Journal().LeftBehind().at(0).FileName;
  const std::string Left = ReadBytes(Journal);
  Keeper.UpdateJournal("a");
  Keeper.UpdateJournal("b");
  EXPECT_EQ(Keeper.Save("a").Safety, TTextSafety::InDataFile);
  EXPECT_EQ(ReadBytes(Journal), Left);
  EXPECT_EQ(Keeper.Restored("a+lost"), "");
  EXPECT_FALSE(fs::exists(Journal));  // this copy's own journal holds the text now
  EXPECT_TRUE(ReadBytes(Keeper.Journal().FileName()).ends_with("\na+lost"));
  EXPECT_EQ(Keeper.Save("a+lost").Safety, TTextSafety::InDataFile);
  EXPECT_TRUE(Rescued().empty());
}

// Typing with pauses shorter than the quiet second, for 13 s: a journal is written
// within five seconds of the first change not yet journaled, and again within five
// seconds of the next; a pause of a second writes it sooner.
TEST_F(TTextKeeperTest, ASteadyTypistIsJournaledWithinFiveSeconds) {
  using namespace std::chrono_literals;
  std::chrono::steady_clock::time_point Now{};
  TTextKeeper Keeper("quorvel.dat", [&] { return Now; });
  Keeper.Load();
  // The window's single-shot timer, restarted with the delay at every change.
  std::optional<std::chrono::steady_clock::time_point> Due;
  std::vector<std::chrono::milliseconds> Written;  // since the start
  const auto Start = Now;
  const auto RunUntil = [&](std::chrono::steady_clock::time_point Until) {
    if (Due && *Due <= Until) {
      Now = *Due;
      Due.reset();
      Keeper.UpdateJournal("typed " + std::to_string(Written.size()));
      Written.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(Now - Start));
    }
    Now = Until;
  };
  for (auto Change = Start; Change < Start + 13s; Change += 900ms) {
    RunUntil(Change);
    Due = Now + Keeper.JournalDelay();
  }
  RunUntil(Start + 20s);
  ASSERT_GE(Written.size(), 3u);
  EXPECT_LE(Written[0], 5000ms);
  for (std::size_t I = 1; I + 1 < Written.size(); ++I)
    EXPECT_LE(Written[I] - Written[I - 1], 5900ms) << I;  // next change 900 ms at most later
  EXPECT_EQ(Written.back(), 13500ms - 900ms + 1000ms);    // a second after the last change
  EXPECT_EQ(Rescued().size(), 1u);
}

// The journal's first folder cannot take it: it goes to the state folder, where the
// next start finds it; it is for the user's eyes only.
TEST_F(TTextKeeperTest, AJournalThatCannotBeWrittenFallsBackToAFolderTheNextStartLooksIn) {
  TJournal Own("quorvel.dat");
  const std::string Name = ExtractFileName(Own.FileName());
  struct {
    const char* Case;
    std::function<void()> Break;
  } Cases[] = {
      {"the rescue folder is a file", [&] { WriteBytes(Data / "quorvel", "x"); }},
      {"the journal's name is a folder",
       [&] { fs::create_directories(Data / ("quorvel/" + Name)); }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Case);
    fs::remove(Work / "quorvel.dat");
    fs::remove_all(Data / "quorvel");
    fs::remove_all(State / "quorvel");
    Case.Break();
    TTextKeeper Keeper("quorvel.dat");
    Keeper.Load();
    EXPECT_EQ(Keeper.UpdateJournal("a+b"), "");
    EXPECT_EQ(ExtractFolder(Keeper.Journal().FileName()), State / "quorvel/");
    struct stat Info {};
    ASSERT_EQ(::stat(Keeper.Journal().FileName().c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
    EXPECT_TRUE(ReadBytes(Keeper.Journal().FileName()).ends_with("\na+b"));
    // Another copy left one there: the next start offers it.
    JournalOfEndedCopy("lost");
    EXPECT_EQ(Keeper.Journal().TextLeftBehind(), "lost");
    Keeper.Save("a+b");
    EXPECT_FALSE(fs::exists(Keeper.Journal().FileName()));
    EXPECT_EQ(Keeper.Journal().TextLeftBehind(), "lost");  // the other copy's stays
  }
}

TEST_F(TTextKeeperTest, AJournalNoFolderTakesIsToldOnce) {
  WriteBytes(Data / "quorvel", "x");
  WriteBytes(State / "quorvel", "x");
  TTextKeeper Keeper("quorvel.dat");
  Keeper.Load();
  const std::string Message = Keeper.UpdateJournal("a");
  EXPECT_NE(Message.find("ジャーナル"), std::string::npos) << Message;
  EXPECT_NE(Message.find(Data / "quorvel"), std::string::npos) << Message;
  EXPECT_EQ(Keeper.UpdateJournal("ab"), "");
  EXPECT_EQ(Keeper.UpdateJournal("abc"), "");
  // Once it can be written again, a later failure is told again.
  fs::remove(State / "quorvel");
  EXPECT_EQ(Keeper.UpdateJournal("abcd"), "");
  fs::remove_all(State / "quorvel");
  WriteBytes(State / "quorvel", "x");
  EXPECT_NE(Keeper.UpdateJournal("abcde"), "");
}

// Two of the journal's folders are one (a link): a journal written there stays, and a
// dead copy's is offered once.
TEST_F(TTextKeeperTest, JournalFoldersThatAreOneFolderCountOnce) {
  fs::create_directory(Data / "quorvel");
  fs::create_directory_symlink(Data / "quorvel", State / "quorvel");
  JournalOfEndedCopy("lost");
  TTextKeeper Keeper("quorvel.dat");
  Keeper.Load();
  EXPECT_EQ(Keeper.Journal().LeftBehind().size(), 1u);
  Keeper.UpdateJournal("typed");
  EXPECT_TRUE(fs::exists(Keeper.Journal().FileName()));
  EXPECT_EQ(Keeper.JournalLeftBehind(), "lost");
  EXPECT_EQ(Keeper.JournalsKeptAside(), 0);
}

// The journal of a text typed with a umask that lets others read.
TEST_F(TTextKeeperTest, TheJournalIsTheUsersAlone) {
  const mode_t Old = ::umask(022);
  TTextKeeper Keeper("quorvel.dat");
  Keeper.Load();
  Keeper.UpdateJournal("secret");
  Keeper.UpdateJournal("secret, longer");
  ::umask(Old);
  struct stat Info {};
  ASSERT_EQ(::stat(Keeper.Journal().FileName().c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0600u);
}

// Two copies in one folder (of different sessions): each journals apart, neither
// offers, removes or overwrites the other's while it runs, and once one is killed the
// next start offers its text.
TEST_F(TTextKeeperTest, CopiesInOneFolderNeverTouchEachOthersJournal) {
  WriteBytes(Work / "quorvel.dat", "a");
  int ToChild[2], FromChild[2];
  ASSERT_EQ(::pipe(ToChild), 0);
  ASSERT_EQ(::pipe(FromChild), 0);
  const pid_t Other = ::fork();
  if (Other == 0) {
    ::close(ToChild[1]);
    TTextKeeper Keeper("quorvel.dat");
    Keeper.Load();
    Keeper.UpdateJournal("a+theirs");
    char Byte = 1;
    (void)!::write(FromChild[1], &Byte, 1);
    (void)!::read(ToChild[0], &Byte, 1);  // runs until told to end, then crashes
    ::_exit(0);
  }
  char Byte = 0;
  ASSERT_EQ(::read(FromChild[0], &Byte, 1), 1);
  {
    TTextKeeper Keeper("quorvel.dat");
    Keeper.Load();
    EXPECT_EQ(Keeper.JournalLeftBehind(), std::nullopt);
    Keeper.UpdateJournal("a+mine");
    EXPECT_EQ(Rescued().size(), 2u);
    Keeper.UpdateJournal("a");  // what the data file holds: its own journal goes
    EXPECT_EQ(Rescued().size(), 1u);
    Keeper.UpdateJournal("a+mine");
    EXPECT_EQ(Keeper.Save("a+mine").Safety, TTextSafety::InDataFile);
    EXPECT_EQ(Rescued().size(), 1u);
  }
  ::close(ToChild[1]);
  ::waitpid(Other, nullptr, 0);
  TTextKeeper Next("quorvel.dat");
  EXPECT_EQ(Next.Load(), "a+mine");
  EXPECT_EQ(Next.JournalLeftBehind(), "a+theirs");
  ::close(ToChild[0]);
  ::close(FromChild[0]);
  ::close(FromChild[1]);
}

// Every dead copy's journal survives the next start: the newest is offered, the
// others are kept aside in the rescue folder.
TEST_F(TTextKeeperTest, EveryDeadCopysJournalIsOfferedOrKeptAside) {
  WriteBytes(Work / "quorvel.dat", "a");
  JournalOfEndedCopy("older");
  JournalOfEndedCopy("newer");
  // The order of their writes, whatever the clock's grain.
  for (const TJournalLeft& Left : TJournal("quorvel.dat").LeftBehind()) {
    const timespec When[2] = {{0, UTIME_OMIT}, {Left.Text == "older" ? 1000 : 2000, 0}};
    ::utimensat(AT_FDCWD, Left.FileName.c_str(), When, 0);
  }
  TTextKeeper Keeper("quorvel.dat");
  Keeper.Load();
  EXPECT_EQ(Keeper.JournalLeftBehind(), "newer");
  EXPECT_EQ(Keeper.JournalsKeptAside(), 1);
  const std::vector<std::string> Kept = RescueFiles();
  ASSERT_EQ(Kept.size(), 1u);
  EXPECT_EQ(ReadBytes(Data / "quorvel/" + Kept[0]), "older");
  EXPECT_EQ(Rescued().size(), 2u);  // the kept file and the journal offered
}

// A crashed copy that its parent never reaped is dead: its journal is offered, and no
// copy's journal is ever removed while its writer is believed to run.
TEST_F(TTextKeeperTest, AZombiesJournalIsOffered) {
  WriteBytes(Work / "quorvel.dat", "a");
  const pid_t Zombie = InEndedProcess([] { TJournal("quorvel.dat").Write("a+lost"); }, false);
  EXPECT_EQ(ProcessIdentity(Zombie).find(std::to_string(Zombie) + "  "), 0u);
  TTextKeeper Keeper("quorvel.dat");
  Keeper.Load();
  EXPECT_EQ(Keeper.JournalLeftBehind(), "a+lost");
  ::waitpid(Zombie, nullptr, 0);
}

// Folders whose paths are longer than the system's longest path: each has journals
// of its own, recorded with its whole path.
TEST_F(TTextKeeperTest, FoldersWithLongPathsKeepTheirJournalsApart) {
  const std::string Part(200, 'p');
  const auto Descend = [&](const std::string& Top) {
    ASSERT_EQ(::chdir(Top.c_str()), 0);
    for (int Level = 0; Level < 25; ++Level) {
      ::mkdir(Part.c_str(), 0700);
      ASSERT_EQ(::chdir(Part.c_str()), 0);
    }
  };
  fs::create_directory(Work / "one");
  fs::create_directory(Work / "two");
  Descend(Work / "one");
  JournalOfEndedCopy("typed in one");
  const std::string Path = TJournal("quorvel.dat").DataFilePath();
  EXPECT_GT(Path.size(), 4096u);
  EXPECT_TRUE(Path.starts_with(Work / "one/"));
  EXPECT_EQ(TJournal("quorvel.dat").TextLeftBehind(), "typed in one");
  Descend(Work / "two");
  EXPECT_EQ(TJournal("quorvel.dat").TextLeftBehind(), std::nullopt);
  ASSERT_EQ(::chdir(Work.Path().c_str()), 0);
  // Removed from the bottom up, as paths this long cannot name the deepest folders.
  for (const char* Top : {"one", "two"}) {
    ASSERT_EQ(::chdir((Work / Top).c_str()), 0);
    int Depth = 0;
    while (::chdir(Part.c_str()) == 0) ++Depth;
    for (; Depth > 0; --Depth) {
      ASSERT_EQ(::chdir(".."), 0);
      ::rmdir(Part.c_str());
    }
  }
  ASSERT_EQ(::chdir(Work.Path().c_str()), 0);
}

// A current folder that cannot be named (removed while in use): no journal under a
// bare name that other such folders would share, and the user is told.
TEST_F(TTextKeeperTest, AFolderThatCannotBeNamedIsNotJournaled) {
  fs::create_directory(Work / "gone");
  ASSERT_EQ(::chdir((Work / "gone").c_str()), 0);
  ASSERT_EQ(::rmdir((Work / "gone").c_str()), 0);
  TTextKeeper Keeper("quorvel.dat");
  EXPECT_EQ(Keeper.Journal().DataFilePath(), "");
  EXPECT_EQ(Keeper.Journal().FileName(), "");
  const std::string Message = Keeper.UpdateJournal("typed");
  EXPECT_NE(Message.find("作業フォルダ"), std::string::npos) << Message;
  EXPECT_EQ(Keeper.Journal().TextLeftBehind(), std::nullopt);
  ASSERT_EQ(::chdir(Work.Path().c_str()), 0);
  EXPECT_FALSE(fs::exists(Data / "quorvel"));
}

// Another program changed the data file after the journal was written: the restore
// keeps the file's text aside before the journal's replaces it.
TEST_F(TTextKeeperTest, ARestoreKeepsAsideWhatAnotherProgramWroteSinceTheJournal) {
  for (const bool Changed : {true, false}) {
    SCOPED_TRACE(Changed);
    fs::remove_all(Data / "quorvel");
    WriteBytes(Work / "quorvel.dat", "a");
    InEndedProcess([] {
      TTextKeeper Crashed("quorvel.dat");
      Crashed.Load();
      Crashed.UpdateJournal("a+lost");
    });
    if (Changed) WriteBytes(Work / "quorvel.dat", "theirs, written meanwhile");
    TTextKeeper Keeper("quorvel.dat");
    Keeper.Load();
    ASSERT_EQ(Keeper.JournalLeftBehind(), "a+lost");
    EXPECT_EQ(Keeper.DataFileChangedSinceJournal(), Changed);
    EXPECT_EQ(Keeper.Restored("a+lost"), "");
    EXPECT_EQ(Keeper.Save("a+lost").Safety, TTextSafety::InDataFile);
    EXPECT_EQ(ReadBytes(Work / "quorvel.dat"), "a+lost");
    const std::vector<std::string> Kept = RescueFiles();
    if (Changed) {
      ASSERT_EQ(Kept.size(), 1u);
      EXPECT_EQ(ReadBytes(Data / "quorvel/" + Kept[0]), "theirs, written meanwhile");
    } else {
      EXPECT_TRUE(Kept.empty());
    }
    EXPECT_EQ(Rescued().size(), Kept.size()) << "no journal is left";
  }
}

// Where even the rescue folder cannot take the data file's text, the restore leaves
// the file as another program wrote it, and the close rescues the box's text.
TEST_F(TTextKeeperTest, ARestoreThatCannotKeepTheChangedFileAsideNeverReplacesIt) {
  WriteBytes(Work / "quorvel.dat", "a");
  InEndedProcess([] {
    TTextKeeper Crashed("quorvel.dat");
    Crashed.Load();
    Crashed.UpdateJournal("a+lost");
  });
  WriteBytes(Work / "quorvel.dat", "theirs");
  TTextKeeper Keeper("quorvel.dat");
  Keeper.Load();
  ASSERT_EQ(Keeper.JournalLeftBehind(), "a+lost");
  std::string Message;
  {
    TNoWriteAccess ReadOnly(Data / "quorvel");
    Message = Keeper.Restored("a+lost");
  }
  EXPECT_NE(Message.find("上書きしません"), std::string::npos) << Message;
  EXPECT_EQ(Keeper.Save("a+lost").Safety, TTextSafety::Rescued);
  EXPECT_EQ(ReadBytes(Work / "quorvel.dat"), "theirs");
}

// A writable data file in a folder that cannot be written, on a full disk: the rewrite
// in place fails before it changes anything, the file keeps its old text whole, the
// rescue file holds the new one, and the message says both. A small file system of
// its own is made full, which needs root; elsewhere the test is skipped.
TEST_F(TTextKeeperTest, OnAFullDiskTheDataFileKeepsItsOldText) {
  TSmallFileSystem Small;
  if (!Small.Mounted()) GTEST_SKIP() << "making a small file system needs root";
  ::chmod(Small.Path().c_str(), 0755);
  WriteBytes(Small / "quorvel.dat", "old text");
  ::chmod((Small / "quorvel.dat").c_str(), 0666);
  {
    std::ofstream Filler(Small / "filler", std::ios::binary);
    const std::string Block(4096, 'f');
    while (Filler.write(Block.data(), Block.size()) && Filler.flush()) {
    }
  }
  TInFolder There(Small.Path());
  TTextKeeper Keeper("quorvel.dat");
  ASSERT_EQ(Keeper.Load(), "old text");
  const std::string New(100000, 'n');
  TSaveResult Result;
  {
    TNoWriteAccess ReadOnly(Small.Path());
    Result = Keeper.Save(New);
  }
  EXPECT_EQ(Result.Safety, TTextSafety::Rescued);
  EXPECT_EQ(ReadBytes(Small / "quorvel.dat"), "old text");
  EXPECT_NE(Result.Message.find("元の内容のまま"), std::string::npos) << Result.Message;
  const std::vector<std::string> Kept = RescueFiles();
  ASSERT_EQ(Kept.size(), 1u);
  EXPECT_EQ(ReadBytes(Data / "quorvel/" + Kept[0]), New);
  EXPECT_NE(Result.Message.find(Kept[0]), std::string::npos) << Result.Message;
}

// The journal's folders cannot take it, in the ways a user's own files can be left: a
// kill after the typing loses nothing while one folder still takes it, and the next
// start offers the last text typed, not a journal written before; only when no folder
// takes it is the user told, and once.
TEST_F(TTextKeeperTest, AJournalThatCannotBeWrittenLosesNothingTheNextStartCanFind) {
  const std::string Rescue = Data / "quorvel";
  const auto NoWrite = [](const std::string& Folder) { ::chmod(Folder.c_str(), 0500); };
  ExpectNothingLost(
      {
          {"the data folder mode 0500", TWhen::AtStart, [&](auto&) { NoWrite(Data.Path()); }},
          {"the rescue folder mode 0500", TWhen::AfterAJournal, [&](auto&) { NoWrite(Rescue); }},
          {"the rescue folder a regular file", TWhen::AtStart,
           [&](auto&) { WriteBytes(Rescue, "x"); }},
          {"the journal's name a folder", TWhen::AtStart,
           [](const std::string& Journal) { fs::create_directories(Journal); }},
          {"the journal's name a folder, after a journal", TWhen::AfterAJournal,
           [](const std::string& Journal) {
             fs::remove(Journal);
             fs::create_directories(Journal + "/inside");
           }},
          {"the journal mode 0444", TWhen::AfterAJournal,
           [](const std::string& Journal) { ::chmod(Journal.c_str(), 0444); }},
          {"the rescue and the state folder mode 0500, a runtime folder", TWhen::AfterAJournal,
           [&](auto&) {
             NoWrite(Rescue);
             NoWrite(State.Path());
           },
           true},
          {"the rescue and the state folder mode 0500", TWhen::AfterAJournal,
           [&](auto&) {
             NoWrite(Rescue);
             NoWrite(State.Path());
           },
           false, true, "typed 0"},
          {"the rescue and the state folder regular files", TWhen::AtStart,
           [&](auto&) {
             WriteBytes(Rescue, "x");
             WriteBytes(State / "quorvel", "x");
           },
           false, true, nullptr},
          {"a full disk", TWhen::AfterAJournal,
           [](auto&) {
             // For the rest of the copy's life: no journal fits.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit Limit{};
             ::getrlimit(RLIMIT_FSIZE, &Limit);
             Limit.rlim_cur = 16;
             ::setrlimit(RLIMIT_FSIZE, &Limit);
           },
           false, true, "typed 0"},
      },
      false);
}

// The same where only root can make the situation: a file or folder another user owns.
TEST_F(TTextKeeperTest, AJournalOrFolderOfAnotherUserLosesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const auto ToRoot = [](const std::string& Path) {
    if (::chown(Path.c_str(), 0, 0) != 0) throw std::runtime_error("chown failed");
  };
  ExpectNothingLost(
      {
          {"the journal owned by another user", TWhen::AfterAJournal,
           [&](const std::string& Journal) { ToRoot(Journal); }},
          {"the journal owned by another user, mode 0644", TWhen::AfterAJournal,
           [&](const std::string& Journal) {
             ToRoot(Journal);
             ::chmod(Journal.c_str(), 0644);
           }},
          {"the rescue folder owned by another user", TWhen::AfterAJournal,
           [&](auto&) { ToRoot(Data / "quorvel"); }},
          {"the rescue folder owned by another user, mode 0755", TWhen::AfterAJournal,
           [&](auto&) {
             ToRoot(Data / "quorvel");
             ::chmod((Data / "quorvel").c_str(), 0755);
           }},
          {"the rescue folder on a full file system of its own", TWhen::AtStart,
           [&](auto&) {
             const std::string Rescue = Data / "quorvel";
             fs::create_directory(Rescue);
             if (::mount("tmpfs", Rescue.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0 ||
                 ::chown(Rescue.c_str(), 65534, 65534) != 0)
               throw std::runtime_error("no small file system");
             std::ofstream Filler(Rescue + "/filler", std::ios::binary);
             const std::string Block(4096, 'f');
             while (Filler.write(Block.data(), Block.size()) && Filler.flush()) {
             }
           }},
      },
      true);
}

// A copy's journal written in the state folder, its older one left in the rescue
// folder that could not be written then, both of one moment as a coarse clock tells
// it: the state folder's, written last, is offered, whatever the folders' names.
TEST_F(TTextKeeperTest, OfOneCopysJournalsOfOneMomentTheFallbacksIsOffered) {
  WriteBytes(Work / "quorvel.dat", "a");
  for (const char* StateName : {"a", "z"}) {  // before the rescue folder's name, and after
    SCOPED_TRACE(StateName);
    const std::string StateFolder = Data / StateName;
    TEnvironment StateHome("XDG_STATE_HOME", StateFolder.c_str());
    InEndedProcess([&] {
      TJournal("quorvel.dat", {Data / "quorvel"}).Write("older");
      TJournal("quorvel.dat", {StateFolder + "/quorvel"}).Write("newer");
    });
    const std::vector<TJournalLeft> Left = TJournal("quorvel.dat").LeftBehind();
    ASSERT_EQ(Left.size(), 2u);
    const timespec When[2] = {{1000, 0}, {1000, 0}};
    for (const TJournalLeft& Journal : Left)
      ASSERT_EQ(::utimensat(AT_FDCWD, Journal.FileName.c_str(), When, 0), 0);
    TTextKeeper Next("quorvel.dat");
    Next.Load();
    EXPECT_EQ(Next.JournalLeftBehind(), "newer");
    fs::remove_all(Data / "quorvel");
    fs::remove_all(StateFolder);
  }
}

// A dead copy's journal lies in a rescue folder that cannot be written (as the user
// finds it): whichever answer the next copy takes, what it types then is journaled
// elsewhere and outlives its kill, and the dead copy's text stays a journal.
TEST_F(TTextKeeperTest, AnAnswerTheRescueFolderCannotTakeStopsNoJournal) {
  WriteBytes(Work / "quorvel.dat", "a");
  for (const bool Restore : {true, false}) {
    SCOPED_TRACE(Restore ? "restored" : "kept aside");
    fs::remove_all(Data / "quorvel");
    fs::remove_all(State / "quorvel");
    const TOrdinaryUser User({Work.Path(), Data.Path(), State.Path()});
    TActingAs As(User);
    JournalOfEndedCopy("lost");
    ::chmod((Data / "quorvel").c_str(), 0500);
    const std::string Typed = Restore ? "lost+typed" : "typed";
    const std::string Report = ReportOfEndedProcess([&] {
      TTextKeeper Keeper("quorvel.dat");
      Keeper.Load();
      std::string Offered = Keeper.JournalLeftBehind().value_or("(none)");
      const std::string Message = Restore ? Keeper.Restored(Offered) : Keeper.KeepAside(Offered);
      if (!Restore && Message.empty()) Offered += " (kept aside without a rescue folder)";
      return Offered + Keeper.UpdateJournal(Typed);
    });
    EXPECT_EQ(Report, "lost");
    TTextKeeper Next("quorvel.dat");
    Next.Load();
    EXPECT_EQ(Next.JournalLeftBehind(), Typed);
    const std::vector<TJournalLeft> Left = Next.Journal().LeftBehind();
    EXPECT_TRUE(std::any_of(Left.begin(), Left.end(),
                            [](const TJournalLeft& Journal) { return Journal.Text == "lost"; }));
    ::chmod((Data / "quorvel").c_str(), 0700);
  }
}

}  // namespace
