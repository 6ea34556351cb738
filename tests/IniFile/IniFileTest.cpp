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

class TIniFileTest : public ::testing::Test {
 public:
  TTestFolder Folder;
  std::string FileName = Folder / "q.ini";
  TIniFile Ini{FileName};
};

TEST_F(TIniFileTest, AMissingFileYieldsDefaultsAndIsNotCreated) {
  EXPECT_EQ(Ini.ReadString("MainForm", "Key", "dflt"), "dflt");
  EXPECT_EQ(Ini.ReadInteger("MainForm", "Key", -3), -3);
  EXPECT_TRUE(Ini.ReadBool("MainForm", "Key", true));
  EXPECT_FALSE(std::filesystem::exists(FileName));
}

TEST_F(TIniFileTest, WritesKeyValueLinesAndReadsThemBack) {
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

TEST_F(TIniFileTest, FindsSectionsAndKeysWithoutRegardToCase) {
  WriteBytes(FileName, "[MainForm]\nMainForm_3=500\n");
  EXPECT_EQ(Ini.ReadInteger("mainform", "MAINFORM_3", 0), 500);
  Ini.WriteInteger("MAINFORM", "mainform_3", 600);
  EXPECT_EQ(KeysOf(ReadBytes(FileName), "MainForm"), std::vector<std::string>{"MainForm_3"});
  EXPECT_EQ(Ini.ReadInteger("MainForm", "MainForm_3", 0), 600);
}

TEST_F(TIniFileTest, KeepsWhatItDoesNotWriteAndAppendsWhatIsNew) {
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
TEST_F(TIniFileTest, KeepsTheCommentsThatEndTheFile) {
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

struct TIntegerCase {
  const char* Stored;
  std::int32_t Expected;
};

// The case as its test is named: the stored text, not the bytes of its address.
std::ostream& operator<<(std::ostream& Out, const TIntegerCase& C) {
  return Out << '"' << C.Stored << "\" reads " << C.Expected;
}

class TIniIntegerTableTest : public ::testing::TestWithParam<TIntegerCase> {};

// Read with the default 7: only a whole decimal number in 32 bits counts.
TEST_P(TIniIntegerTableTest, ReadsWholeDecimalNumbersOnly) {
  TTestFolder Folder;
  WriteBytes(Folder / "q.ini", std::string("[S]\nK=") + GetParam().Stored + "\n");
  EXPECT_EQ(TIniFile(Folder / "q.ini").ReadInteger("S", "K", 7), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TIniIntegerTableTest,
    ::testing::Values(TIntegerCase{"42", 42}, TIntegerCase{"-5", -5}, TIntegerCase{"  12  ", 12},
                      TIntegerCase{"+3", 3}, TIntegerCase{"0", 0},
                      TIntegerCase{"2147483647", INT32_MAX}, TIntegerCase{"-2147483648", INT32_MIN},
                      TIntegerCase{"2147483648", 7}, TIntegerCase{"-2147483649", 7},
                      TIntegerCase{"abc", 7}, TIntegerCase{"", 7}, TIntegerCase{"0x10", 7},
                      TIntegerCase{"12abc", 7}, TIntegerCase{"1.5", 7}, TIntegerCase{"+-1", 7},
                      TIntegerCase{"--1", 7}, TIntegerCase{"1 2", 7}));

TEST_F(TIniFileTest, ReadsABooleanAsAnInteger) {
  WriteBytes(FileName, "[S]\nTwo=2\nZero=0\nYes=yes\nMinus=-1\n");
  EXPECT_TRUE(Ini.ReadBool("S", "Two", false));
  EXPECT_FALSE(Ini.ReadBool("S", "Zero", true));
  EXPECT_TRUE(Ini.ReadBool("S", "Yes", true));
  EXPECT_FALSE(Ini.ReadBool("S", "Yes", false));
  EXPECT_TRUE(Ini.ReadBool("S", "Minus", false));
}

TEST_F(TIniFileTest, ReadsTextBackUpTo2047Bytes) {
  Ini.WriteString("S", "Long", std::string(3000, 'x'));
  EXPECT_EQ(Ini.ReadString("S", "Long", ""), std::string(2047, 'x'));
}

TEST_F(TIniFileTest, SkipsGarbageLines) {
  WriteBytes(FileName, "garbage\n[S\n=nokey\n[S]\n\x01\x02\xff\nK=1\nnoequals\n");
  EXPECT_EQ(Ini.ReadInteger("S", "K", 0), 1);
  Ini.WriteInteger("S", "L", 2);
  EXPECT_EQ(Ini.ReadInteger("S", "K", 0), 1);
  EXPECT_EQ(Ini.ReadInteger("S", "L", 0), 2);
}

// A section line without its "]" still ends the section before it, a byte order
// mark is the file's, a NUL byte no part of a value; and all of it stays as it was.
TEST_F(TIniFileTest, SurvivesLinesTheReaderWouldMisread) {
  const std::string Old =
      std::string("\xEF\xBB\xBF[A]\nK=1\n[broken\nL=2\n[B]\nM=3") + '\0' + "x\nN=4\n";
  WriteBytes(FileName, Old);
  EXPECT_EQ(Ini.ReadInteger("A", "K", 0), 1);
  EXPECT_EQ(Ini.ReadInteger("A", "L", 0), 0);
  EXPECT_EQ(Ini.ReadInteger("broken", "L", 0), 2);
  Ini.WriteInteger("B", "O", 5);
  EXPECT_EQ(ReadBytes(FileName), Old + "O=5\n");
  EXPECT_EQ(Ini.ReadString("B", "M", ""), "3x");
}

// Keys after a section line never count for the section before it, however broken
// the line; a write leaves the line and its keys alone.
TEST_F(TIniFileTest, ABrokenSectionLineEndsTheSectionBeforeIt) {
  const std::string Old = "[MainForm]\nMainForm_3=500\n[Other\nMainForm_3=900\n";
  WriteBytes(FileName, Old);
  EXPECT_EQ(Ini.ReadInteger("MainForm", "MainForm_3", 0), 500);
  EXPECT_EQ(Ini.ReadInteger("Other", "MainForm_3", 0), 900);
  Ini.WriteInteger("MainForm", "MainForm_3", 600);
  Ini.WriteInteger("MainForm", "MainForm_4", 400);
  EXPECT_EQ(ReadBytes(FileName),
            "[MainForm]\nMainForm_3=600\nMainForm_4=400\n[Other\nMainForm_3=900\n");
}

// Of several lines of a key, also in several sections of one name, the first counts
// for reading and is the one a write changes.
TEST_F(TIniFileTest, TheFirstOfDuplicateKeysIsReadAndWritten) {
  const struct {
    const char* Stored;
    const char* Read;
    const char* Written;
  } Cases[] = {
      {"[S]\nK=1\nK=2\n", "1", "[S]\nK=new\nK=2\n"},
      {"[S]\nA=0\n[T]\nK=9\n[s]\nK=1\n[S]\nK=2\n", "1",
       "[S]\nA=0\n[T]\nK=9\n[s]\nK=new\n[S]\nK=2\n"},
      {"[s]\nk = 1\n[S]\nK=2\n", "1", "[s]\nk = new\n[S]\nK=2\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Stored);
    WriteBytes(FileName, Case.Stored);
    EXPECT_EQ(Ini.ReadString("S", "K", ""), Case.Read);
    Ini.WriteString("S", "K", "new");
    EXPECT_EQ(ReadBytes(FileName), Case.Written);
  }
}

// Everything but the written key's line stays byte for byte; a new key goes after
// the last line of its section that is no blank and no comment, a new section at
// the end, each with the file's line break.
TEST_F(TIniFileTest, AWriteChangesTheWrittenKeysLineOnly) {
  const struct {
    const char* Name;
    std::string Stored;
    const char* Section;
    const char* Key;
    std::string Written;
  } Cases[] = {
      {"spacing kept", "[S]\n  K = 1  \n\n\n[T]\n", "S", "K", "[S]\n  K = 2\n\n\n[T]\n"},
      {"the stored name's case", "[S]\nkey=1\n", "s", "KEY", "[S]\nkey=2\n"},
      {"lines without = kept", "[S]\nnoequals\nK=1\n=x\n", "S", "K", "[S]\nnoequals\nK=2\n=x\n"},
      {"sections differing in case stay apart", "[s]\nA=1\n[S]\nB=2\n", "S", "C",
       "[s]\nA=1\nC=2\n[S]\nB=2\n"},
      {"a new key before the blank lines and comments that end its section",
       "[S]\nA=1\n\n; about T\n[T]\nB=2\n", "S", "N", "[S]\nA=1\nN=2\n\n; about T\n[T]\nB=2\n"},
      {"a new key in an empty section", "[S]\n[T]\n", "S", "N", "[S]\nN=2\n[T]\n"},
      {"a new section with CR LF", "; c\r\n[S]\r\nA=1\r\n\r\n", "T", "K",
       "; c\r\n[S]\r\nA=1\r\n\r\n[T]\r\nK=2\r\n"},
      {"a last line without a break", "[S]\nA=1", "S", "B", "[S]\nA=1\nB=2\n"},
      {"lone CR breaks", "[S]\rA=1\r", "S", "B", "[S]\rA=1\rB=2\r"},
      {"the mark stays", "\xEF\xBB\xBF[S]\nA=1\n", "S", "A", "\xEF\xBB\xBF[S]\nA=2\n"},
      {"other bytes stay", std::string("[S]\nA=\x01\xff\0x\r\nK=1\n", 17), "S", "K",
       std::string("[S]\nA=\x01\xff\0x\r\nK=2\n", 17)},
      {"a key before every section", "; c\nA=1\n[S]\n", "", "B", "; c\nA=1\nB=2\n[S]\n"},
      {"the first key before every section", "; c\n[S]\n", "", "B", "B=2\n; c\n[S]\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteBytes(FileName, Case.Stored);
    Ini.WriteInteger(Case.Section, Case.Key, 2);
    EXPECT_EQ(ReadBytes(FileName), Case.Written);
    EXPECT_EQ(Ini.ReadInteger(Case.Section, Case.Key, 0), 2);
  }
}

// A key of the unnamed section is written before every section line, at the very
// start of the file, where a byte order mark of its own name must not be taken for
// the file's mark.
TEST_F(TIniFileTest, KeepsAKeyWhoseNameBeginsWithAByteOrderMark) {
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
TEST_F(TIniFileTest, RefusesTextThatWouldChangeOtherKeys) {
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

TEST_F(TIniFileTest, RaisesAWriteThatCannotBeDone) {
  WriteBytes(Folder / "plain", "x");
  EXPECT_THROW(TIniFile(Folder / "missing/q.ini").WriteInteger("S", "K", 1), std::runtime_error);
  EXPECT_THROW(TIniFile(Folder / "plain/q.ini").WriteInteger("S", "K", 1), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(Folder / "missing"));
}

// A write that fails halfway (a full disk) leaves the old file as it was and no
// temporary file behind.
TEST_F(TIniFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const std::string Old = "[S]\nK=1\n" + std::string(100, ';') + "\n";
  WriteBytes(FileName, Old);
  {
    TFileSizeLimit Limit(64);
    EXPECT_THROW(Ini.WriteString("S", "K", std::string(500, 'y')), std::runtime_error);
  }
  EXPECT_EQ(ReadBytes(FileName), Old);
  EXPECT_EQ(Entries(Folder.Path()), std::vector<std::string>{"q.ini"});
}

TEST_F(TIniFileTest, AWriteReplacesTheFileAndKeepsItsMode) {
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

ino_t InodeOf(const std::string& FileName) {
  struct stat Info {};
  return ::stat(FileName.c_str(), &Info) == 0 ? Info.st_ino : 0;
}

// Within an update the file is read once: what changes on the disk meanwhile is not
// seen, writes are read back at once, and its end replaces the file once.
TEST_F(TIniFileTest, AnUpdateReadsOnceAndWritesOnce) {
  WriteBytes(FileName, "[S]\nA=1\n");
  const ino_t Before = InodeOf(FileName);
  Ini.BeginUpdate();
  EXPECT_EQ(Ini.ReadInteger("S", "A", 0), 1);
  WriteBytes(FileName, "[S]\nA=7\n");  // rewritten in place behind its back
  EXPECT_EQ(Ini.ReadInteger("S", "A", 0), 1);
  Ini.WriteInteger("S", "A", 2);
  Ini.WriteInteger("S", "B", 3);
  Ini.WriteInteger("T", "C", 4);
  EXPECT_EQ(Ini.ReadInteger("S", "A", 0), 2);
  EXPECT_EQ(Ini.ReadInteger("T", "C", 0), 4);
  EXPECT_EQ(Ini.ReadSection("S"), (std::vector<std::string>{"A", "B"}));
  Ini.BeginUpdate();  // nested: the outer pair reads and writes
  Ini.WriteInteger("S", "A", 5);
  Ini.EndUpdate();
  EXPECT_EQ(ReadBytes(FileName), "[S]\nA=7\n");
  EXPECT_EQ(InodeOf(FileName), Before);
  Ini.EndUpdate();
  EXPECT_EQ(ReadBytes(FileName), "[S]\nA=5\nB=3\n[T]\nC=4\n");
  EXPECT_NE(InodeOf(FileName), Before);
  EXPECT_EQ(Ini.ReadInteger("S", "A", 0), 5);  // outside an update: read afresh
  EXPECT_EQ(Entries(Folder.Path()), std::vector<std::string>{"q.ini"});
}

TEST_F(TIniFileTest, AnUpdateWithoutWritesLeavesTheFile) {
  WriteBytes(FileName, "[S]\nA=1\n");
  const ino_t Before = InodeOf(FileName);
  Ini.BeginUpdate();
  EXPECT_EQ(Ini.ReadInteger("S", "A", 0), 1);
  EXPECT_THROW(Ini.WriteString("S", "Bad=Key", "x"), std::invalid_argument);
  Ini.EndUpdate();
  EXPECT_EQ(InodeOf(FileName), Before);
  Ini.BeginUpdate();
  Ini.EndUpdate();
  EXPECT_FALSE(std::filesystem::exists(Folder / "none.ini"));
  TIniFile Missing(Folder / "none.ini");
  Missing.BeginUpdate();
  EXPECT_EQ(Missing.ReadInteger("S", "A", 9), 9);
  Missing.EndUpdate();
  EXPECT_FALSE(std::filesystem::exists(Folder / "none.ini"));
}

// The end of an update that cannot write reports it and leaves the file as it was.
TEST_F(TIniFileTest, AnUpdateThatCannotWriteLeavesTheFile) {
  WriteBytes(FileName, "[S]\nA=1\n");
  Ini.BeginUpdate();
  Ini.WriteInteger("S", "A", 2);
  {
    TNoWriteAccess ReadOnly(Folder.Path());
    EXPECT_THROW(Ini.EndUpdate(), std::runtime_error);
  }
  EXPECT_EQ(ReadBytes(FileName), "[S]\nA=1\n");
  EXPECT_EQ(Entries(Folder.Path()), std::vector<std::string>{"q.ini"});
  Ini.WriteInteger("S", "A", 3);  // the update has ended: this write is done at once
  EXPECT_EQ(ReadBytes(FileName), "[S]\nA=3\n");
}

// A file that cannot be read is never replaced: it would lose what it holds.
TEST_F(TIniFileTest, AnUpdateOfAFileThatCannotBeReadChangesNothing) {
  ASSERT_EQ(::mkfifo(FileName.c_str(), 0600), 0);
  Ini.BeginUpdate();
  EXPECT_THROW(Ini.ReadString("S", "K", "d"), std::runtime_error);
  EXPECT_THROW(Ini.WriteString("S", "K", "v"), std::runtime_error);
  Ini.EndUpdate();
  struct stat Info {};
  ASSERT_EQ(::lstat(FileName.c_str(), &Info), 0);
  EXPECT_TRUE(S_ISFIFO(Info.st_mode));
}

// A new file's mode is the umask's, as for every file the program makes.
TEST_F(TIniFileTest, ANewFileFollowsTheUmask) {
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
TEST_F(TIniFileTest, AWriteGoesThroughALinkToItsTarget) {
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

TEST_F(TIniFileTest, AReadOnlyLocationIsNotWritten) {
  WriteBytes(FileName, "[S]\nK=1\n");
  {
    TNoWriteAccess ReadOnly(Folder.Path());
    EXPECT_EQ(Ini.ReadInteger("S", "K", 0), 1);
    EXPECT_THROW(Ini.WriteInteger("S", "K", 2), std::runtime_error);
    EXPECT_THROW(Ini.WriteInteger("T", "New", 2), std::runtime_error);
  }
  EXPECT_EQ(ReadBytes(FileName), "[S]\nK=1\n");
  EXPECT_EQ(Entries(Folder.Path()), std::vector<std::string>{"q.ini"});
}

// A FIFO in the file's place is never opened: reading would block.
TEST_F(TIniFileTest, AFifoIsNeitherReadNorWritten) {
  ASSERT_EQ(::mkfifo(FileName.c_str(), 0600), 0);
  EXPECT_THROW(Ini.ReadString("S", "K", "d"), std::runtime_error);
  EXPECT_THROW(Ini.WriteString("S", "K", "v"), std::runtime_error);
}

// A deleted key takes its line with it; the other lines stay byte for byte, and a
// file without the key is not written.
TEST_F(TIniFileTest, DeletesTheKeysLineOnly) {
  WriteBytes(FileName, "; note\r\n[S]\r\nA = 1\r\nB=2\r\n[T]\r\nA=3");
  Ini.DeleteKey("s", "a");
  EXPECT_EQ(ReadBytes(FileName), "; note\r\n[S]\r\nB=2\r\n[T]\r\nA=3");
  Ini.DeleteKey("T", "A");
  EXPECT_EQ(ReadBytes(FileName), "; note\r\n[S]\r\nB=2\r\n[T]\r\n");
  const ino_t Before = InodeOf(FileName);
  Ini.DeleteKey("S", "A");
  Ini.DeleteKey("None", "B");
  EXPECT_EQ(InodeOf(FileName), Before);
  Ini.BeginUpdate();
  Ini.DeleteKey("S", "B");
  EXPECT_EQ(Ini.ReadString("S", "B", "gone"), "gone");
  Ini.EndUpdate();
  EXPECT_EQ(ReadBytes(FileName), "; note\r\n[S]\r\n[T]\r\n");
  TIniFile Missing(Folder / "none.ini");
  Missing.DeleteKey("S", "A");
  EXPECT_FALSE(std::filesystem::exists(Folder / "none.ini"));
}

// The hook hears each read and each replacement of the bytes: one of each for an
// update, whatever it reads and writes, one read for each read outside one.
TEST_F(TIniFileTest, TheAccessHookCountsReadsAndWrites) {
  int Reads = 0, Writes = 0;
  const TIniFile::TAccessHook Previous =
      TIniFile::SetAccessHook([&](const std::string& Name, TIniFile::TAccess Access) {
        if (Name == FileName) ++(Access == TIniFile::TAccess::Read ? Reads : Writes);
      });
  Ini.BeginUpdate();
  for (int I = 0; I < 20; ++I) Ini.WriteInteger("S" + std::to_string(I % 3), "K", I);
  EXPECT_EQ(Ini.ReadInteger("S1", "K", 0), 19);
  Ini.EndUpdate();
  EXPECT_EQ(Reads, 1);
  EXPECT_EQ(Writes, 1);
  EXPECT_EQ(Ini.ReadInteger("S1", "K", 0), 19);
  Ini.WriteInteger("S1", "K", 1);
  EXPECT_EQ(Reads, 3);
  EXPECT_EQ(Writes, 2);
  TIniFile::SetAccessHook(Previous);
}

}  // namespace
