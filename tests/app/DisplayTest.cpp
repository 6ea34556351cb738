// The built program on an X display of its own (Xvfb with a window manager, from
// scripts/with-xvfb.sh), typed into with xdotool; the test may end that display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every wait below polls its condition and gives up after this one generous limit.
constexpr auto WaitLimit = 60s;

// Polls Condition until it holds or WaitLimit has passed; whether it held.
template <class TCondition>
bool WaitUntil(TCondition Condition) {
  const auto End = std::chrono::steady_clock::now() + WaitLimit;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() >= End) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The processes whose parent is Parent and whose command is Name (any when empty).
std::vector<pid_t> ChildrenNamed(pid_t Parent, const std::string& Name) {
  std::vector<pid_t> Found;
  for (const auto& Entry : fs::directory_iterator("/proc")) {
    const std::string Pid = Entry.path().filename();
    if (Pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream Stat(Entry.path() / "stat");
    std::string Line;
    std::getline(Stat, Line);
    // pid (comm) state ppid ...: comm may hold blanks and parentheses.
    const std::size_t Open = Line.find('('), Close = Line.rfind(')');
    if (Open == std::string::npos || Close == std::string::npos) continue;
    std::istringstream Rest(Line.substr(Close + 2));
    std::string State;
    pid_t PPid = 0;
    Rest >> State >> PPid;
    if (PPid == Parent && (Name.empty() || Line.substr(Open + 1, Close - Open - 1) == Name))
      Found.push_back(std::stoi(Pid));
  }
  return Found;
}

// A copy of the program in a folder of its own (its settings file lies beside it),
// with its own runtime, data, state and current folders.
class TDisplayTest : public ::testing::Test {
 public:
  TDisplayTest() {
    for (const char* Name : {"bin", "run", "data", "state", "config", "work", "tmp"})
      fs::create_directory(Root / Name);
    ::chmod((Root / "run").c_str(), 0700);
    Program = Root / "bin/quorvel";
    fs::copy_file(QUORVEL_EXE, Program);
  }
  ~TDisplayTest() override {
    // The script ends with the program, and takes its server and manager with it.
    for (const Started& Run : Runs)
      WaitUntil([&] {
        for (pid_t Pid : ChildrenNamed(Run.Script, "quorvel")) ::kill(Pid, SIGKILL);
        return ::waitpid(Run.Script, nullptr, WNOHANG) != 0;
      });
  }

  // Starts the program on a new display in the folder "work"; returns once its window
  // is shown, unless not WaitForWindow. Its standard error goes to the file "stderr".
  void Start(bool WaitForWindow = true) {
    std::vector<std::string> Environment = {"QT_QPA_PLATFORM=xcb",
                                            "XDG_RUNTIME_DIR=" + RuntimeDir,
                                            "XDG_DATA_HOME=" + (Root / "data"),
                                            "XDG_STATE_HOME=" + (Root / "state"),
                                            "XDG_CONFIG_HOME=" + (Root / "config"),
                                            "HOME=" + Root.Path(),
                                            "TMPDIR=" + (Root / "tmp")};
    for (const std::string& Entry : InheritedEnvironment())
      if (Entry.rfind("HOME=", 0) != 0 && Entry.rfind("TMPDIR=", 0) != 0 &&
          Entry.rfind("XDG_", 0) != 0 && Entry.rfind("QT_", 0) != 0)
        Environment.push_back(Entry);
    std::vector<char*> Env = Pointers(Environment);
    // A file of each start's own, written whole once the display is ready: a display
    // named by an earlier start, now gone, is never taken for this one's.
    const std::string DisplayFile = Root / ("display" + std::to_string(++Starts));
    std::string Script = QUORVEL_WITH_XVFB;
    std::string Shell = "sh", Dash = "-c",
                Command = "printf %s \"$DISPLAY\" > '" + DisplayFile + ".new' && mv '" +
                          DisplayFile + ".new' '" + DisplayFile + "' && exec \"$0\"";
    char* Argv[] = {Script.data(),  Shell.data(),   Dash.data(),
                    Command.data(), Program.data(), nullptr};
    posix_spawn_file_actions_t Files;
    posix_spawn_file_actions_init(&Files);
    posix_spawn_file_actions_addopen(&Files, 2, (Root / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    TInFolder Work(Root / "work");
    pid_t Pid = -1;
    ASSERT_EQ(::posix_spawn(&Pid, Script.c_str(), &Files, nullptr, Argv, Env.data()), 0);
    posix_spawn_file_actions_destroy(&Files);
    Runs.push_back({Pid, ""});
    ASSERT_TRUE(WaitUntil([&] { return !(Runs.back().Display = ReadBytes(DisplayFile)).empty(); }))
        << ReadBytes(Root / "stderr");
    if (!WaitForWindow) return;
    ASSERT_EQ(Xdotool("search --sync --onlyvisible --name '^Quorvel$' >/dev/null"), 0)
        << ReadBytes(Root / "stderr");
  }

  // Waits (bounded) until the last display shows the main window alone: every visible
  // window named Quorvel is a normal one, no box (a dialog) of the same name is left.
  // An answer typed into a box is taken only once the box has gone.
  bool MainWindowAlone() {
    return WaitUntil([this] {
      return OnDisplay(
                 "ids=$(timeout 30 xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null) "
                 "&& [ -n \"$ids\" ] && for id in $ids; do xprop -id \"$id\" "
                 "_NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_NORMAL || exit 1; done") == 0;
    });
  }

  // Runs xdotool with Arguments on the last display; its exit status. Bounded, so a
  // window that never comes fails the test instead of hanging it.
  // A window that goes while xdotool looks at it fails that look: it is tried again.
  int Xdotool(const std::string& Arguments) {
    int Result = -1;
    WaitUntil([&] { return (Result = OnDisplay("timeout 30 xdotool " + Arguments)) == 0; });
    return Result;
  }

  // Runs the shell command Command with DISPLAY naming the last display, whatever
  // display the test itself was given; its exit status, -1 where it did not exit.
  int OnDisplay(const std::string& Command) {
    std::vector<std::string> Environment = InheritedEnvironment();
    Environment.push_back("DISPLAY=" + Runs.back().Display);
    std::vector<char*> Env = Pointers(Environment);
    std::string Shell = "/bin/sh", Dash = "-c", Line = Command;
    char* Argv[] = {Shell.data(), Dash.data(), Line.data(), nullptr};
    pid_t Pid = -1;
    if (::posix_spawn(&Pid, Shell.c_str(), nullptr, nullptr, Argv, Env.data()) != 0) return -1;
    int Status = 0;
    if (::waitpid(Pid, &Status, 0) != Pid) return -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }

  // The test's environment without the variables that name a display.
  static std::vector<std::string> InheritedEnvironment() {
    std::vector<std::string> Kept;
    for (char** Variable = environ; *Variable; ++Variable) {
      const std::string Entry = *Variable;
      const std::string Name = Entry.substr(0, Entry.find('='));
      if (Name != "DISPLAY" && Name != "WAYLAND_DISPLAY" && Name != "XAUTHORITY")
        Kept.push_back(Entry);
    }
    return Kept;
  }

  // The entries as an environment for posix_spawn; valid while Entries lives.
  static std::vector<char*> Pointers(std::vector<std::string>& Entries) {
    std::vector<char*> Env;
    for (std::string& Entry : Entries) Env.push_back(Entry.data());
    Env.push_back(nullptr);
    return Env;
  }

  // Ends the last display's X server as a crash would.
  void KillDisplay() {
    const std::vector<pid_t> Servers = ChildrenNamed(Runs.back().Script, "Xvfb");
    ASSERT_EQ(Servers.size(), 1u);
    ::kill(Servers[0], SIGKILL);
  }

  // The program's exit status once it has ended within a bounded wait, or -1.
  int WaitForEnd() {
    int Status = 0;
    if (!WaitUntil(
            [&] { return ::waitpid(Runs.back().Script, &Status, WNOHANG) == Runs.back().Script; }))
      return -1;
    Runs.pop_back();
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }

  // Ends the last program at once, as a crash would; the display stays.
  void KillProgram(int Signal) {
    const std::vector<pid_t> Programs = ChildrenNamed(Runs.back().Script, "quorvel");
    ASSERT_EQ(Programs.size(), 1u);
    ::kill(Programs[0], Signal);
  }

  // The journal's name once one holding Text has been written, or "".
  std::string JournalHolding(const std::string& Text) {
    std::string Found;
    WaitUntil([&] {
      for (const std::string& Name : RescueFiles())
        if (Name.ends_with(".journal") && ReadBytes(Name).ends_with("\n" + Text)) Found = Name;
      return !Found.empty();
    });
    return Found;
  }

  // Starts the program on an empty data file, types Text into the formula box, and once
  // a journal holds it (Journal := its name) kills the program as a crash would.
  void TypeThenKill(const std::string& Text, std::string& Journal) {
    WriteBytes(Root / "work/quorvel.dat", "");
    Start();
    ASSERT_EQ(Xdotool("search --onlyvisible --name '^Quorvel$' windowactivate --sync "
                      "mousemove --window %1 100 100 click 1 type '" +
                      Text + "'"),
              0);
    Journal = JournalHolding(Text);
    ASSERT_NE(Journal, "") << ReadBytes(Root / "stderr");
    KillProgram(SIGKILL);
    ASSERT_NE(WaitForEnd(), -1);
  }

  // The files in the folder "data/quorvel".
  std::vector<std::string> RescueFiles() {
    std::vector<std::string> Names;
    std::error_code Ignored;
    for (const auto& Entry : fs::directory_iterator(Root / "data/quorvel", Ignored))
      Names.push_back(Entry.path().string());
    return Names;
  }

  struct Started {
    pid_t Script;         // scripts/with-xvfb.sh, the parent of Xvfb and of the program
    std::string Display;  // ":N"
  };
  TTestFolder Root;
  std::string RuntimeDir = Root / "run";
  std::string Program;
  std::vector<Started> Runs;  // those not yet seen to end
  int Starts = 0;
};

// The X server ends while the window holds text that is nowhere on the disk (its data
// file was removed after it was read): the text is written as at a close, with the
// settings.
TEST_F(TDisplayTest, TheDisplayGoingAwaySavesTheText) {
  WriteBytes(Root / "work/quorvel.dat", "1+2\nx");
  Start();
  fs::remove(Root / "work/quorvel.dat");
  KillDisplay();
  EXPECT_NE(WaitForEnd(), -1);
  EXPECT_EQ(ReadBytes(Root / "work/quorvel.dat"), "1+2\r\nx");
  EXPECT_NE(ReadBytes(Root / "bin/quorvel.ini").find("[MainForm]"), std::string::npos);
}

// There the data file cannot be written: the text goes to the rescue folder, and
// standard error says where, as no box can be shown.
TEST_F(TDisplayTest, TheDisplayGoingAwayRescuesTheTextTheDataFileCannotTake) {
  WriteBytes(Root / "work/quorvel.dat", "a/b");
  Start();
  fs::remove(Root / "work/quorvel.dat");
  fs::create_directory(Root / "work/quorvel.dat");
  KillDisplay();
  EXPECT_NE(WaitForEnd(), -1);
  const std::vector<std::string> Rescued = RescueFiles();
  ASSERT_EQ(Rescued.size(), 1u) << ReadBytes(Root / "stderr");
  EXPECT_EQ(ReadBytes(Rescued[0]), "a/b");
  EXPECT_NE(ReadBytes(Root / "stderr").find(Rescued[0]), std::string::npos);
}

// The folders of the window's drag files in $TMPDIR ("Quorvel-" and six characters).
std::vector<std::string> DragFolders(const std::string& TemporaryFolder) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(TemporaryFolder))
    if (Entry.path().filename().string().rfind("Quorvel-", 0) == 0)
      Names.push_back(Entry.path().string());
  return Names;
}

// A formula dragged out of the paint box leaves its file in a folder of the program's
// own in $TMPDIR, which goes on every way out, with the text saved: the display going
// away (Qt's exit status for a lost display, 1, and no crash, whatever the drag was
// doing), SIGTERM, SIGHUP. Each start is judged by its own folder: one that a crashed
// start left behind is no later start's.
TEST_F(TDisplayTest, TheDragFolderGoesOnEveryWayOut) {
  enum TEnd { Display, Term, Hangup };
  for (const TEnd End : {Display, Term, Hangup}) {
    SCOPED_TRACE(End);
    WriteBytes(Root / "work/quorvel.dat", "a+b");
    const std::vector<std::string> Before = DragFolders(Root / "tmp");
    Start();
    fs::remove(Root / "work/quorvel.dat");  // the text is then nowhere but in the window
    // A press on the paint box, below the formula box, moved far enough to drag.
    ASSERT_EQ(Xdotool("search --onlyvisible --name '^Quorvel$' windowactivate --sync "
                      "mousemove --window %1 60 230 mousedown 1 mousemove_relative 30 30 "
                      "mousemove_relative 30 30 mouseup 1"),
              0);
    std::string Made;
    WaitUntil([&] {
      for (const std::string& Folder : DragFolders(Root / "tmp"))
        if (std::find(Before.begin(), Before.end(), Folder) == Before.end()) Made = Folder;
      return !Made.empty();
    });
    ASSERT_NE(Made, "") << "no drag started; " << ReadBytes(Root / "stderr");
    if (End == Display)
      KillDisplay();
    else
      KillProgram(End == Term ? SIGTERM : SIGHUP);
    EXPECT_EQ(WaitForEnd(), End == Display ? 1 : 0) << ReadBytes(Root / "stderr");
    EXPECT_FALSE(fs::exists(Made)) << ReadBytes(Root / "stderr");
    EXPECT_EQ(ReadBytes(Root / "work/quorvel.dat"), "a+b");
  }
}

// Typed text outlives a kill: the next start offers it, to restore (Return) or to keep
// aside in the rescue folder (Esc); a close then leaves no journal.
TEST_F(TDisplayTest, TypedTextOutlivesAKill) {
  for (const char* Answer : {"Return", "Escape"}) {
    std::string Journal;
    ASSERT_NO_FATAL_FAILURE(TypeThenKill("a+b", Journal));
    EXPECT_EQ(ReadBytes(Root / "work/quorvel.dat"), "");

    Start();  // returns once the question box is shown: the window waits for it
    ASSERT_EQ(Xdotool("search --onlyvisible --name '^Quorvel$' windowactivate --sync "
                      "windowfocus --sync"),
              0);
    ASSERT_EQ(Xdotool(std::string("key ") + Answer), 0);
    // A signal that came before the answer would end the program unanswered.
    ASSERT_TRUE(MainWindowAlone()) << ReadBytes(Root / "stderr");
    KillProgram(SIGTERM);
    ASSERT_EQ(WaitForEnd(), 0);
    const std::vector<std::string> Left = RescueFiles();
    if (std::string(Answer) == "Return") {
      EXPECT_EQ(ReadBytes(Root / "work/quorvel.dat"), "a+b");
      EXPECT_TRUE(Left.empty());
    } else {
      EXPECT_EQ(ReadBytes(Root / "work/quorvel.dat"), "");
      ASSERT_EQ(Left.size(), 1u);
      EXPECT_FALSE(Left[0].ends_with(".journal"));
      EXPECT_EQ(ReadBytes(Left[0]), "a+b");
    }
  }
}

// SIGTERM or SIGHUP while the question is open ends the program as at any other time:
// the question goes unanswered, the journal stays as it was for the next start, and
// the process ends (and with it its lock: a new start runs).
TEST_F(TDisplayTest, ASignalDuringTheJournalsQuestionEndsTheProgram) {
  std::string Journal;
  ASSERT_NO_FATAL_FAILURE(TypeThenKill("a+b", Journal));
  const std::string Left = ReadBytes(Journal);
  for (const int Signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(Signal);
    Start();  // returns once the question box is shown
    KillProgram(Signal);
    ASSERT_EQ(WaitForEnd(), 0) << ReadBytes(Root / "stderr");
    EXPECT_EQ(ReadBytes(Journal), Left);
    EXPECT_EQ(RescueFiles(), std::vector<std::string>{Journal});
    EXPECT_EQ(ReadBytes(Root / "work/quorvel.dat"), "");
  }
  Start();
  ASSERT_EQ(Xdotool("search --onlyvisible --name '^Quorvel$' windowactivate --sync "
                    "windowfocus --sync key Return"),
            0);
  ASSERT_TRUE(MainWindowAlone()) << ReadBytes(Root / "stderr");
  KillProgram(SIGTERM);
  ASSERT_EQ(WaitForEnd(), 0);
  EXPECT_EQ(ReadBytes(Root / "work/quorvel.dat"), "a+b");
}

// Where the runtime folder's lock cannot be had, the user's state folder holds it: a
// second copy, here on a display of its own, is refused all the same.
TEST_F(TDisplayTest, WithoutARuntimeFolderASecondCopyIsStillRefused) {
  RuntimeDir = Root / "missing";
  Start();
  Start(false);
  EXPECT_EQ(WaitForEnd(), 0) << "the second copy runs too";
  EXPECT_EQ(fs::status(Root / "state/quorvel").permissions() & fs::perms::all,
            fs::perms::owner_all);
}

// The keys typed once the window has come up and been given the focus go into the
// formula box, at the start of its first line.
TEST_F(TDisplayTest, TheFirstKeysGoToTheFormulaBox) {
  WriteBytes(Root / "work/quorvel.dat", "1+2");
  Start();
  ASSERT_EQ(Xdotool("search --onlyvisible --name '^Quorvel$' windowactivate --sync "
                    "type 'x*'"),
            0);
  // Elsewhere the keys would be lost, and no journal would hold them.
  EXPECT_NE(JournalHolding("x*1+2"), "") << ReadBytes(Root / "stderr");
  KillProgram(SIGTERM);
  ASSERT_EQ(WaitForEnd(), 0) << ReadBytes(Root / "stderr");
  EXPECT_EQ(ReadBytes(Root / "work/quorvel.dat"), "x*1+2");
}

}  // namespace
