#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <ostream>
#include <stdexcept>

#include "IniFile.h"
#include "SettingsText.h"
#include "TestFolder.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  TTestFolder Folder;
  std::string FileName = Folder / "q.ini";
  TIniFile Ini{FileName};
};

TEST_F(IniFileTest, AMissingFileYieldsDefaultsAndIsNotCreated) {
  EXPECT_EQ(Ini.ReadString("MainForm", "Key", "dflt"), "dflt");
  EXPECT_EQ(Ini.ReadInteger("MainForm", "Key", -3), -3);
  EXPECT_TRUE(Ini.ReadBool("MainForm", "Key", true));
  EXPECT_FALSE(std::filesystem::exists(FileName));
}

TEST_F(IniFileTest, WritesKeyValueLinesAndReadsThemBack) {
  Ini.WriteString("MainForm", "Text", "a b=c");
  Ini.WriteInteger("MainForm", "Int", -42);
  Ini.WriteBool("MainForm", "On", true);
  Ini.WriteBool("MainForm", "Off", false);
  EXPECT_EQ(Lines(ReadBytes(FileName)),
            (std::vector<std::string>{"[MainForm]", "Text=a b=c", "Int=-42", "On=1", "Off=0"}));
  EXPECT_EQ(Ini.ReadString("MainForm", "Text", ""), "a b=c");
  EXPECT_EQ(Ini.ReadInteger("MainForm", "Int", 0), -42);
  EXPECT_TRUE(Ini.ReadBool("MainForm", "On", false));
  EXPECT_FALSE(Ini.ReadBool("MainForm", "Off", true));
}

TEST_F(IniFileTest, FindsSectionsAndKeysWithoutRegardToCase) {
  WriteBytes(FileName, "[MainForm]\nMainForm_3=500\n");
  EXPECT_EQ(Ini.ReadInteger("mainform", "MAINFORM_3", 0), 500);
  Ini.WriteInteger("MAINFORM", "mainform_3", 600);
  EXPECT_EQ(KeysOf(ReadBytes(FileName), "MainForm"), std::vector<std::string>{"MainForm_3"});
  EXPECT_EQ(Ini.ReadInteger("MainForm", "MainForm_3", 0), 600);
}

TEST_F(IniFileTest, KeepsWhatItDoesNotWriteAndAppendsWhatIsNew) {
  WriteBytes(FileName,
            "; made by hand\n[Other]\nA=1\n\n[MainForm]\n; the width\nMainForm_3=500\n"
            "Extra=x\n[Last]\nZ=9\n");
  Ini.WriteInteger("MainForm", "MainForm_1", 7);
  Ini.WriteInteger("MainForm", "MainForm_3", 501);
  Ini.WriteString("New", "K", "v");
  const std::string Text = ReadBytes(FileName);
  EXPECT_NE(Text.find("; made by hand"), std::string::npos);
  EXPECT_NE(Text.find("; the width\nMainForm_3=501"), std::string::npos);
  EXPECT_EQ(KeysOf(Text, "Other"), std::vector<std::string>{"A"});
  EXPECT_EQ(KeysOf(Text, "MainForm"),
            (std::vector<std::string>{"MainForm_3", "Extra", "MainForm_1"}));
  EXPECT_EQ(KeysOf(Text, "Last"), std::vector<std::string>{"Z"});
  EXPECT_LT(Text.find("[Last]"), Text.find("[New]"));
}

