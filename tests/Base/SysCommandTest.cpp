#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <vector>

#include "AboutBox.h"
#include "BaseForm.h"
#include "ShellOpen.h"
#include "SysCommand.h"
#include "TestFolder.h"
#include "Utils.h"

namespace {

// Records the commands that reach the handling the window inherits from Qt
// (QObject::customEvent, for an event of the program's own).
class TCommandForm : public TBaseForm {
 public:
  TCommandForm() {
    setObjectName(QStringLiteral("CommandForm"));
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setGeometry(0, 0, 100, 50);
    AddComponent(Panel);
    Create();
  }
  // Called here, while the object is still a TCommandForm, so that virtual calls made during
  // Destroy can still reach the overrides of this class.
  ~TCommandForm() override { Destroy(); }

  std::vector<std::uint32_t> PassedOn;
  std::vector<std::string> NotOpened;  // the folders cmOpenFolder could not open
  QFrame* Panel;

 protected:
  void FilesReceived() override {}
  void ProgramFolderNotOpened(const std::string& Folder) override { NotOpened.push_back(Folder); }
  void customEvent(QEvent* Event) override {
    if (Event->type() == TSysCommandEvent::EventType())
      PassedOn.push_back(static_cast<TSysCommandEvent*>(Event)->CmdType());
  }
};

// Counts the commands that reach any object it watches.
class TCommandSpy : public QObject {
 public:
  std::vector<std::uint32_t> Seen;
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == TSysCommandEvent::EventType())
      Seen.push_back(static_cast<TSysCommandEvent*>(Event)->CmdType());
    // False lets the event go on to the watched object.
    return false;
  }
};

class TSysCommandTest : public ::testing::Test {
 public:
  void SetUp() override {
    TBaseForm::SetSettingsFileName(Folder / "quorvel.ini");
    Form = std::make_unique<TCommandForm>();
    Box.installEventFilter(&BoxSpy);
    Form->SetAboutBox(&Box);
    PreviousOpener = SetUrlOpener([this](const QUrl& Url) {
      Opened.push_back(Url);
      return Accept;
    });
  }
  void TearDown() override {
    SetUrlOpener(PreviousOpener);
    Form.reset();
    TBaseForm::SetSettingsFileName("");
  }

  // Each modal show of the About box is counted and ended at once.
  void CountAboutShows() {
    Watcher = std::make_unique<QTimer>();
    Watcher->setInterval(0);
    // The zero interval makes it fire from the event loop that a modal show runs, which is what
    // ends the show.
    QObject::connect(Watcher.get(), &QTimer::timeout, &Box, [this] {
      if (Box.isVisible() && Box.isModal()) {
        ++AboutShows;
        Box.close();
      }
    });
    Watcher->start();
  }
  // Handles the queue at once; when a command shows the box, this returns only after the box was
  // closed.
  void Deliver() { QCoreApplication::sendPostedEvents(); }
  // Forgets the shows, openings and passed-on commands of the case before.
  void StartAfresh() {
    AboutShows = 0;
    Opened.clear();
    Form->PassedOn.clear();
  }

  TTestFolder Folder;
  const QUrl ProgramFolder = QUrl::fromLocalFile(QString::fromStdString(ExeFolder()));
  TAboutBox Box;
  TCommandSpy BoxSpy;
  std::unique_ptr<TCommandForm> Form;
  std::unique_ptr<QTimer> Watcher;
  int AboutShows = 0;
  std::vector<QUrl> Opened;
  bool Accept = true;  // what the opener answers
  TUrlOpener PreviousOpener;
};

struct TCommandCase {
  const char* Name;
  std::uint32_t CmdType;
  int AboutShows;
  int FolderOpens;
};

// Adding 65536 keeps the low 16 bits, and the last case clears the low four, so code that compared
// only part of the number would wrongly act on these.
const TCommandCase Commands[] = {
    {"About", cmAbout, 1, 0},
    {"open folder", cmOpenFolder, 0, 1},
    {"About with a high bit", cmAbout + 65536, 0, 0},
    {"open folder with a high bit", cmOpenFolder + 65536, 0, 0},
    {"the unused 102", 102, 0, 0},
    {"About less its low bits", cmAbout & ~0xFu, 0, 0},
};

