/*
 * Checks the path of a text from memory to a data file and back, first through the pure
 * conversions and then through TDataFile on real files. In memory lines end in LF; on disk they
 * are UTF-8 with CR LF, though code page 932 is read too. What Load learns about the bytes decides
 * whether Save must first keep a copy of them, so several tests call both on one object. A Save
 * that fails throws TFileError and must leave the old file as it was. RescueText is the way out
 * when the usual file can't be written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "DataFile.h"
#include "StorageMessages.h"
#include "TestFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string Japanese = "\xE3\x81\x82\xE4\xBA\x9C";  // "あ亜" in UTF-8
const std::string JapaneseCp932 = "\x82\xA0\x88\x9F";     // "あ亜" in code page 932

// Counts each entry of Folder, subfolders and links too, as a default-made iterator is the end.
// Tests use it to notice a leftover temporary or an extra backup.
std::size_t FilesIn(const std::string& Folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(Folder), {}));
}

// Just the last extension is replaced, so "a.b.c" gives "a.b.dat". A name that is all extension
// loses everything: ".hidden" and "" both give ".dat".
TEST(DataFileNameFor, ChangesTheExtensionToDat) {
  struct {
    const char* BaseName;
    const char* Expected;
  } Cases[] = {
      {"quorvel", "quorvel.dat"}, {"a.b", "a.dat"}, {"a.b.c", "a.b.dat"},
      {".hidden", ".dat"},        {"", ".dat"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(DataFileNameFor(Case.BaseName), Case.Expected);
}

// CR LF counts as one break and a lone CR as another. In "a\r\r\nb\n\rc" the breaks are CR, CR LF,
// LF and CR, which gives "a\n\nb\n\nc". A UTF-8 byte order mark at the start is dropped.
TEST(DecodeDataFile, EveryLineBreakBecomesLineFeed) {
  struct {
    std::string Bytes;
    std::string Text;
  } Cases[] = {
      {"", ""},
      {"a+b", "a+b"},
      {"a\r\nb", "a\nb"},
      {"a\nb", "a\nb"},
      {"a\rb", "a\nb"},
      {"a\r\r\nb\n\rc", "a\n\nb\n\nc"},
      {"\r\n", "\n"},
      {"a\r\n", "a\n"},
      {"\xEF\xBB\xBF"
       "a\r\nb",
       "a\nb"},
      {Japanese + "\r\n1/2", Japanese + "\n1/2"},
  };
  for (const auto& Case : Cases) {
    TDataText Decoded = DecodeDataFile(Case.Bytes);
    EXPECT_EQ(Decoded.Text, Case.Text) << Case.Bytes;
    EXPECT_EQ(Decoded.Encoding, TDataEncoding::Utf8) << Case.Bytes;
  }
}

TEST(DecodeDataFile, CodePage932IsReadWhenItEncodesBackTheSame) {
  TDataText Decoded = DecodeDataFile(JapaneseCp932 + "\r\n\\~");
  // Bytes 0x5C and 0x7E stay backslash and tilde; some Shift_JIS tables turn them into a yen sign
  // and an overline, which would change formulas.
  EXPECT_EQ(Decoded.Text, Japanese + "\n\\~");
  EXPECT_EQ(Decoded.Encoding, TDataEncoding::Cp932);

  // 0xED40 (an NEC-selected IBM extension) encodes back as 0xFA5C: the text is right,
  // but saving it would change the bytes.
  Decoded = DecodeDataFile("\xED\x40");
  EXPECT_EQ(Decoded.Text, "\xE7\xBA\x8A");
  // Lossy is about the bytes, not the text: no character was replaced here.
  EXPECT_EQ(Decoded.Encoding, TDataEncoding::Lossy);
}

TEST(DecodeDataFile, OtherBytesBecomeReplacementCharacters) {
  // 0x80 and 0xFF start no character in either encoding; overlong and surrogate forms
  // are no UTF-8 either.
  TDataText Decoded = DecodeDataFile(
      "a\x80"
      "b\xFF\r\nc\xC0\xAF");
  // Each bad byte gets its own U+FFFD, so 0xC0 0xAF gives two, and the CR LF between them is still
  // read as one break.
  EXPECT_EQ(Decoded.Text,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\nc\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(Decoded.Encoding, TDataEncoding::Lossy);
  EXPECT_EQ(DecodeDataFile("\xED\xA0\x80").Encoding, TDataEncoding::Lossy);
}

// Breaks that are already CR LF are not doubled, and a lone CR becomes CR LF. A text without a
// final break gets none.
TEST(EncodeDataFile, LinesSeparatedByCrLfWithNothingAdded) {
  struct {
    std::string Text;
    std::string Bytes;
  } Cases[] = {
      {"", ""},
      {"a+b", "a+b"},
      {"a\nb", "a\r\nb"},
      {"a\n", "a\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\r\nb\rc", "a\r\nb\r\nc"},
      {Japanese, Japanese},
  };
  for (const auto& Case : Cases) EXPECT_EQ(EncodeDataFile(Case.Text), Case.Bytes) << Case.Text;
}

class TDataFileTest : public ::testing::Test {
 public:
  TTestFolder Folder;
  // Must stay below Folder: members are initialized in the order they are declared, and this one
  // uses Folder.
  std::string Name = Folder / "quorvel.dat";
};

TEST_F(TDataFileTest, SavesAndLoadsTheText) {
  TDataFile File(Name);
  // No file is no error: Load gives nullopt, which a caller can tell from the "" of an empty file
  // below.
  EXPECT_EQ(File.Load(), std::nullopt);
  File.Save("1+2\n" + Japanese + "\n\n(a)/b");
  EXPECT_EQ(ReadBytes(Name), "1+2\r\n" + Japanese + "\r\n\r\n(a)/b");
  // Read through a new TDataFile, so that nothing File remembers can stand in for the bytes on
  // disk.
  EXPECT_EQ(TDataFile(Name).Load(), "1+2\n" + Japanese + "\n\n(a)/b");
  EXPECT_EQ(FilesIn(Folder.Path()), 1u);  // no temporary file left

  File.Save("");
  EXPECT_TRUE(fs::exists(Name));
  EXPECT_EQ(fs::file_size(Name), 0u);
  EXPECT_EQ(TDataFile(Name).Load(), "");
}

TEST_F(TDataFileTest, KeepsTheModeAndFollowsALink) {
  WriteBytes(Name, "old");
  ::chmod(Name.c_str(), 0640);
  TDataFile(Name).Save("new");
  EXPECT_EQ(fs::status(Name).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  std::string Link = Folder / "link.dat";
  fs::create_symlink(Name, Link);
  // Save has to write to the link's target. Replacing the entry named Link would turn it into a
  // plain file and leave Name with "new".
  TDataFile(Link).Save("through the link");
  EXPECT_TRUE(fs::is_symlink(Link));
  EXPECT_EQ(ReadBytes(Name), "through the link");
}

TEST_F(TDataFileTest, Cp932FileIsReplacedByUtf8WithoutBackup) {
  WriteBytes(Name, JapaneseCp932 + "\r\n1+2");
  TDataFile File(Name);
  EXPECT_EQ(File.Load(), Japanese + "\n1+2");
  File.Save(Japanese + "\n1+2");
  EXPECT_EQ(ReadBytes(Name), Japanese + "\r\n1+2");
  // An empty name means no backup was made. None is needed, since the old bytes can be made again
  // from the text.
  EXPECT_EQ(File.BackupName(), "");
  EXPECT_EQ(FilesIn(Folder.Path()), 1u);
}

TEST_F(TDataFileTest, BytesTheTextCannotReproduceAreBackedUpOnce) {
  // Two kinds of loss in one file: 0x80 decodes to nothing, and 0xED40 decodes but encodes back
  // differently.
  const std::string Original = "a\x80\r\n\xED\x40";
  WriteBytes(Name, Original);
  WriteBytes(Name + ".original", "an earlier backup");
  TDataFile File(Name);
  ASSERT_TRUE(File.Load().has_value());
  File.Save("edited");
  // A backup never replaces an earlier one; with ".original" taken, the next name is
  // ".original.1".
  EXPECT_EQ(File.BackupName(), Name + ".original.1");
  EXPECT_EQ(ReadBytes(Name + ".original.1"), Original);
  EXPECT_EQ(ReadBytes(Name + ".original"), "an earlier backup");
  EXPECT_EQ(ReadBytes(Name), "edited");

  File.Save("again");  // the original bytes are safe already
  // The data file and two backups. A second backup by this Save would make four.
  EXPECT_EQ(FilesIn(Folder.Path()), 3u);
}

TEST_F(TDataFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  WriteBytes(Name, "old text");
  try {
    // The text has 29 bytes, so the write breaks off partway. NearlyFull is destroyed as the
    // exception leaves the block, before the folder is looked at.
    TFileSizeLimit NearlyFull(4);
    TDataFile(Name).Save("a text longer than four bytes");
    FAIL() << "no error";
  } catch (const TFileError& Error) {
    // The error must name the file the user knows, not a temporary one.
    EXPECT_NE(std::string(Error.what()).find(Name), std::string::npos) << Error.what();
  }
  EXPECT_EQ(ReadBytes(Name), "old text");
  EXPECT_EQ(FilesIn(Folder.Path()), 1u);
}

TEST_F(TDataFileTest, AnUnwritableFolderLeavesTheOldFile) {
  WriteBytes(Name, "old text");
  {
    TNoWriteAccess ReadOnly(Folder.Path());
    // Save must give up here; writing over the old file in place could leave it half written.
    EXPECT_THROW(TDataFile(Name).Save("new"), TFileError);
  }
  EXPECT_EQ(ReadBytes(Name), "old text");
  EXPECT_EQ(FilesIn(Folder.Path()), 1u);
}

TEST_F(TDataFileTest, AFileThatCouldNotBeReadIsKeptBeforeItIsReplaced) {
  WriteBytes(Name, "unread");
  ::chmod(Name.c_str(), 0);
  TDataFile File(Name);
  {
    // Root can read a file whatever its mode, so mode 0 alone would not make Load fail.
    TNoWriteAccess NotRoot(Folder.Path());
    EXPECT_THROW(File.Load(), TFileError);
    // The earlier Load failed, so the old bytes are still unknown. Save needs them for the backup
    // and throws rather than replace them unseen.
    EXPECT_THROW(File.Save("typed meanwhile"), TFileError);  // still unreadable
  }
  ::chmod(Name.c_str(), 0644);  // readable by the time the window closes
  EXPECT_EQ(ReadBytes(Name), "unread");
  // The same object still knows that its Load failed: it now reads the old bytes, puts them in
  // ".original" and then writes the text.
  File.Save("typed meanwhile");
  EXPECT_EQ(ReadBytes(Name), "typed meanwhile");
  EXPECT_EQ(File.BackupName(), Name + ".original");
  EXPECT_EQ(ReadBytes(Name + ".original"), "unread");
}

TEST_F(TDataFileTest, ReadFailures) {
  EXPECT_EQ(TDataFile(Folder / "missing").Load(), std::nullopt);
  // A missing parent folder counts as a missing file, as on a first start.
  EXPECT_EQ(TDataFile(Folder / "missing/quorvel.dat").Load(), std::nullopt);
  fs::create_directory(Folder / "folder");
  EXPECT_THROW(TDataFile(Folder / "folder").Load(), TFileError);
  std::string Fifo = Folder / "fifo";
  // Nobody writes to this FIFO, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  EXPECT_THROW(TDataFile(Fifo).Load(), TFileError);  // and does not hang

  WriteBytes(Name, "secret");
  ::chmod(Name.c_str(), 0);
  TNoWriteAccess NotRoot(Folder.Path());
  EXPECT_THROW(TDataFile(Name).Load(), TFileError);
}

TEST_F(TDataFileTest, UserDataFolderFollowsXdgDataHome) {
  {
    TEnvironment Data("XDG_DATA_HOME", (Folder / "data").c_str());
    // The call also makes the folder, with access for its owner alone.
    EXPECT_EQ(UserDataFolder(), Folder / "data/quorvel");
    EXPECT_EQ(fs::status(Folder / "data/quorvel").permissions() & fs::perms::all,
              fs::perms::owner_all);
  }
  TEnvironment Home("HOME", Folder.Path().c_str());
  // A null, empty or relative value falls back to the folder under HOME. The cast gives the list a
  // single element type.
  for (const char* Unusable : {static_cast<const char*>(nullptr), "", "relative"}) {
    TEnvironment Data("XDG_DATA_HOME", Unusable);
    EXPECT_EQ(UserDataFolder(), Folder / ".local/share/quorvel");
  }
}

TEST_F(TDataFileTest, RescueSavesTheTextAndNamesItsFile) {
  TEnvironment Data("XDG_DATA_HOME", (Folder / "data").c_str());
  std::string First = RescueText("1+2\n3", "quorvel.dat", "Cannot write");
  std::string Second = RescueText("4", "quorvel.dat", "Cannot write");
  // The folder is listed in no fixed order, so each file is matched to its message by its
  // contents. Two rescues of one name must give two files.
  std::vector<fs::path> Rescued(fs::directory_iterator(Folder / "data/quorvel"), {});
  ASSERT_EQ(Rescued.size(), 2u);
  for (const fs::path& File : Rescued) {
    EXPECT_EQ(File.filename().string().rfind("quorvel-", 0), 0u) << File;
    EXPECT_EQ(File.extension(), ".dat");
    const std::string& Message = ReadBytes(File) == "1+2\r\n3" ? First : Second;
    EXPECT_NE(Message.find(File.string()), std::string::npos) << Message;
    EXPECT_EQ(Message.rfind("Cannot write\n\n", 0), 0u) << Message;
  }
}

TEST_F(TDataFileTest, RescueThatFailsSaysSo) {
  // A plain file in the folder's place makes creating it fail, even for root.
  WriteBytes(Folder / "data", "a file where the folder should be");
  TEnvironment Data("XDG_DATA_HOME", (Folder / "data").c_str());
  std::string Message = RescueText("1+2", "quorvel.dat", "Cannot write");
  // Only the start is compared, which leaves room for a reason after it. The first error stays in
  // front.
  EXPECT_EQ(Message.rfind("Cannot write\n\n" + TextNotSavedText(""), 0), 0u) << Message;
}

}  // namespace
