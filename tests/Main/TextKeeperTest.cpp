// The journal and the close's save: where the formula box's text is kept safe.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "EndedCopy.h"
#include "Journal.h"
#include "TestFolder.h"
#include "TextKeeper.h"
#include "Utils.h"

namespace {

namespace fs = std::filesystem;

// A current folder with a data file, and a rescue folder of its own.
class TTextKeeperTest : public ::testing::Test {
 public:
  // Members are built in the order they are declared, so both folders exist before Here and
  // DataHome use their paths. With XDG_DATA_HOME set to Data, the rescue folder is Data's
  // "quorvel", and a relative "quorvel.dat" means the one in Work.
  TTextKeeperTest() : Here(Work.Path()), DataHome("XDG_DATA_HOME", Data.Path().c_str()) {
    ::chmod(Data.Path().c_str(), 0777);  // also for TNoWriteAccess's user
  }

  // The files in the rescue folder, by name.
  std::vector<std::string> Rescued() const {
    // The rescue folder is made on first use. With the error code passed in, opening a folder that
    // does not exist gives an empty list instead of throwing, so "no folder" and "no files" read
    // alike. The order of the names is unspecified, so tests index the list after checking that it
    // holds one name.
    std::vector<std::string> Names;
    std::error_code Ignored;
    for (const auto& Entry : fs::directory_iterator(Data / "quorvel", Ignored))
      Names.push_back(Entry.path().filename());
    return Names;
  }

