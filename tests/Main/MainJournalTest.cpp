// The main window and the journal of a copy that did not close: the question at the
// start, what each answer keeps, and a start whose data file cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EndedCopy.h"
#include "ErrorBox.h"
#include "Journal.h"
#include "MainForm.h"
#include "MainWindowFixture.h"
#include "TestFolder.h"
#include "TextKeeper.h"

namespace {

namespace fs = std::filesystem;

// A main window whose journals and rescue files lie in folders of their own, and
// whose questions are answered by Answer (which records them) instead of a user.
class TMainJournalTest : public TMainWindowFixture {
 public:
  TMainJournalTest()
      : DataHome("XDG_DATA_HOME", Data.Path().c_str()),
        StateHome("XDG_STATE_HOME", State.Path().c_str()),
        Runtime("XDG_RUNTIME_DIR", nullptr) {
    PreviousQuestion = SetQuestionBox([this](const std::string& Message) {
      Questions.push_back(Message);
      return Answer();
    });
  }
  ~TMainJournalTest() override {
    Form.reset();
    SetQuestionBox(PreviousQuestion);
  }

  std::string DataFile() const { return Folder / DataFileName; }
  // The rescue folder's files, by name: the journals, or the others.
  std::vector<std::string> RescueFolder(bool Journals) const {
    std::vector<std::string> Names;
    std::error_code Ignored;
    for (const auto& Entry : fs::directory_iterator(Data / "quorvel", Ignored))
      if (Entry.path().string().ends_with(".journal") == Journals)
        Names.push_back(Entry.path().string());
    std::sort(Names.begin(), Names.end());
    return Names;
  }
  // A journal of Text left by a copy that read the data file as it is now.
  void CrashedCopyTyped(const std::string& Text) {
    InEndedProcess([&] {
      TTextKeeper Crashed(DataFileName);
      Crashed.Load();
      if (!Crashed.UpdateJournal(Text).empty()) throw std::runtime_error("no journal");
    });
  }

  TTestFolder Data, State;
  TEnvironment DataHome, StateHome, Runtime;
  std::vector<std::string> Questions;
  std::function<bool()> Answer = [] { return true; };
  TQuestionBox PreviousQuestion;
};

// The data file cannot be read at the next start: its error is shown, and the text the
// crash left is offered all the same, before any typing could replace it.
TEST_F(TMainJournalTest, AnUnreadableDataFileStillOffersTheCrashedText) {
  for (const bool Restore : {true, false}) {
    SCOPED_TRACE(Restore);
    fs::remove_all(Data / "quorvel");
    Errors.clear();
    Questions.clear();
    fs::remove_all(DataFile());
    WriteBytes(DataFile(), "");
    CrashedCopyTyped("1+2\nlost");
    fs::remove(DataFile());
    fs::create_directory(DataFile());
    Answer = [&] { return Restore; };
    Start();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find(DataFileName), std::string::npos) << Errors[0];
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Form->Mem1->toPlainText().toStdString(), Restore ? "1+2\nlost" : "");
    Form.reset();
    // The data file cannot take it at the close either: the rescue folder has it.
    const std::vector<std::string> Kept = RescueFolder(false);
    ASSERT_EQ(Kept.size(), 1u);
    EXPECT_EQ(ReadBytes(Kept[0]), "1+2\r\nlost");
    EXPECT_TRUE(RescueFolder(true).empty());
  }
}

// Another program wrote the data file after the crash: the question says so, and the
// restore keeps that text aside before the journal's replaces it.
TEST_F(TMainJournalTest, ARestoreOverADataFileChangedSinceKeepsItsText) {
  WriteBytes(DataFile(), "1+2");
  CrashedCopyTyped("1+2\nlost");
  WriteBytes(DataFile(), "theirs, written meanwhile");
  Start();
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_NE(Questions[0].find("書き換えられています"), std::string::npos) << Questions[0];
  EXPECT_EQ(Form->Mem1->toPlainText().toStdString(), "1+2\nlost");
  Form.reset();
  EXPECT_EQ(ReadBytes(DataFile()), "1+2\r\nlost");
  const std::vector<std::string> Kept = RescueFolder(false);
  ASSERT_EQ(Kept.size(), 1u);
  EXPECT_EQ(ReadBytes(Kept[0]), "theirs, written meanwhile");
  EXPECT_TRUE(Errors.empty());
  // Unchanged, the question says nothing of it.
  Questions.clear();
  CrashedCopyTyped("1+2\nlost again");
  Start();
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0].find("書き換えられています"), std::string::npos) << Questions[0];
}