TEST_F(TSysCommandTest, APostedCommandIsCarriedOutByTheHookAlone) {
  CountAboutShows();
  for (const TCommandCase& Case : Commands) {
    SCOPED_TRACE(Case.Name);
    StartAfresh();
    PostSysCommand(Form.get(), Case.CmdType);
    Deliver();
    EXPECT_EQ(AboutShows, Case.AboutShows);
    EXPECT_EQ(Opened, std::vector<QUrl>(Case.FolderOpens, ProgramFolder));
    // Carried out: swallowed by the hook. Anything else reaches the window unchanged.
    const bool Acted = Case.AboutShows + Case.FolderOpens > 0;
    EXPECT_EQ(Form->PassedOn,
              Acted ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{Case.CmdType});
  }
}

TEST_F(TSysCommandTest, ASentCommandIsCarriedOutByTheWindowAndPassedOn) {
  CountAboutShows();
  for (const TCommandCase& Case : Commands) {
    SCOPED_TRACE(Case.Name);
    StartAfresh();
    // A sent event is handled before sendEvent returns and stays with the caller, so this one can
    // live on the stack and be read afterwards.
    TSysCommandEvent Command(Case.CmdType, TSysCommandEvent::Sent);
    EXPECT_TRUE(QCoreApplication::sendEvent(Form.get(), &Command));
    EXPECT_EQ(Command.CmdType(), Case.CmdType);
    EXPECT_EQ(AboutShows, Case.AboutShows);
    EXPECT_EQ(Opened, std::vector<QUrl>(Case.FolderOpens, ProgramFolder));
    EXPECT_EQ(Form->PassedOn, std::vector<std::uint32_t>{Case.CmdType});
  }
}

TEST_F(TSysCommandTest, APostedCommandActsWhateverWindowItWasMeantFor) {
  CountAboutShows();
  // The box is the receiver, yet the hook acts on the first two; only 102 gets through to it.
  PostSysCommand(&Box, cmAbout);
  PostSysCommand(&Box, cmOpenFolder);
  PostSysCommand(&Box, 102);
  Deliver();
  EXPECT_EQ(AboutShows, 1);
  EXPECT_EQ(Opened, std::vector<QUrl>{ProgramFolder});
  EXPECT_EQ(BoxSpy.Seen, std::vector<std::uint32_t>{102});
  EXPECT_TRUE(Form->PassedOn.empty());
}

TEST_F(TSysCommandTest, TheAboutCommandWhileTheBoxIsUpLeavesItUp) {
  int Visits = 0;
  bool StillUp = false;
  QTimer WhileUp;
  WhileUp.setInterval(0);
  QObject::connect(&WhileUp, &QTimer::timeout, &Box, [&] {
    if (!Box.isVisible()) return;
    // Stopped first, since delivering commands below could run this handler again while it is
    // still at work.
    WhileUp.stop();
    ++Visits;
    // Both routes are tried from inside the modal show that the outer Deliver is waiting on.
    PostSysCommand(Form.get(), cmAbout);
    Deliver();
    SendSysCommand(Form.get(), cmAbout);
    StillUp = Box.isVisible() && Box.isModal();
    Box.close();
  });
  WhileUp.start();
  PostSysCommand(Form.get(), cmAbout);
  Deliver();
  EXPECT_EQ(Visits, 1);
  EXPECT_TRUE(StillUp);
  EXPECT_FALSE(Box.isVisible());
}

TEST_F(TSysCommandTest, WithoutAnAboutBoxTheCommandDoesNothing) {
  Form->SetAboutBox(nullptr);
  PostSysCommand(Form.get(), cmAbout);
  Deliver();
  // The hook still swallows the command though there is no box to show.
  EXPECT_EQ(Form->PassedOn, std::vector<std::uint32_t>{});
  SendSysCommand(Form.get(), cmAbout);
  EXPECT_EQ(Form->PassedOn, std::vector<std::uint32_t>{cmAbout});
}