  // Declared before Here and DataHome, so the folders are also destroyed after them, once those
  // two no longer need the paths.
  TTestFolder Work, Data;
  TInFolder Here;
  TEnvironment DataHome;
};

TEST_F(TTextKeeperTest, AJournalIsOfferedOnlyWhenItsWriterHasEnded) {
  TJournal Journal("quorvel.dat");
  EXPECT_EQ(Journal.DataFilePath(), Work / "quorvel.dat");
  EXPECT_EQ(ExtractFolder(Journal.FileName()), Data / "quorvel/");
  EXPECT_FALSE(fs::exists(Data / "quorvel"));  // named, not made
  Journal.Write("1+2\nx");
  EXPECT_EQ(Rescued().size(), 1u);
  EXPECT_EQ(Journal.TextLeftBehind(), std::nullopt);  // this process wrote it

  // This replaces the journal written above, as both have the same name for the same data file.
  // The existing Journal object sees the new text because it looks at the file on each call.
  JournalOfEndedCopy("quorvel.dat", "1+2\ny");
  EXPECT_EQ(Journal.TextLeftBehind(), "1+2\ny");
  // Another data file has a journal of its own.
  fs::create_directory(Work / "other");
  // The same file name in another folder: the journal's name depends on the whole path, not on
  // "quorvel.dat" alone.
  EXPECT_EQ(TJournal("other/quorvel.dat").TextLeftBehind(), std::nullopt);
  EXPECT_NE(TJournal("other/quorvel.dat").FileName(), Journal.FileName());
  // Remove takes the journal away although an ended copy wrote it last.
  Journal.Remove();
  EXPECT_EQ(Journal.TextLeftBehind(), std::nullopt);
  EXPECT_TRUE(Rescued().empty());
}

TEST_F(TTextKeeperTest, AJournalThatRecordsAnotherPathIsNotThisFilesJournal) {
  JournalOfEndedCopy("quorvel.dat", "text");
  TJournal Journal("quorvel.dat");
  std::string Bytes = ReadBytes(Journal.FileName());
  const std::string Path = Journal.DataFilePath();
  // Same length as the real path, with the last character changed, so every other byte of the
  // journal stays as and where it was. A refusal can then come from the recorded path alone.
  std::string Other = Path;
  Other.back() = 'x';
  Bytes.replace(Bytes.find(Path), Path.size(), Other);
  WriteBytes(Journal.FileName(), Bytes);
  EXPECT_EQ(Journal.TextLeftBehind(), std::nullopt);
  // A journal's first line with nothing readable after it counts as no journal, not as an error.
  WriteBytes(Journal.FileName(), "Quorvel journal 1\nnonsense");
  EXPECT_EQ(Journal.TextLeftBehind(), std::nullopt);
}

TEST_F(TTextKeeperTest, TheJournalFollowsTheTextAndGoesWhenTheTextIsSaved) {
  WriteBytes(Work / "quorvel.dat", "a\r\nb");
  TTextKeeper Keeper("quorvel.dat");
  // The box's text has bare line feeds while the data file and the journal hold CR LF. Load
  // converts one way, and the journal's ending below shows the other.
  ASSERT_EQ(Keeper.Load(), "a\nb");
  Keeper.UpdateJournal("a\nb");  // what the data file holds: no journal
  EXPECT_TRUE(Rescued().empty());
  Keeper.UpdateJournal("a\nbc");
  ASSERT_EQ(Rescued().size(), 1u);
  EXPECT_TRUE(ReadBytes(Keeper.Journal().FileName()).ends_with("\na\r\nbc"));
  // Going back to the saved text removes the journal, since there is nothing left to lose.
  Keeper.UpdateJournal("a\nb");
  EXPECT_TRUE(Rescued().empty());
  // Puts a journal in place first, so that the empty rescue folder at the end shows that Save
  // removed it.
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
    // Whether the journal is offered. A missing data file compares as an empty text, so an empty
    // journal beside it is not offered but "x" is.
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
    JournalOfEndedCopy("quorvel.dat", Case.Journal);
    TTextKeeper Keeper("quorvel.dat");
    Keeper.Load();
    const std::optional<std::string> Left = Keeper.JournalLeftBehind();
    EXPECT_EQ(Left.has_value(), Case.Offered) << Case.Journal;
    if (Case.Offered) {
      EXPECT_EQ(*Left, Case.Journal);
      EXPECT_EQ(Rescued().size(), 1u);  // still there until a choice is made
      // An empty string means success. The text then lies in a file of its own named
      // "quorvel-...", and the journal is gone, so the count stays at one.
      EXPECT_EQ(Keeper.KeepAside(*Left), "");
      const std::vector<std::string> Kept = Rescued();
      ASSERT_EQ(Kept.size(), 1u);
      EXPECT_EQ(Kept[0].rfind("quorvel-", 0), 0u) << Kept[0];
      EXPECT_EQ(ReadBytes(Data / "quorvel/" + Kept[0]), Case.Journal);
      // Clears the folder for the next case, whose counts start from nothing.
      fs::remove(Data / "quorvel/" + Kept[0]);
    } else {
      EXPECT_TRUE(Rescued().empty()) << "a journal the data file holds is removed";
    }
  }
}

TEST_F(TTextKeeperTest, ATextSafeNowhereKeepsItsJournal) {
  TTextKeeper Keeper("quorvel.dat");
  Keeper.Load();
  // Written while the folders still accept files. It also makes Data's "quorvel", which is locked
  // below.
  Keeper.UpdateJournal("a/b");
  ASSERT_EQ(Rescued().size(), 1u);
  // Declared outside the block so that the result outlives the guards, which cover the Save alone.
  TSaveResult Result;
  {
    TNoWriteAccess ReadOnlyWork(Work.Path());
    TNoWriteAccess ReadOnlyData(Data / "quorvel");
    Result = Keeper.Save("a/b");
  }
  EXPECT_EQ(Result.Safety, TTextSafety::Nowhere);
  EXPECT_NE(Result.Message.find("quorvel.dat"), std::string::npos) << Result.Message;
  // The one file is the journal, the last copy of the text when neither folder can be written.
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
  // The bytes are the bare text, without the lines a journal has before it, so the file left is
  // the rescue copy.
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
    // Makes the change on the disk between Load and Save. The last case writes nothing at all, so
    // the file is the very one that was loaded. A file removed since then holds nothing to
    // protect, and Save makes it anew.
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
    // The second Save left a rescue file too, so the whole folder goes before the next case.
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
    // The text is what the file already holds, so it counts as safe there although nothing can be
    // written. The message still mentions the data file.
    Result = Keeper.Save("a+b");
  }
  EXPECT_EQ(Result.Safety, TTextSafety::InDataFile);
  EXPECT_NE(Result.Message.find("quorvel.dat"), std::string::npos);
  // A rescue file's path would contain "quorvel/", which "quorvel.dat" does not match.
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
  // The old text has 29 bytes and the new one 9 with its CR LF, so comparing the whole file also
  // shows that no tail of the old text remains.
  EXPECT_EQ(ReadBytes(Work / "quorvel.dat"), "new\r\ntext");
  EXPECT_TRUE(Rescued().empty()) << "the copy kept while the file was rewritten is gone";
  // Its own write is no change by another program.
  {
    TNoWriteAccess ReadOnly(Work.Path());
    // Save must remember the file as it left it. Judged by its state at Load, the file would look
    // changed by someone else and "third" would be rescued instead.
    EXPECT_EQ(Keeper.Save("third").Safety, TTextSafety::InDataFile);
  }
  EXPECT_EQ(ReadBytes(Work / "quorvel.dat"), "third");
}