// A signal closes the window while the question is open (the signal's closer closes
// the box, as its Esc does, then the window): no answer is taken, the journal stays
// as it was, and the window closes.
TEST_F(TMainJournalTest, ASignalDuringTheQuestionLeavesTheJournalAndCloses) {
  WriteBytes(DataFile(), "1+2");
  CrashedCopyTyped("1+2\nlost");
  const std::vector<std::string> Journals = RescueFolder(true);
  ASSERT_EQ(Journals.size(), 1u);
  const std::string Left = ReadBytes(Journals[0]);
  Answer = [this] {
    Form->close();
    return false;
  };
  Form = std::make_unique<TMainForm>();
  Form->show();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->isVisible(); }, 10000));
  EXPECT_EQ(Questions.size(), 1u);
  EXPECT_EQ(RescueFolder(true), Journals);
  EXPECT_EQ(ReadBytes(Journals[0]), Left);
  EXPECT_TRUE(RescueFolder(false).empty());
  EXPECT_EQ(ReadBytes(DataFile()), "1+2");
  Form.reset();
  EXPECT_EQ(ReadBytes(Journals[0]), Left);
  EXPECT_TRUE(Errors.empty());
}

// Where no folder takes the journal, the user is told, once.
TEST_F(TMainJournalTest, AJournalNoFolderTakesIsTold) {
  WriteBytes(Data / "quorvel", "not a folder");
  WriteBytes(State / "quorvel", "not a folder");
  Start();
  QTest::keyClicks(Form->Mem1, "1+2");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Errors.empty(); }, 10000));
  EXPECT_NE(Errors[0].find("ジャーナル"), std::string::npos) << Errors[0];
}

// The rescue folder cannot take the journal, as the user finds it (as root: acting as
// "nobody", whom modes stop): the typing is journaled in the state folder and the user
// is not told; only when the state folder cannot take it either is the user told.
TEST_F(TMainJournalTest, AJournalIsToldOfOnlyWhenNoFolderTakesIt) {
  for (const bool StateToo : {false, true}) {
    SCOPED_TRACE(StateToo ? "the rescue and the state folder mode 0500"
                          : "the rescue folder mode 0500");
    Errors.clear();
    ::chmod(State.Path().c_str(), 0700);
    fs::remove_all(Data / "quorvel");
    fs::remove_all(State / "quorvel");
    fs::create_directory(Data / "quorvel");
    const TOrdinaryUser User({Folder.Path(), Data.Path(), State.Path()});
    ::chmod((Data / "quorvel").c_str(), 0500);
    if (StateToo) ::chmod(State.Path().c_str(), 0500);
    {
      TActingAs As(User);
      Start();
      QTest::keyClicks(Form->Mem1, "1+2");
      const auto Journaled = [this] {
        std::error_code Ignored;
        for (const auto& Entry : fs::directory_iterator(State / "quorvel", Ignored))
          if (ReadBytes(Entry.path()).ends_with("\n1+2")) return true;
        return false;
      };
      if (StateToo) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Errors.empty(); }, 10000));
        EXPECT_NE(Errors[0].find("ジャーナル"), std::string::npos) << Errors[0];
      } else {
        ASSERT_TRUE(QTest::qWaitFor(Journaled, 10000));
        EXPECT_TRUE(Errors.empty()) << Errors[0];
      }
      Form.reset();
    }
    EXPECT_EQ(ReadBytes(DataFile()), "1+2");
    ::chmod((Data / "quorvel").c_str(), 0700);
    ::chmod(State.Path().c_str(), 0700);
    fs::remove(DataFile());
  }
}

// A crashed copy's journal in a rescue folder that cannot be written (as the user finds
// it): "別に保存する" cannot keep it aside, and the user is told; the journal stays for
// the next start, and what is typed after the answer is journaled in the state folder.
TEST_F(TMainJournalTest, AnAnswerTheRescueFolderCannotTakeStopsNoJournal) {
  WriteBytes(DataFile(), "1+2");
  const TOrdinaryUser User({Folder.Path(), Data.Path(), State.Path()});
  TActingAs As(User);
  CrashedCopyTyped("1+2\nlost");
  const std::vector<std::string> Journals = RescueFolder(true);
  ASSERT_EQ(Journals.size(), 1u);
  ::chmod((Data / "quorvel").c_str(), 0500);
  struct TWritableAgain {
    std::string Folder;
    ~TWritableAgain() { ::chmod(Folder.c_str(), 0700); }
  } WritableAgain{Data / "quorvel"};
  Answer = [] { return false; };
  Start();
  ASSERT_EQ(Questions.size(), 1u);
  ASSERT_EQ(Errors.size(), 1u) << "told that the text was not kept aside";
  QTest::keyClicks(Form->Mem1, "*4");
  ASSERT_TRUE(QTest::qWaitFor(
      [this] {
        std::error_code Ignored;
        for (const auto& Entry : fs::directory_iterator(State / "quorvel", Ignored))
          if (ReadBytes(Entry.path()).find("*4") != std::string::npos) return true;
        return false;
      },
      10000));
  EXPECT_EQ(Errors.size(), 1u);
  EXPECT_EQ(RescueFolder(true), Journals);
  Form.reset();
  EXPECT_NE(ReadBytes(DataFile()).find("*4"), std::string::npos);
  EXPECT_EQ(RescueFolder(true), Journals);
}

}  // namespace
