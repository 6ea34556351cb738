#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "BaseForm.h"
#include "FileSystem.h"
#include "SettingsText.h"
#include "TestFolder.h"
#include "TestForm.h"
#include "Utils.h"

namespace {

// Gives each test a folder and settings file of its own; the file does not exist until a test or a
// closing window writes it.
class TBaseFormTest : public ::testing::Test {
 public:
  void SetUp() override {
    TBaseForm::SetSettingsFileName(FileName);
    // The program's name alone, so that no path is taken in on show.
    TBaseForm::SetCommandLine({"quorvel"});
  }
  void TearDown() override {
    TBaseForm::SetSettingsFileName("");
    TBaseForm::SetCommandLine({});
  }

  // A fresh window, shown, as at a start of the program.
  std::unique_ptr<TTestForm> Start(std::vector<std::string>* Log = nullptr) {
    auto Form = std::make_unique<TTestForm>(Log);
    Form->show();
    return Form;
  }

  TTestFolder Folder;
  // Built from Folder, which must therefore be declared first.
  std::string FileName = Folder / "quorvel.ini";
};

// The order in which a window saves into an empty file. The four numbered keys are top, left,
// width and height; the memo has no key because its text is not kept.
const std::vector<std::string> FirstKeys = {"TestForm_1", "TestForm_2", "TestForm_3", "TestForm_4",
                                            "Edit1",      "Check1",     "Radio1",     "Group1",
                                            "Page1",      "Tabs1",      "Track1",     "Spin1"};

TEST_F(TBaseFormTest, CreatesShowsAndDestroysInTheBaseOrder) {
  // Declared before the window, which still writes "destroy" into it while it is being deleted.
  std::vector<std::string> Log;
  // Made without Start, so that the state between creation and the first show can be seen.
  auto Form = std::make_unique<TTestForm>(&Log);
  EXPECT_EQ(Log, std::vector<std::string>{"create"});
  EXPECT_TRUE(Form->CloseOnEscape);
  // -1,-1 and no target stand for "nothing dropped".
  EXPECT_EQ(Form->DropPoint, (TPoint{-1, -1}));
  EXPECT_EQ(Form->DropTarget, nullptr);
  ASSERT_NE(Form->IniFile, nullptr);
  EXPECT_EQ(Form->IniFile->FileName(), FileName);
  EXPECT_EQ(Form->windowTitle(), QGuiApplication::applicationDisplayName());
  Form->show();
  Form->hide();
  Form->show();
  // Hiding leaves no entry, and a second show logs "show" again without a new "create".
  EXPECT_EQ(Log, (std::vector<std::string>{"create", "show", "show"}));
  EXPECT_FALSE(std::filesystem::exists(FileName));  // read on show, written on destroy only
  Form.reset();
  EXPECT_EQ(Log, (std::vector<std::string>{"create", "show", "show", "destroy"}));
}

TEST_F(TBaseFormTest, FirstStartKeepsTheDesignAndWritesEveryKeyInOrder) {
  auto Form = Start();
  EXPECT_EQ(Form->geometry(), QRect(100, 120, 400, 320));
  EXPECT_EQ(Form->Edit1->text(), "designed");
  EXPECT_FALSE(Form->Check1->isChecked());
  EXPECT_EQ(Form->Group1->ItemIndex(), 0);
  EXPECT_EQ(Form->Page1->ActivePageIndex(), 0);
  EXPECT_EQ(Form->Track1->Position(), 10);
  EXPECT_EQ(Form->Spin1->Value(), 5);
  // Top and Left of the frame, as the window reports them; the client's size.
  const std::string Top = "TestForm_1=" + std::to_string(Form->pos().y());
  const std::string Left = "TestForm_2=" + std::to_string(Form->pos().x());
  // Destroying the window is what writes the file.
  Form.reset();
  const std::string Text = ReadBytes(FileName);
  EXPECT_EQ(KeysOf(Text, "TestForm"), FirstKeys);
  EXPECT_EQ(Lines(Text),
            (std::vector<std::string>{"[TestForm]", Top, Left, "TestForm_3=400", "TestForm_4=320",
                                      "Edit1=designed", "Check1=0", "Radio1=0", "Group1=0",
                                      "Page1=0", "Tabs1=0", "Track1=10", "Spin1=5"}));
}

TEST_F(TBaseFormTest, AFreshWindowGetsBackWhatTheLastOneKept) {
  QPoint Kept;
  {
    auto Form = Start();
    Form->move(30, 40);
    Form->resize(420, 330);
    // Two characters outside ASCII and an equals sign: the value must come back as UTF-8 and be
    // split from its key at the first "=" only.
    Form->Edit1->setText("h\xC3\xA9llo \xC3\x97 = x");
    Form->Check1->setChecked(true);
    Form->Radio1->setChecked(true);
    Form->Group1->SetItemIndex(2);
    Form->Page1->SetActivePageIndex(2);
    Form->Tabs1->SetTabIndex(1);
    Form->Track1->SetPosition(77);
    Form->Spin1->SetValue(33);
    Form->Memo1->setPlainText("never kept");
    // Asked for rather than assumed to be 30,40, because the window manager has a say in the
    // place.
    Kept = Form->pos();
  }
  // A new object, so whatever differs from the design can have come only through the file.
  auto Form = Start();
  EXPECT_EQ(Form->pos(), Kept);
  EXPECT_EQ(Form->size(), QSize(420, 330));
  EXPECT_EQ(Form->Edit1->text(), QString::fromUtf8("h\xC3\xA9llo \xC3\x97 = x"));
  EXPECT_TRUE(Form->Check1->isChecked());
  EXPECT_TRUE(Form->Radio1->isChecked());
  EXPECT_EQ(Form->Group1->ItemIndex(), 2);
  EXPECT_EQ(Form->Page1->ActivePageIndex(), 2);
  EXPECT_EQ(Form->Tabs1->TabIndex(), 1);
  EXPECT_EQ(Form->Track1->Position(), 77);
  EXPECT_EQ(Form->Spin1->Value(), 33);
  EXPECT_EQ(Form->Memo1->toPlainText(), "");
  EXPECT_EQ(ReadBytes(FileName).find("never kept"), std::string::npos);
}

// Neither the place nor the size creeps from one start to the next.
TEST_F(TBaseFormTest, GeometryStaysPutOverManyStarts) {
  QRect First;
  // Each run after the first restores what the one before saved and saves it again, so a small
  // error adds up: a title bar of 20 pixels counted on one side only would move the window by 60
  // after three more starts.
  for (int Run = 0; Run < 4; ++Run) {
    auto Form = Start();
    if (Run == 0) {
      Form->move(60, 70);
      Form->resize(350, 250);
      First = Form->frameGeometry();
    }
    EXPECT_EQ(Form->frameGeometry(), First) << "start " << Run;
  }
}

// A second show reads the file again: values changed since are set back.
TEST_F(TBaseFormTest, EveryShowRestoresTheStoredValues) {
  WriteBytes(FileName, "[TestForm]\nSpin1=20\n");
  auto Form = Start();
  Form->Spin1->SetValue(40);
  // Hiding does not save, so the file still says 20 and the 40 is lost.
  Form->hide();
  Form->show();
  EXPECT_EQ(Form->Spin1->Value(), 20);
}

TEST_F(TBaseFormTest, AFileWithOnlyTheWidthSetsOnlyTheWidth) {
  // Keys that are missing leave the design alone, here the place, the height and all the controls.
  WriteBytes(FileName, "[TestForm]\nTestForm_3=500\n");
  auto Form = Start();
  EXPECT_EQ(Form->geometry(), QRect(100, 120, 500, 320));
  EXPECT_EQ(Form->Edit1->text(), "designed");
  EXPECT_EQ(Form->Spin1->Value(), 5);
}

// Each stored text in turn; every value the window reads is compared with the
// design or with the value the text must give.
TEST_F(TBaseFormTest, HostileValuesYieldTheDesignOrARangedValue) {
  // Check runs on a shown window, after the restore.
  struct TCase {
    std::string Stored;
    std::function<void(TTestForm&)> Check;
  };
  // Numbers out of range are handled by control. Spin1, Track1 and Group1 go to the nearest bound,
  // so 99 gives 50, 1000 gives 100 and 7 gives 2, while -1 in Group1 is kept and means no choice.
  // Page1 and Tabs1 fall back to index 0, so 9 does not become the last page. Text that is no
  // number, or one beyond 32 bits such as 4294967301, yields the design's value. For Check1 any
  // number but 0, such as 2, counts as checked.
  const std::vector<TCase> Cases = {
      {"TestForm_3=abc", [](TTestForm& F) { EXPECT_EQ(F.size(), QSize(400, 320)); }},
      {"TestForm_3=10\nTestForm_4=-5",
       [](TTestForm& F) { EXPECT_EQ(F.size(), QSize(300, 200)); }},  // raised to the minimum
      {"TestForm_1=-30000\nTestForm_2=90000",  // brought back onto the screen, whole
       [](TTestForm& F) {
         // 90000 from the left ends at the right edge and -30000 from the top at the upper one, so
         // the frame's top right corner meets the screen's.
         const QRect Area = F.screen()->availableGeometry();
         EXPECT_EQ(F.frameGeometry().topRight(), Area.topRight());
         EXPECT_EQ(F.size(), QSize(400, 320));
       }},
      {"Check1=2", [](TTestForm& F) { EXPECT_TRUE(F.Check1->isChecked()); }},
      {"Check1=yes", [](TTestForm& F) { EXPECT_FALSE(F.Check1->isChecked()); }},
      {"Radio1=1\nCheck1=0", [](TTestForm& F) { EXPECT_TRUE(F.Radio1->isChecked()); }},
      {"Spin1=99", [](TTestForm& F) { EXPECT_EQ(F.Spin1->Value(), 50); }},
      {"Spin1=-7", [](TTestForm& F) { EXPECT_EQ(F.Spin1->Value(), 0); }},
      {"Spin1=4294967301", [](TTestForm& F) { EXPECT_EQ(F.Spin1->Value(), 5); }},
      {"Track1=1000", [](TTestForm& F) { EXPECT_EQ(F.Track1->Position(), 100); }},
      {"Group1=7", [](TTestForm& F) { EXPECT_EQ(F.Group1->ItemIndex(), 2); }},
      {"Group1=-1", [](TTestForm& F) { EXPECT_EQ(F.Group1->ItemIndex(), -1); }},
      {"Page1=9", [](TTestForm& F) { EXPECT_EQ(F.Page1->ActivePageIndex(), 0); }},
      {"Tabs1=-3", [](TTestForm& F) { EXPECT_EQ(F.Tabs1->TabIndex(), 0); }},
      {"Edit1=" + std::string(5000, 'e'),
       [](TTestForm& F) { EXPECT_EQ(F.Edit1->text().size(), 2047); }},
      {"garbage\n=x\n\x01\xff\nspin1 = 12",  // keys without regard to case
       [](TTestForm& F) { EXPECT_EQ(F.Spin1->Value(), 12); }},
      {"[broken\nSpin1=12",  // a section line, however broken, ends the window's section
       [](TTestForm& F) { EXPECT_EQ(F.Spin1->Value(), 5); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Stored);
    // Replaces the whole file, into which the last case's window has just saved its values on its
    // way out.
    WriteBytes(FileName, "[TestForm]\n" + C.Stored + "\n");
    auto Form = Start();
    C.Check(*Form);
  }
}

// A spin edit holding no number is saved as its minimum.
TEST_F(TBaseFormTest, SavesWhatTheControlsReport) {
  {
    auto Form = Start();
    // Empties the inner line directly, since SetValue could only put in a number.
    Form->Spin1->findChild<QLineEdit*>()->setText("");
  }
  TIniFile Ini(FileName);
  // The default "?" tells a missing key from a stored 0.
  EXPECT_EQ(Ini.ReadString("TestForm", "Spin1", "?"), "0");
}

TEST_F(TBaseFormTest, KeepsOtherSectionsAndAppendsNewKeysToItsSection) {
  WriteBytes(FileName, "; kept\n[Other]\nA=1\n[TestForm]\nSpin1=7\nOld=x\n[Last]\nB=2\n");
  // Shown and destroyed at once, which restores and saves without a change in between.
  Start().reset();
  const std::string Text = ReadBytes(FileName);
  EXPECT_NE(Text.find("; kept"), std::string::npos);
  EXPECT_EQ(KeysOf(Text, "Other"), std::vector<std::string>{"A"});
  EXPECT_EQ(KeysOf(Text, "Last"), std::vector<std::string>{"B"});
  // Keys already there keep their places, even Old, which the window does not know. The rest
  // follow in the order of FirstKeys, without Spin1, so that it is not written twice.
  std::vector<std::string> Expected = {"Spin1", "Old"};
  for (const std::string& Key : FirstKeys)
    if (Key != "Spin1") Expected.push_back(Key);
  EXPECT_EQ(KeysOf(Text, "TestForm"), Expected);
}

// Writes fail silently one by one; the old file stays as it was.
TEST_F(TBaseFormTest, AnUnwritableFileIsLeftAsItWas) {
  const std::string Old = "[TestForm]\nSpin1=7\n";
  WriteBytes(FileName, Old);
  {
    auto Form = Start();
    Form->Spin1->SetValue(9);
    TNoWriteAccess ReadOnly(Folder.Path());
    Form.reset();
  }
  EXPECT_EQ(ReadBytes(FileName), Old);
  {
    auto Form = Start();
    Form->Spin1->SetValue(9);
    TFileSizeLimit DiskFull(8);
    Form.reset();
  }
  EXPECT_EQ(ReadBytes(FileName), Old);
  EXPECT_EQ(Entries(Folder.Path()), std::vector<std::string>{"quorvel.ini"});
}

// Counts, for one name in a folder, the opens of the file and the files renamed
// onto it (each an atomic replace), as the kernel reports them.
class TFileWatch {
 public:
  // IN_NONBLOCK lets Take stop at an empty queue instead of waiting for the next event.
  TFileWatch(const std::filesystem::path& Folder, std::string Name)
      : FFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), FName(std::move(Name)) {
    // The folder is watched, not the file: a rename puts a new file under the name, and a watch on
    // the old one would not see what happens to its successor.
    if (FFd < 0 || ::inotify_add_watch(FFd, Folder.c_str(), IN_OPEN | IN_MOVED_TO) < 0)
      throw std::runtime_error("no inotify");
  }
  ~TFileWatch() { ::close(FFd); }
  // A copy would close the same descriptor a second time.
  TFileWatch(const TFileWatch&) = delete;
  TFileWatch& operator=(const TFileWatch&) = delete;

  struct TCounts {
    int Opens = 0;
    int Replaces = 0;
    bool operator==(const TCounts&) const = default;
  };
  // What happened since the last call.
  TCounts Take() {
    TCounts Counts;
    // Aligned for the event structure, because the bytes are read in place through a cast. One
    // read can deliver many events.
    alignas(inotify_event) char Buffer[65536];
    // Ends when nothing is waiting, as read() then returns -1.
    for (ssize_t Got; (Got = ::read(FFd, Buffer, sizeof Buffer)) > 0;) {
      for (char* At = Buffer; At < Buffer + Got;) {
        const auto* Event = reinterpret_cast<const inotify_event*>(At);
        // Events about the folder itself carry no name and have len 0. Other names are filled up
        // with zero bytes, so the comparison ends at the first of them.
        if (Event->len > 0 && FName == Event->name) {
          Counts.Opens += (Event->mask & IN_OPEN) != 0;
          Counts.Replaces += (Event->mask & IN_MOVED_TO) != 0;
        }
        // Events differ in length: the name's bytes follow the fixed part and len counts them with
        // their padding.
        At += sizeof(inotify_event) + Event->len;
      }
    }
    return Counts;
  }

 private:
  int FFd;
  std::string FName;
};

// Lets googletest print the counts when a comparison fails.
std::ostream& operator<<(std::ostream& Out, const TFileWatch::TCounts& Counts) {
  return Out << Counts.Opens << " opens, " << Counts.Replaces << " replaces";
}

// Every show reads the file once; a save reads it once and replaces it once, and
// every value it wrote reads back.
TEST_F(TBaseFormTest, ARestoreReadsTheFileOnceAndASaveWritesItOnce) {
  WriteBytes(FileName, "[Other]\nA=1\n[TestForm]\nSpin1=7\nTestForm_3=450\n");
  // Set up after the file is written, so that the test's own open is not counted.
  TFileWatch Watch(Folder.Path(), "quorvel.ini");
  auto Form = Start();
  // One open serves all the keys; a read per key would show up here as a dozen.
  EXPECT_EQ(Watch.Take(), (TFileWatch::TCounts{1, 0}));
  EXPECT_EQ(Form->Spin1->Value(), 7);
  EXPECT_EQ(Form->width(), 450);
  Form->hide();
  Form->show();
  // Take has emptied the queue, so this counts the hide and the second show alone.
  EXPECT_EQ(Watch.Take(), (TFileWatch::TCounts{1, 0}));
  Form->Spin1->SetValue(8);
  Form->Check1->setChecked(true);
  Form.reset();
  // The open is the save's own reading of the old text. The new text arrives under the file's name
  // by a rename, which counts as a replace and not as a second open.
  EXPECT_EQ(Watch.Take(), (TFileWatch::TCounts{1, 1}));
  TIniFile Ini(FileName);
  // The defaults differ from the values expected, so a key that was not written cannot pass
  // unnoticed.
  EXPECT_EQ(Ini.ReadInteger("TestForm", "Spin1", 0), 8);
  EXPECT_TRUE(Ini.ReadBool("TestForm", "Check1", false));
  EXPECT_EQ(Ini.ReadInteger("TestForm", "TestForm_3", 0), 450);
  EXPECT_EQ(Ini.ReadInteger("Other", "A", 0), 1);
  // The keys there keep their lines; the new ones follow in the order of the save.
  EXPECT_EQ(Ini.ReadSection("TestForm"),
            (std::vector<std::string>{"Spin1", "TestForm_3", "TestForm_1", "TestForm_2",
                                      "TestForm_4", "Edit1", "Check1", "Radio1", "Group1", "Page1",
                                      "Tabs1", "Track1"}));
}

// A settings file of someone else's that this user may only read: the window reads
// it, the writes at close fail without a word and leave it as it was.
TEST_F(TBaseFormTest, AFileThatCannotBeWrittenIsStillRead) {
  const std::string Old = "[TestForm]\nSpin1=7\n";
  WriteBytes(FileName, Old);
  ::chmod(FileName.c_str(), 0444);
  TNoWriteAccess ReadOnly(Folder.Path());
  auto Form = Start();
  EXPECT_EQ(Form->Spin1->Value(), 7);
  Form->Spin1->SetValue(9);
  Form.reset();
  EXPECT_EQ(ReadBytes(FileName), Old);
}

TEST_F(TBaseFormTest, AMissingFolderGetsNoFile) {
  TBaseForm::SetSettingsFileName(Folder / "missing/quorvel.ini");
  Start().reset();
  // Neither the start nor the save creates the folder.
  EXPECT_FALSE(std::filesystem::exists(Folder / "missing"));
}

TEST(SettingsFile, LiesBesideTheProgramWhereThatFolderCanBeWritten) {
  if (!TBaseForm::InstalledBuild) {
    EXPECT_EQ(TBaseForm::SettingsFileName(), ChangeFileExt(ExeFullPath(), ".ini"));
  }
}

// Sends a press without a release. It goes through sendEvent, so event filters see it and a key
// the receiver does not take travels on to its parents. An edit box inserts Text, not Key, so a
// letter needs both.
void PressKey(QWidget* Receiver, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
              const QString& Text = {}) {
  QKeyEvent Press(QEvent::KeyPress, Key, Modifiers, Text);
  QApplication::sendEvent(Receiver, &Press);
}

TEST_F(TBaseFormTest, EscClosesTheWindowFromAnyControl) {
  struct TCase {
    const char* Name;
    // A function, because the widget exists only once the case's window has been started.
    std::function<QWidget*(TTestForm&)> Receiver;
    Qt::KeyboardModifiers Modifiers;
  };
  const std::vector<TCase> Cases = {
      {"edit", [](TTestForm& F) { return F.Edit1; }, Qt::NoModifier},
      {"edit with Shift", [](TTestForm& F) { return F.Edit1; }, Qt::ShiftModifier},
      {"memo", [](TTestForm& F) { return F.Memo1->viewport(); }, Qt::NoModifier},
      {"memo with Shift and Ctrl", [](TTestForm& F) { return F.Memo1; },
       Qt::ShiftModifier | Qt::ControlModifier},
      {"spin edit's line", [](TTestForm& F) { return F.Spin1->findChild<QLineEdit*>(); },
       Qt::NoModifier},
      {"window", [](TTestForm& F) { return &F; }, Qt::NoModifier},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new window for each case, as the last one has been closed.
    auto Form = Start();
    PressKey(C.Receiver(*Form), Qt::Key_Escape, C.Modifiers);
    // Exactly one close, though the key can pass the window twice, on its way to the control and
    // again if the control leaves it.
    EXPECT_EQ(Form->ClosedCount, 1);
    EXPECT_FALSE(Form->isVisible());
  }
}

TEST_F(TBaseFormTest, EscDoesNothingWhileCloseOnEscapeIsOff) {
  auto Form = Start();
  Form->CloseOnEscape = false;
  PressKey(Form->Edit1, Qt::Key_Escape);
  EXPECT_EQ(Form->ClosedCount, 0);
  EXPECT_TRUE(Form->isVisible());
}

// A key that a control takes ends its trip there: the next key pressed on the
// window itself is a new one, though it may lie where the last one lay.
TEST_F(TBaseFormTest, EscOnTheWindowAfterAKeyTakenByAControlCloses) {
  auto Form = Start();
  // The edit box takes the letter, so this key does not travel up to the window.
  PressKey(Form->Edit1, Qt::Key_A, Qt::NoModifier, "a");
  EXPECT_EQ(Form->Edit1->text(), "designeda");
  // Both events are locals of PressKey and may share an address; a window that knew a key it had
  // seen by its address alone would take this Escape for the letter and ignore it.
  PressKey(Form.get(), Qt::Key_Escape);
  EXPECT_EQ(Form->ClosedCount, 1);
}

// The window sees each key once, before the control, which still gets it.
TEST_F(TBaseFormTest, KeysAreSeenOnceAndStillReachTheControl) {
  auto Form = Start();
  QTest::keyClicks(Form->Edit1, "ab");
  EXPECT_EQ(Form->Edit1->text(), "designedab");
  // Two presses and two releases were sent, so only presses are counted.
  EXPECT_EQ(Form->KeyCount, 2);
  PressKey(Form->Edit1, Qt::Key_F5);  // not taken by the edit box: travels to the window
  // The window meets this key twice, before the edit box and after it, and must count it once.
  EXPECT_EQ(Form->KeyCount, 3);
  PressKey(Form->Edit1, Qt::Key_F5);
  EXPECT_EQ(Form->KeyCount, 4);
}

// Adds a folder and three small files to the base fixture, as paths that a command line or a drop
// can name.
class TIntakeTest : public TBaseFormTest {
 public:
  void SetUp() override {
    // The override hides the base's SetUp, so it has to be called by hand or the static settings
    // would not be made.
    TBaseFormTest::SetUp();
    std::filesystem::create_directories(Folder / "dir");
    for (const char* Name : {"a.txt", "b.txt", "c.txt"}) WriteBytes(Folder / Name, "x");
  }
  QString Q(const std::string& Path) { return QString::fromStdString(Path); }
};

TEST_F(TIntakeTest, TakesInTheCommandLineOnEveryShow) {
  // The first entry is the program and is skipped. Of the rest the folder goes to one list and
  // a.txt, named twice, comes twice in the other; the missing path and the empty one are dropped.
  TBaseForm::SetCommandLine({"quorvel", Q(Folder / "dir"), Q(Folder / "a.txt"),
                             Q(Folder / "missing"), Q(Folder / "a.txt"), ""});
  auto Form = Start();
  ASSERT_EQ(Form->Intakes.size(), 1u);
  EXPECT_EQ(Form->Intakes[0].Folders, std::vector<std::string>{Folder / "dir"});
  EXPECT_EQ(Form->Intakes[0].Files, (std::vector<std::string>{Folder / "a.txt", Folder / "a.txt"}));
  EXPECT_EQ(Form->Intakes[0].Point, (TPoint{-1, -1}));
  EXPECT_EQ(Form->Intakes[0].Target, nullptr);
  // The same command line is taken in again on the next show, which makes a second intake.
  Form->hide();
  Form->show();
  ASSERT_EQ(Form->Intakes.size(), 2u);
  EXPECT_EQ(Form->FileList.size(), 2u);  // replaced, not added to
}

TEST_F(TIntakeTest, CallsFilesReceivedAlsoWithoutPaths) {
  TBaseForm::SetCommandLine({"quorvel", Q(Folder / "missing")});
  auto Form = Start();
  ASSERT_EQ(Form->Intakes.size(), 1u);
  EXPECT_TRUE(Form->FileList.empty());
  EXPECT_TRUE(Form->FolderList.empty());
  // Changed while the window exists: the next show reads the command line anew and reports an
  // intake although it holds no path at all.
  TBaseForm::SetCommandLine({"quorvel"});
  Form->hide();
  Form->show();
  EXPECT_EQ(Form->Intakes.size(), 2u);
}

TEST_F(TIntakeTest, ARelativePathIsKeptAsGiven) {
  // The working folder belongs to the whole process, so it is put back before the checks.
  const auto Here = std::filesystem::current_path();
  std::filesystem::current_path(Folder.Path());
  TBaseForm::SetCommandLine({"quorvel", "a.txt", "./dir/"});
  auto Form = Start();
  std::filesystem::current_path(Here);
  // The paths are looked up relative to the working folder but stored as typed, without being made
  // absolute or losing the "./" or the closing slash.
  EXPECT_EQ(Form->FileList, std::vector<std::string>{"a.txt"});
  EXPECT_EQ(Form->FolderList, std::vector<std::string>{"./dir/"});
}

// Drops `Paths` (and text, which an edit box would take) at Point of Receiver.
void Drop(QWidget* Receiver, QPoint Point, const std::vector<std::string>& Paths) {
  // Enter and drop are sent by hand in the order of a real drag. Point is in Receiver's
  // coordinates, and both events must be accepted; a path starting with "http" becomes a web
  // address, any other a local file.
  QMimeData Data;
  QList<QUrl> Urls;
  for (const std::string& Path : Paths)
    Urls.push_back(Path.rfind("http", 0) == 0 ? QUrl(QString::fromStdString(Path))
                                              : QUrl::fromLocalFile(QString::fromStdString(Path)));
  Data.setUrls(Urls);
  Data.setText("dropped text");
  QDragEnterEvent Enter(Point, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Receiver, &Enter);
  EXPECT_TRUE(Enter.isAccepted());
  QDropEvent DropEvent(Point, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Receiver, &DropEvent);
  EXPECT_TRUE(DropEvent.isAccepted());
}

TEST_F(TIntakeTest, ADropOnAnEditBoxReachesTheWindow) {
  auto Form = Start();
  Drop(Form->Memo1->viewport(), QPoint(5, 7),
       {Folder / "a.txt", Folder / "dir", Folder / "missing", Folder / "c.txt",
        "https://example.com/", Folder / "b.txt"});
  ASSERT_EQ(Form->Intakes.size(), 2u);  // the show's and the drop's
  const TTestForm::TIntake& Got = Form->Intakes.back();
  // In the order dropped, with the missing path and the web address left out.
  EXPECT_EQ(Got.Files,
            (std::vector<std::string>{Folder / "a.txt", Folder / "c.txt", Folder / "b.txt"}));
  EXPECT_EQ(Got.Folders, std::vector<std::string>{Folder / "dir"});
  // The window reports the point in its own coordinates, so the one inside the memo's viewport has
  // to be mapped before comparing.
  const QPoint Client = Form->Memo1->viewport()->mapTo(Form.get(), QPoint(5, 7));
  EXPECT_EQ(Got.Point, (TPoint{Client.x(), Client.y()}));
  // The memo itself, not the inner viewport that received the event.
  EXPECT_EQ(Got.Target, Form->Memo1);
  // The text that came along must not be inserted.
  EXPECT_EQ(Form->Memo1->toPlainText(), "");
}

TEST_F(TIntakeTest, DropTargetIsTheEnabledComponentUnderThePoint) {
  auto Form = Start();
  struct TCase {
    const char* Name;
    QPoint Client;
    QWidget* Expected;
  };
  // Points in the window's coordinates. A disabled control is passed over in favour of what holds
  // it, so the button yields Panel1, and an inner part counts as its component, so the spin edit's
  // line yields Spin1.
  const std::vector<TCase> Cases = {
      {"paint box", {250, 190}, Form->Box1},
      {"disabled button in a panel", {320, 190}, Form->Panel1},
      {"spin edit's own line", {15, 185}, Form->Spin1},
      {"page control's tab", {150, 45}, Form->Page1},
      {"a sheet of the page control", {200, 120}, Form->Page1->widget(0)},
      {"radio group's button", {20, 70}, Form->Group1},
      {"bare window", {395, 315}, Form.get()},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Sent to the window, which must find the component from the point alone.
    Drop(Form.get(), C.Client, {Folder / "a.txt"});
    EXPECT_EQ(Form->DropTarget, C.Expected);
    EXPECT_EQ(Form->DropPoint, (TPoint{C.Client.x(), C.Client.y()}));
    EXPECT_EQ(Form->FileList, std::vector<std::string>{Folder / "a.txt"});
  }
}

TEST_F(TIntakeTest, ADropReplacesTheListsAndTakesLongPathsWhole) {
  auto Form = Start();
  Drop(Form->Edit1, QPoint(1, 1), {Folder / "a.txt", Folder / "b.txt", Folder / "dir"});
  std::filesystem::path Long = Folder.Path();
  // Three names of 120 characters, each short enough for a file system's limit on one name,
  // together make a path well beyond 255.
  for (int I = 0; I < 3; ++I) Long /= std::string(120, 'a' + I);
  std::filesystem::create_directories(Long);
  WriteBytes((Long / "file.txt").string(), "x");
  ASSERT_GT((Long / "file.txt").string().size(), 255u);
  Drop(Form->Edit1, QPoint(1, 1), {(Long / "file.txt").string()});
  EXPECT_EQ(Form->FileList, std::vector<std::string>{(Long / "file.txt").string()});
  // The folder from the first drop is gone: both lists are replaced even when the new drop has
  // nothing for one of them.
  EXPECT_TRUE(Form->FolderList.empty());
  EXPECT_EQ(Form->Edit1->text(), "designed");
}

TEST_F(TIntakeTest, OnlyLocalFilesAreTakenIn) {
  auto Form = Start();
  QMimeData Data;
  Data.setUrls({QUrl("https://example.com/")});
  // The drop is sent without an enter event before it, so the window's handling of the drop has to
  // sort out the web address by itself.
  QDropEvent DropEvent(QPointF(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form.get(), &DropEvent);
  EXPECT_EQ(Form->Intakes.size(), 1u);  // only the show's
  // A drop without a local file leaves the point as it was, too.
  EXPECT_EQ(Form->DropPoint, (TPoint{-1, -1}));
}

}  // namespace