TEST_F(TTextKeeperTest, ADataFileLinkAnotherUserLaidIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
  fs::create_directory(Work / "target");
  fs::create_symlink("target/formulas.dat", Work / "quorvel.dat");
  // lchown changes the owner of the link itself; chown would follow it to a target that does not
  // exist yet.
  ASSERT_EQ(::lchown((Work / "quorvel.dat").c_str(), 65534, 65534), 0);
  TTextKeeper Keeper("quorvel.dat");
  Keeper.Load();
  const TSaveResult Result = Keeper.Save("a/b");
  EXPECT_EQ(Result.Safety, TTextSafety::Rescued);
  EXPECT_NE(Result.Message.find("安全のため"), std::string::npos) << Result.Message;
  // The link is neither replaced nor written through: it is still a link, and its target was not
  // made.
  EXPECT_TRUE(fs::is_symlink(Work / "quorvel.dat"));
  EXPECT_TRUE(fs::is_empty(Work / "target"));
  const std::vector<std::string> Kept = Rescued();
  ASSERT_EQ(Kept.size(), 1u);
  EXPECT_EQ(ReadBytes(Data / "quorvel/" + Kept[0]), "a/b");
}

TEST_F(TTextKeeperTest, ADataFileLinkToNothingMakesItsTarget) {
  fs::create_directory(Work / "target");
  fs::create_symlink("target/formulas.dat", Work / "quorvel.dat");
  TTextKeeper Keeper("quorvel.dat");
  // A link whose target is missing loads like a missing data file. Save then writes through the
  // link, which stays a link, unlike the one above that belongs to another user.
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
  JournalOfEndedCopy("quorvel.dat", "a+lost");
  TTextKeeper Keeper("quorvel.dat");
  Keeper.Load();
  ASSERT_EQ(Keeper.JournalLeftBehind(), "a+lost");
  const std::string Journal = Keeper.Journal().FileName();
  // The journal's whole bytes, not just its text, so that a rewrite by this process would show as
  // well.
  const std::string Left = ReadBytes(Journal);
  // Without a pending offer, "a" would remove the journal, being the data file's text, and "b"
  // would overwrite it. The Save below would remove it too.
  Keeper.UpdateJournal("a");
  Keeper.UpdateJournal("b");
  EXPECT_EQ(Keeper.Save("a").Safety, TTextSafety::InDataFile);
  EXPECT_EQ(ReadBytes(Journal), Left);
  // Ends the offer: the journal is rewritten as this process's own, and from here the next Save
  // removes it as usual.
  Keeper.Restored("a+lost");
  EXPECT_NE(ReadBytes(Journal), Left);  // this process's now
  EXPECT_EQ(Keeper.Save("a+lost").Safety, TTextSafety::InDataFile);
  EXPECT_TRUE(Rescued().empty());
}

}  // namespace