// The reader files a comment with the section or key after it; the comments that
// end the file have none and still stay, once, however often the file is written.
TEST_F(IniFileTest, KeepsTheCommentsThatEndTheFile) {
  const struct {
    const char* Stored;
    std::vector<std::string> Comments;
  } Cases[] = {
      {"[MainForm]\nMainForm_3=500\n; made by hand\n", {"; made by hand"}},
      {"[MainForm]\nA=1\n# one\n\n; two", {"# one", "; two"}},
      {"[MainForm]\r\nA=1\r\n; crlf\r\n", {"; crlf"}},
      {"; the file's own\n", {"; the file's own"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Stored);
    WriteBytes(FileName, Case.Stored);
    Ini.WriteInteger("MainForm", "Page", 1);
    Ini.WriteInteger("New", "K", 2);
    Ini.WriteInteger("MainForm", "Page", 3);
    std::vector<std::string> Comments;
    for (const std::string& Line : Lines(ReadBytes(FileName)))
      if (!Line.empty() && (Line[0] == ';' || Line[0] == '#')) Comments.push_back(Line);
    EXPECT_EQ(Comments, Case.Comments);
    EXPECT_EQ(Ini.ReadInteger("MainForm", "Page", 0), 3);
    EXPECT_EQ(Ini.ReadInteger("New", "K", 0), 2);
  }
}

struct IntegerCase {
  const char* Stored;
  std::int32_t Expected;
};

// The case as its test is named: the stored text, not the bytes of its address.
std::ostream& operator<<(std::ostream& Out, const IntegerCase& C) {
  return Out << '"' << C.Stored << "\" reads " << C.Expected;
}

class IniIntegerTable : public ::testing::TestWithParam<IntegerCase> {};

// Read with the default 7: only a whole decimal number in 32 bits counts.
TEST_P(IniIntegerTable, ReadsWholeDecimalNumbersOnly) {
  TTestFolder Folder;
  WriteBytes(Folder / "q.ini", std::string("[S]\nK=") + GetParam().Stored + "\n");
  EXPECT_EQ(TIniFile(Folder / "q.ini").ReadInteger("S", "K", 7), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, IniIntegerTable,
    ::testing::Values(IntegerCase{"42", 42}, IntegerCase{"-5", -5}, IntegerCase{"  12  ", 12},
                      IntegerCase{"+3", 3}, IntegerCase{"0", 0},
                      IntegerCase{"2147483647", INT32_MAX}, IntegerCase{"-2147483648", INT32_MIN},
                      IntegerCase{"2147483648", 7}, IntegerCase{"-2147483649", 7},
                      IntegerCase{"abc", 7}, IntegerCase{"", 7}, IntegerCase{"0x10", 7},
                      IntegerCase{"12abc", 7}, IntegerCase{"1.5", 7}, IntegerCase{"+-1", 7},
                      IntegerCase{"--1", 7}, IntegerCase{"1 2", 7}));

TEST_F(IniFileTest, ReadsABooleanAsAnInteger) {
  WriteBytes(FileName, "[S]\nTwo=2\nZero=0\nYes=yes\nMinus=-1\n");
  EXPECT_TRUE(Ini.ReadBool("S", "Two", false));
  EXPECT_FALSE(Ini.ReadBool("S", "Zero", true));
  EXPECT_TRUE(Ini.ReadBool("S", "Yes", true));
  EXPECT_FALSE(Ini.ReadBool("S", "Yes", false));
  EXPECT_TRUE(Ini.ReadBool("S", "Minus", false));
}

TEST_F(IniFileTest, ReadsTextBackUpTo2047Bytes) {
  Ini.WriteString("S", "Long", std::string(3000, 'x'));
  EXPECT_EQ(Ini.ReadString("S", "Long", ""), std::string(2047, 'x'));
}

TEST_F(IniFileTest, SkipsGarbageLines) {
  WriteBytes(FileName, "garbage\n[S\n=nokey\n[S]\n\x01\x02\xff\nK=1\nnoequals\n");
  EXPECT_EQ(Ini.ReadInteger("S", "K", 0), 1);
  Ini.WriteInteger("S", "L", 2);
  EXPECT_EQ(Ini.ReadInteger("S", "K", 0), 1);
  EXPECT_EQ(Ini.ReadInteger("S", "L", 0), 2);
}

// A section line without its "]", a byte order mark or a NUL byte would make the
// reader lose a section or file keys under a section made of the next lines.
TEST_F(IniFileTest, SurvivesLinesTheReaderWouldMisread) {
  WriteBytes(FileName,
            std::string("\xEF\xBB\xBF[A]\nK=1\n[broken\nL=2\n[B]\nM=3") + '\0' + "x\nN=4\n");
  EXPECT_EQ(Ini.ReadInteger("A", "K", 0), 1);
  EXPECT_EQ(Ini.ReadInteger("A", "L", 0), 2);
  Ini.WriteInteger("B", "O", 5);
  const std::string Text = ReadBytes(FileName);
  EXPECT_EQ(Lines(Text).front(), "[A]");
  EXPECT_EQ(KeysOf(Text, "A"), (std::vector<std::string>{"K", "L"}));
  EXPECT_EQ(KeysOf(Text, "B"), (std::vector<std::string>{"M", "N", "O"}));
  EXPECT_EQ(Text.find("broken"), std::string::npos);
  EXPECT_EQ(Ini.ReadString("B", "M", ""), "3x");
}

// A key of the unnamed section is written before every section line, at the very
// start of the file, where a byte order mark of its own name must not be taken for
// the file's mark.
TEST_F(IniFileTest, KeepsAKeyWhoseNameBeginsWithAByteOrderMark) {
  const std::string Key = "\xEF\xBB\xBFK";
  for (const std::string Start : {"", "[A]\nK=1\n", "\xEF\xBB\xBF[A]\nK=1\n"}) {
    SCOPED_TRACE(::testing::PrintToString(Start));
    WriteBytes(FileName, Start);
    Ini.WriteString("", Key, "v");
    EXPECT_EQ(Ini.ReadString("", Key, "<missing>"), "v");
    EXPECT_EQ(Ini.ReadString("", "K", "<missing>"), "<missing>");
    if (!Start.empty()) {
      EXPECT_EQ(Ini.ReadInteger("A", "K", 0), 1);
    }
    Ini.WriteString("A", "L", "2");
    EXPECT_EQ(Ini.ReadString("", Key, "<missing>"), "v");
  }
}

// A line break or a separator in a name or value would make or change other keys.
TEST_F(IniFileTest, RefusesTextThatWouldChangeOtherKeys) {
  WriteBytes(FileName, "[S]\nK=1\n");
  EXPECT_THROW(Ini.WriteString("S", "K", "x\n[S]\nEvil=1"), std::invalid_argument);
  EXPECT_THROW(Ini.WriteString("S", "K=L", "x"), std::invalid_argument);
  EXPECT_THROW(Ini.WriteString("S]", "K", "x"), std::invalid_argument);
  EXPECT_THROW(Ini.WriteString("S", "", "x"), std::invalid_argument);
  EXPECT_THROW(Ini.WriteString("S", "K", "x\ry"), std::invalid_argument);
  for (const char* Ident : {";K", "#K", "[K", " K", "K\t"})
    EXPECT_THROW(Ini.WriteString("S", Ident, "x"), std::invalid_argument) << Ident;
  EXPECT_THROW(Ini.WriteString(" S", "K", "x"), std::invalid_argument);
  EXPECT_THROW(Ini.WriteString("S", std::string("K\0L", 3), "x"), std::invalid_argument);
  EXPECT_THROW(Ini.WriteString("S", "K", std::string("x\0y", 3)), std::invalid_argument);
  EXPECT_EQ(ReadBytes(FileName), "[S]\nK=1\n");
}

TEST_F(IniFileTest, RaisesAWriteThatCannotBeDone) {
  WriteBytes(Folder / "plain", "x");
  EXPECT_THROW(TIniFile(Folder / "missing/q.ini").WriteInteger("S", "K", 1), std::runtime_error);
  EXPECT_THROW(TIniFile(Folder / "plain/q.ini").WriteInteger("S", "K", 1), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(Folder / "missing"));
}

// A write that fails halfway (a full disk) leaves the old file as it was and no
// temporary file behind.
TEST_F(IniFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const std::string Old = "[S]\nK=1\n" + std::string(100, ';') + "\n";
  WriteBytes(FileName, Old);
  {
    TFileSizeLimit Limit(64);
    EXPECT_THROW(Ini.WriteString("S", "K", std::string(500, 'y')), std::runtime_error);
  }
  EXPECT_EQ(ReadBytes(FileName), Old);
  EXPECT_EQ(Entries(Folder.Path()), std::vector<std::string>{"q.ini"});
}

TEST_F(IniFileTest, AWriteReplacesTheFileAndKeepsItsMode) {
  WriteBytes(FileName, "[S]\nK=1\n");
  ::chmod(FileName.c_str(), 0640);
  struct stat Before {};
  ::stat(FileName.c_str(), &Before);
  Ini.WriteInteger("S", "K", 2);
  struct stat After {};
  ::stat(FileName.c_str(), &After);
  EXPECT_NE(Before.st_ino, After.st_ino);
  EXPECT_EQ(After.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(Folder.Path()), std::vector<std::string>{"q.ini"});
}

// A new file's mode is the umask's, as for every file the program makes.
TEST_F(IniFileTest, ANewFileFollowsTheUmask) {
  for (const mode_t Mask : {022, 027, 077}) {
    SCOPED_TRACE(Mask);
    std::filesystem::remove(FileName);
    const mode_t Old = ::umask(Mask);
    Ini.WriteInteger("S", "K", 1);
    ::umask(Old);
    struct stat Info {};
    ASSERT_EQ(::stat(FileName.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, 0666u & ~Mask);
  }
}

// The link stays; its target gets the write, replaced atomically beside itself.
TEST_F(IniFileTest, AWriteGoesThroughALinkToItsTarget) {
  std::filesystem::create_directory(Folder / "real");
  WriteBytes(Folder / "real/q.ini", "[S]\nK=1\n");
  std::filesystem::remove(FileName);
  std::filesystem::create_symlink("real/q.ini", FileName);
  Ini.WriteInteger("S", "K", 2);
  EXPECT_TRUE(std::filesystem::is_symlink(FileName));
  EXPECT_EQ(ReadBytes(Folder / "real/q.ini"), "[S]\nK=2\n");
  EXPECT_EQ(Ini.ReadInteger("S", "K", 0), 2);
  EXPECT_EQ(Entries(Folder / "real"), std::vector<std::string>{"q.ini"});
}

TEST_F(IniFileTest, AReadOnlyLocationIsNotWritten) {
  WriteBytes(FileName, "[S]\nK=1\n");
  {
    TNoWriteAccess ReadOnly(Folder.Path(), TNoWriteAccess::FolderAndFiles);
    EXPECT_EQ(Ini.ReadInteger("S", "K", 0), 1);
    EXPECT_THROW(Ini.WriteInteger("S", "K", 2), std::runtime_error);
    EXPECT_THROW(Ini.WriteInteger("T", "New", 2), std::runtime_error);
  }
  EXPECT_EQ(ReadBytes(FileName), "[S]\nK=1\n");
  EXPECT_EQ(Entries(Folder.Path()), std::vector<std::string>{"q.ini"});
}

// A FIFO in the file's place is never opened: reading would block.
TEST_F(IniFileTest, AFifoIsNeitherReadNorWritten) {
  ASSERT_EQ(::mkfifo(FileName.c_str(), 0600), 0);
  EXPECT_THROW(Ini.ReadString("S", "K", "d"), std::runtime_error);
  EXPECT_THROW(Ini.WriteString("S", "K", "v"), std::runtime_error);
}

}  // namespace
