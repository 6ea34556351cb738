// ShellOpen with an end to tell, where the desktop's opener is xdg-open (the xcb
// platform): a stand-in xdg-open first in PATH says how the opening ended.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QGuiApplication>
#include <QObject>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ShellOpen.h"
#include "TestFolder.h"

namespace {

namespace fs = std::filesystem;

class TShellOpenProcessTest : public ::testing::Test {
 public:
  TShellOpenProcessTest() : OldPath(qgetenv("PATH")) {
    fs::create_directories(Root / "bin");
    fs::create_directories(Root / "folder");
    qputenv("PATH", QByteArray::fromStdString((Root / "bin").string()) + ":" + OldPath);
  }
  ~TShellOpenProcessTest() override { qputenv("PATH", OldPath); }

  // The stand-in: records its arguments, then runs Body.
  void Opener(const std::string& Shebang, const std::string& Body) {
    const fs::path Script = Root / "bin/xdg-open";
    std::ofstream(Script) << Shebang << "\nprintf '%s\\n' \"$@\" > '" << (Root / "args").string()
                          << "'\n"
                          << Body << "\n";
    ::chmod(Script.c_str(), 0755);
  }
  // Opens the folder and waits (bounded) for the end to be told.
  std::optional<bool> Open() {
    std::optional<bool> Told;
    EXPECT_TRUE(
        ShellOpen((Root / "folder").string(), "", Context, [&](bool Opened) { Told = Opened; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Told.has_value(); }, 30000));
    return Told;
  }
  std::string Arguments() {
    std::ifstream In(Root / "args");
    return std::string(std::istreambuf_iterator<char>(In), {});
  }

  TTestFolder Folder;
  const fs::path Root = Folder.Path();
  const QByteArray OldPath;
  QObject Context;
};

TEST_F(TShellOpenProcessTest, TheOpenersExitStatusTellsTheEnd) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  struct TCase {
    const char* Name;
    const char* Shebang;
    const char* Body;
    bool Opened;
  };
  for (const TCase& Case : {TCase{"success", "#!/bin/sh", "exit 0", true},
                            TCase{"no file manager", "#!/bin/sh", "exit 3", false},
                            TCase{"killed", "#!/bin/sh", "kill -9 $$", false}}) {
    SCOPED_TRACE(Case.Name);
    fs::remove(Root / "args");
    Opener(Case.Shebang, Case.Body);
    EXPECT_EQ(Open(), std::optional<bool>(Case.Opened));
    EXPECT_EQ(Arguments(), QUrl::fromLocalFile(QString::fromStdString((Root / "folder").string()))
                                   .toEncoded()
                                   .toStdString() +
                               "\n");
  }
  // An opener that cannot be started.
  Opener("#!/nonexistent/interpreter", "exit 0");
  EXPECT_EQ(Open(), std::optional<bool>(false));
}

// A refused address is told too, without running anything.
TEST_F(TShellOpenProcessTest, ARefusedAddressIsToldAsAFailure) {
  Opener("#!/bin/sh", "exit 0");
  std::optional<bool> Told;
  EXPECT_FALSE(
      ShellOpen((Root / "missing").string(), "", Context, [&](bool Opened) { Told = Opened; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Told.has_value(); }));
  EXPECT_FALSE(*Told);
  EXPECT_FALSE(fs::exists(Root / "args"));
}

}  // namespace