// A folder the desktop does not open is told to the window, posted or sent, once
// the event loop runs again; an opened one is not.
TEST_F(TSysCommandTest, AFolderThatIsNotOpenedIsToldToTheWindow) {
  Accept = false;
  PostSysCommand(Form.get(), cmOpenFolder);
  Deliver();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->NotOpened.empty(); }));
  EXPECT_EQ(Form->NotOpened, std::vector<std::string>{ExeFolder()});
  SendSysCommand(Form.get(), cmOpenFolder);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->NotOpened.size() == 2u; }));
  EXPECT_EQ(Opened.size(), 2u);
  Accept = true;
  StartAfresh();
  PostSysCommand(Form.get(), cmOpenFolder);
  Deliver();
  Deliver();  // where a failure would be told
  EXPECT_EQ(Opened, std::vector<QUrl>{ProgramFolder});
  EXPECT_EQ(Form->NotOpened.size(), 2u);
}

TEST_F(TSysCommandTest, AfterTheWindowIsGoneTheHookIsToo) {
  // Destroying the form removes the hook, so the posted command reaches Target. The reset in
  // TearDown then finds an empty pointer and does nothing.
  Form.reset();
  TCommandSpy Spy;
  QObject Target;
  Target.installEventFilter(&Spy);
  PostSysCommand(&Target, cmOpenFolder);
  Deliver();
  EXPECT_TRUE(Opened.empty());
  EXPECT_EQ(Spy.Seen, std::vector<std::uint32_t>{cmOpenFolder});
}

std::vector<std::string> Entries(QMenu* Menu) {
  std::vector<std::string> Texts;
  for (QAction* Action : Menu->actions())
    Texts.push_back(Action->isSeparator() ? "-" : Action->text().toStdString());
  return Texts;
}

TEST_F(TSysCommandTest, TheWindowMenuEndsWithTheTwoCommands) {
  const std::vector<std::string> Texts = Entries(Form->SystemMenu());
  // Stops here on a short menu, as the unsigned Texts.size() - 4 would otherwise wrap round.
  ASSERT_GE(Texts.size(), 4u);
  // The separator above the two commands must not follow another one.
  EXPECT_NE(Texts[Texts.size() - 4], "-");
  EXPECT_EQ(std::vector<std::string>(Texts.end() - 3, Texts.end()),
            (std::vector<std::string>{"-", "バージョン情報", "インストールフォルダ"}));
}

TEST_F(TSysCommandTest, ChoosingAnEntryPostsItsCommand) {
  CountAboutShows();
  const QList<QAction*> Actions = Form->SystemMenu()->actions();
  QAction* OpenFolder = Actions.back();
  QAction* About = Actions[Actions.size() - 2];

  OpenFolder->trigger();
  EXPECT_TRUE(Opened.empty());  // not yet: it waits in the queue
  Deliver();
  EXPECT_EQ(Opened, std::vector<QUrl>{ProgramFolder});
  // Had the entry sent its command instead of posting it, the window would have recorded it here.
  EXPECT_TRUE(Form->PassedOn.empty());

  About->trigger();
  Deliver();
  EXPECT_EQ(AboutShows, 1);
  EXPECT_TRUE(Form->PassedOn.empty());
}

TEST_F(TSysCommandTest, RightButtonAndMenuKeyOpenTheMenu) {
  Form->show();
  struct TOpening {
    const char* Name;
    QWidget* Receiver;
    QContextMenuEvent::Reason Reason;
  };
  const TOpening Openings[] = {
      {"right button on a panel", Form->Panel, QContextMenuEvent::Mouse},
      {"right button on the window's bare area", Form.get(), QContextMenuEvent::Mouse},
      {"menu key", Form->Panel, QContextMenuEvent::Keyboard},
  };
  for (const TOpening& O : Openings) {
    SCOPED_TRACE(O.Name);
    QContextMenuEvent Event(O.Reason, QPoint(5, 5), O.Receiver->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(O.Receiver, &Event);
    EXPECT_TRUE(Form->SystemMenu()->isVisible());
    // Closed again so that the next case can't pass on a menu left open.
    Form->SystemMenu()->hide();
  }
}

}  // namespace
