// The built program, started as separate processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A copy of the program in a folder of its own (its settings file lies beside it),
// started with its own runtime, data and current folders.
class TQuorvelProcessTest : public ::testing::Test {
 public:
  TQuorvelProcessTest() {
    for (const char* Name : {"bin", "run", "data", "work"}) fs::create_directory(Root / Name);
    ::chmod((Root / "run").c_str(), 0700);
    Program = Root / "bin/quorvel";
    fs::copy_file(QUORVEL_EXE, Program);
  }
  ~TQuorvelProcessTest() override {
    for (pid_t Pid : Started) {
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, nullptr, 0);
    }
  }

  // Display: the variables that choose the window system, none for no display at all.
  // Standard error goes to ErrorFile when one is given. Arguments follow the program.
  pid_t Spawn(const std::vector<std::string>& Display = {"QT_QPA_PLATFORM=offscreen"},
              const std::string& ErrorFile = "", std::vector<std::string> Arguments = {}) {
    std::vector<std::string> Environment = {"XDG_RUNTIME_DIR=" + (Root / "run"),
                                            "XDG_DATA_HOME=" + (Root / "data"),
                                            "HOME=" + Root.Path()};
    Environment.insert(Environment.end(), Display.begin(), Display.end());
    for (char** Variable = environ; *Variable; ++Variable) {
      std::string Entry = *Variable;
      std::string Name = Entry.substr(0, Entry.find('='));
      if (Name != "QT_QPA_PLATFORM" && Name != "XDG_RUNTIME_DIR" && Name != "XDG_DATA_HOME" &&
          Name != "HOME" && Name != "DISPLAY" && Name != "WAYLAND_DISPLAY")
        Environment.push_back(Entry);
    }
    std::vector<char*> Env;
    for (std::string& Entry : Environment) Env.push_back(Entry.data());
    Env.push_back(nullptr);
    std::vector<char*> Argv = {Program.data()};
    for (std::string& Argument : Arguments) Argv.push_back(Argument.data());
    Argv.push_back(nullptr);
    TInFolder Work(Root / "work");
    posix_spawn_file_actions_t Actions;
    ::posix_spawn_file_actions_init(&Actions);
    if (!ErrorFile.empty())
      ::posix_spawn_file_actions_addopen(&Actions, 2, ErrorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t Pid = -1;
    EXPECT_EQ(::posix_spawn(&Pid, Program.c_str(), &Actions, nullptr, Argv.data(), Env.data()), 0);
    ::posix_spawn_file_actions_destroy(&Actions);
    Started.push_back(Pid);
    return Pid;
  }

  // The exit status once Pid has ended within Limit, or -1.
  int WaitFor(pid_t Pid, std::chrono::milliseconds Limit) {
    for (auto End = std::chrono::steady_clock::now() + Limit;
         std::chrono::steady_clock::now() < End; std::this_thread::sleep_for(10ms)) {
      int Status = 0;
      if (::waitpid(Pid, &Status, WNOHANG) == Pid) {
        std::erase(Started, Pid);
        return Status;
      }
    }
    return -1;
  }

  // True once Pid catches SIGTERM, that is once its window is up; false when that has
  // not come within a generous limit.
  static bool CatchesSigterm(pid_t Pid) {
    for (auto End = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < End;
         std::this_thread::sleep_for(10ms)) {
      std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
      for (std::string Line; std::getline(Status, Line);)
        if (Line.rfind("SigCgt:", 0) == 0 &&
            (std::stoull(Line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1)
          return true;
    }
    return false;
  }

  TTestFolder Root;
  std::string Program;
  std::vector<pid_t> Started;
};

TEST_F(TQuorvelProcessTest, TwoCopiesAtOnceGiveOneWindowAndSigtermSaves) {
  WriteBytes(Root / "work/quorvel.dat", "1+2\nx");
  const pid_t First = Spawn();
  const pid_t Second = Spawn();

  // One of them ends at once, silently, with exit code 0; the other keeps running.
  pid_t Refused = -1, Running = -1;
  for (auto End = std::chrono::steady_clock::now() + 20s;
       Refused < 0 && std::chrono::steady_clock::now() < End; std::this_thread::sleep_for(10ms)) {
    for (pid_t Pid : {First, Second}) {
      int Status = 0;
      if (::waitpid(Pid, &Status, WNOHANG) == Pid) {
        std::erase(Started, Pid);
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
        Refused = Pid;
        Running = Pid == First ? Second : First;
      }
    }
  }
  ASSERT_NE(Refused, -1) << "both copies run";
  ASSERT_TRUE(CatchesSigterm(Running));
  EXPECT_EQ(WaitFor(Running, 500ms), -1) << "the first copy ended too";

  // A third start while it runs is refused too.
  EXPECT_EQ(WaitFor(Spawn(), 20s), 0);

  ::kill(Running, SIGTERM);
  int Status = WaitFor(Running, 20s);
  ASSERT_NE(Status, -1);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  EXPECT_EQ(ReadBytes(Root / "work/quorvel.dat"), "1+2\r\nx");
  // Beside the program, or, in a build for installation, never there but in the
  // user's configuration folder.
  const std::string Beside = Root / "bin/quorvel.ini";
  const std::string User = Root / ".config/quorvel/quorvel.ini";
  EXPECT_FALSE(fs::exists(QUORVEL_INSTALLED_BUILD ? Beside : User));
  std::string Settings = ReadBytes(QUORVEL_INSTALLED_BUILD ? User : Beside);
  EXPECT_NE(Settings.find("[MainForm]"), std::string::npos) << Settings;
  EXPECT_NE(Settings.find("Spin08=5"), std::string::npos) << Settings;

  // The lock is free once the process has ended.
  const pid_t Next = Spawn();
  ASSERT_TRUE(CatchesSigterm(Next));
  ::kill(Next, SIGHUP);
  EXPECT_EQ(WaitFor(Next, 20s), 0);
}

// Qt's own options are paths like every argument: none of them acts. Here the
// program, with no display to reach, still runs where Qt would give up for xcb.
TEST_F(TQuorvelProcessTest, QtsOwnOptionsDoNotAct) {
  const pid_t Pid = Spawn({"QT_QPA_PLATFORM=offscreen"}, "",
                          {"-platform", "xcb", "-platformpluginpath", Root / "plugins",
                           "-qwindowtitle", "X", "-reverse"});
  ASSERT_TRUE(CatchesSigterm(Pid)) << "the program ended: " << WaitFor(Pid, 0ms);
  ::kill(Pid, SIGTERM);
  EXPECT_EQ(WaitFor(Pid, 20s), 0);
}

// Without a display, or with one that cannot be opened, the program says so in one
// line, in Japanese and English, and ends with exit status 1 rather than aborting.
TEST_F(TQuorvelProcessTest, NoDisplayIsOneLineAndExitStatusOne) {
  const std::vector<std::vector<std::string>> Displays = {
      {}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:32767"}};
  for (const std::vector<std::string>& Display : Displays) {
    const std::string ErrorFile = Root / "stderr";
    const int Status = WaitFor(Spawn(Display, ErrorFile), 20s);
    const std::string Context = Display.empty() ? "none" : Display.back();
    ASSERT_TRUE(WIFEXITED(Status)) << Context << ": " << Status;
    EXPECT_EQ(WEXITSTATUS(Status), 1) << Context;
    const std::string Error = ReadBytes(ErrorFile);
    const std::string Line = Error.substr(Error.rfind('\n', Error.size() - 2) + 1);
    EXPECT_EQ(Line.rfind("quorvel: ", 0), 0u) << Error;
    EXPECT_NE(Line.find("画面を開けません"), std::string::npos) << Error;
    EXPECT_NE(Line.find("cannot open a display"), std::string::npos) << Error;
    EXPECT_EQ(Error.find("Reinstalling"), std::string::npos) << Error;
    if (Display.empty()) {
      EXPECT_EQ(Error, Line) << "more than one line";
    }
  }
}

}  // namespace
