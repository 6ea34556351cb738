// Where a program's settings file lies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "IniFile.h"
#include "TestFolder.h"

namespace {

// Neither program file is created here, so the answer rests on the path given and on the folder
// being writable.
TEST(SettingsFile, LiesBesideTheProgramWhereThatFolderCanBeWritten) {
  TTestFolder Folder;
  EXPECT_EQ(SettingsFileFor(Folder / "quorvel", false), Folder / "quorvel.ini");
  // Only the last extension gives way to .ini: my.prog.bin becomes my.prog.ini, while quorvel,
  // having none, simply gains it.
  EXPECT_EQ(SettingsFileFor(Folder / "my.prog.bin", false), Folder / "my.prog.ini");
}

TEST(SettingsFile, GoesToTheUsersConfigurationFolderWhereTheProgramsCannotBeWritten) {
  TTestFolder Program;
  WriteBytes(Program / "quorvel", "");
  TEnvironment Home("HOME", "/home/someone");
  // The results outlive the inner scopes, so they are compared only after the folder's write
  // access and the environment guards there have ended.
  std::string FromConfig, FromHome, FromRelative;
  {
    TNoWriteAccess ReadOnly(Program.Path());
    {
      TEnvironment Config("XDG_CONFIG_HOME", "/cfg");
      FromConfig = SettingsFileFor(Program / "quorvel", false);
    }
    {
      TEnvironment Config("XDG_CONFIG_HOME", nullptr);
      // With no XDG_CONFIG_HOME to go by, the path is built from HOME and .config.
      FromHome = SettingsFileFor(Program / "quorvel", false);
    }
    {
      TEnvironment Config("XDG_CONFIG_HOME", "relative");  // not absolute: not taken
      FromRelative = SettingsFileFor(Program / "quorvel", false);
    }
  }
  // The program's name appears twice, as a folder of its own and as the file's stem.
  EXPECT_EQ(FromConfig, "/cfg/quorvel/quorvel.ini");
  EXPECT_EQ(FromHome, "/home/someone/.config/quorvel/quorvel.ini");
  EXPECT_EQ(FromRelative, "/home/someone/.config/quorvel/quorvel.ini");
}

// A file beside the program is used whenever it exists, also where it or its folder
// cannot be written (a layout the user froze); an installed program never looks
// there.
TEST(SettingsFile, AFileBesideTheProgramIsUsedWheneverItExists) {
  TTestFolder Program;
  WriteBytes(Program / "quorvel", "");
  WriteBytes(Program / "quorvel.ini", "[MainForm]\nSpin01=9\n");
  ::chmod((Program / "quorvel.ini").c_str(), 0444);
  TEnvironment Home("HOME", "/home/someone");
  TEnvironment Config("XDG_CONFIG_HOME", "/cfg");
  const std::string User = "/cfg/quorvel/quorvel.ini";
  struct {
    const char* Name;
    bool ReadOnlyFolder;
    bool FileThere;
    bool Installed;
    std::string Expected;
  } Cases[] = {
      {"a read-only file", false, true, false, Program / "quorvel.ini"},
      {"a file in a read-only folder", true, true, false, Program / "quorvel.ini"},
      {"no file, a writable folder", false, false, false, Program / "quorvel.ini"},
      {"no file, a read-only folder", true, false, false, User},
      {"installed, a file there", false, true, true, User},
      {"installed, a writable folder", false, false, true, User},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Moving the file aside rather than deleting it keeps its content and read-only mode for later
    // cases. The rename changes the folder, so it must come before write access is taken away.
    if (!Case.FileThere) std::filesystem::rename(Program / "quorvel.ini", Program / "aside");
    std::string Found;
    if (Case.ReadOnlyFolder) {
      // The guard lives only for this branch, because the rename back below needs a writable
      // folder again.
      TNoWriteAccess ReadOnly(Program.Path());
      Found = SettingsFileFor(Program / "quorvel", Case.Installed);
    } else {
      Found = SettingsFileFor(Program / "quorvel", Case.Installed);
    }
    // Restored before the check, so each case starts with the file in place.
    if (!Case.FileThere) std::filesystem::rename(Program / "aside", Program / "quorvel.ini");
    EXPECT_EQ(Found, Case.Expected);
  }
}

}  // namespace
