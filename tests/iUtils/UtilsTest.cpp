/*
 * Checks helpers that pad text, print byte sizes, classify and split paths, and handle UTF-8 and
 * XML characters. Most tests walk a table of inputs and expected results, given either as gtest
 * parameters or as a local array. The folder tests use real files that a fixture creates anew for
 * each test, and the program path tests depend on the name of the test binary. One test changes
 * process-wide state, LC_NUMERIC and LOCPATH, and has to reset it before it ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "TestFolder.h"
#include "Utils.h"

namespace {

struct TPadCase {
  const char* Label;
  const char* Value;
  std::int32_t Width;
  // An int, so that a failure message shows a number; a std::uint8_t would be streamed as a
  // character. The test narrows it, so values must stay within 0 to 255.
  int Mode;
  const char* Expected;
};

// gtest prints a failing parameter through this operator. The quotes keep empty labels and values
// visible.
std::ostream& operator<<(std::ostream& Out, const TPadCase& C) {
  return Out << '"' << C.Label << "\" \"" << C.Value << "\" " << C.Width << " mode " << C.Mode;
}

class TPadTextTest : public ::testing::TestWithParam<TPadCase> {};

TEST_P(TPadTextTest, JoinsAndPads) {
  const TPadCase& C = GetParam();
  EXPECT_EQ(PadText(C.Label, C.Value, C.Width, static_cast<std::uint8_t>(C.Mode)), C.Expected);
}

// "abcd" in width 9 leaves five spaces. Mode 0 puts them all after the value and mode 3 all
// between the parts. Modes 1 and 2 split them, and the odd space goes after the value in mode 1 (2
// and 3) but between the parts in mode 2 (3 and 2). With six spaces both give 3 and 3. A higher
// mode gives an empty string when padding is needed.
INSTANTIATE_TEST_SUITE_P(
    OddAndEvenPadding, TPadTextTest,
    ::testing::Values(TPadCase{"ab", "cd", 9, 0, "abcd     "},
                      TPadCase{"ab", "cd", 9, 1, "ab  cd   "},
                      TPadCase{"ab", "cd", 9, 2, "ab   cd  "},
                      TPadCase{"ab", "cd", 9, 3, "ab     cd"}, TPadCase{"ab", "cd", 9, 4, ""},
                      TPadCase{"ab", "cd", 9, 255, ""}, TPadCase{"ab", "cd", 10, 1, "ab   cd   "},
                      TPadCase{"ab", "cd", 10, 2, "ab   cd   "},
                      TPadCase{"ab", "cd", 5, 1, "abcd "}, TPadCase{"ab", "cd", 5, 2, "ab cd"},
                      TPadCase{"", "", 3, 3, "   "}, TPadCase{"", "", 0, 4, ""}));

// A joined text as long as Width or longer comes back whole, whatever the mode.
INSTANTIATE_TEST_SUITE_P(
    NoRoomToPad, TPadTextTest,
    ::testing::Values(TPadCase{"ab", "cd", 4, 0, "abcd"}, TPadCase{"ab", "cd", 4, 3, "abcd"},
                      TPadCase{"ab", "cd", 4, 4, "abcd"}, TPadCase{"ab", "cd", 3, 1, "abcd"},
                      TPadCase{"ab", "cd", 0, 2, "abcd"}, TPadCase{"ab", "cd", -1, 4, "abcd"},
                      TPadCase{"ab", "cd", INT32_MIN, 200, "abcd"}));

// Widths count bytes: "×" is two bytes in UTF-8, "あ" three.
INSTANTIATE_TEST_SUITE_P(ByteWidths, TPadTextTest,
                         ::testing::Values(TPadCase{"\xC3\x97", "b", 6, 3, "\xC3\x97   b"},
                                           TPadCase{"\xE3\x81\x82", "b", 6, 1, "\xE3\x81\x82 b "},
                                           TPadCase{"\xE3\x81\x82", "b", 4, 0,
                                                    "\xE3\x81\x82"
                                                    "b"},
                                           TPadCase{"x", "\xE3\x81\x82", 7, 2,
                                                    "x  \xE3\x81\x82 "}));

// The minus sign counts towards the width: "n=-5" has four bytes, so width 6 leaves two spaces.
// Mode 9 gives an empty string here too, as "v12345" is shorter than 9.
TEST(PadText, IntegerFormWritesDecimalThenPads) {
  EXPECT_EQ(PadText("n=", -5, 6, 3), "n=  -5");
  EXPECT_EQ(PadText("n=", 0, 4, 0), "n=0 ");
  EXPECT_EQ(PadText("", INT32_MIN, 0, 0), "-2147483648");
  EXPECT_EQ(PadText("v", INT32_MAX, 12, 1), "v2147483647 ");
  EXPECT_EQ(PadText("v", 12345, 9, 9), "");
}

struct TSizeCase {
  std::int64_t Bytes;
  const char* Expected;
};

std::ostream& operator<<(std::ostream& Out, const TSizeCase& C) { return Out << C.Bytes; }

class TFormatByteSizeTest : public ::testing::TestWithParam<TSizeCase> {};

// The separator is passed in, so these results do not depend on the current locale.
TEST_P(TFormatByteSizeTest, PrintsOneDecimal) {
  EXPECT_EQ(FormatByteSize(GetParam().Bytes, "."), GetParam().Expected);
}

// The unit changes only above a threshold: 1048576 is still 1024.0KB, and one byte more is 1.0MB.
// It is chosen before rounding, so 1048575 prints as 1024.0KB. Negative sizes stay in KB however
// large they are. Halves round away from zero: 256 / 1024 is 0.25 and prints 0.3, and -256 prints
// -0.3. A negative size that rounds to zero loses its sign: -51 is about -0.0498 and prints 0.0KB,
// while -52 is about -0.0508 and prints -0.1KB.
INSTANTIATE_TEST_SUITE_P(
    ThresholdsAndRounding, TFormatByteSizeTest,
    ::testing::Values(TSizeCase{1048576, "1024.0KB"}, TSizeCase{1048577, "1.0MB"},
                      TSizeCase{1073741824, "1024.0MB"}, TSizeCase{1073741825, "1.0GB"},
                      TSizeCase{2147483647, "2.0GB"}, TSizeCase{0, "0.0KB"},
                      TSizeCase{256, "0.3KB"}, TSizeCase{1280, "1.3KB"}, TSizeCase{-2048, "-2.0KB"},
                      TSizeCase{-1, "0.0KB"}, TSizeCase{-52, "-0.1KB"}, TSizeCase{-51, "0.0KB"},
                      TSizeCase{-256, "-0.3KB"}, TSizeCase{1, "0.0KB"}, TSizeCase{51, "0.0KB"},
                      TSizeCase{52, "0.1KB"},
                      // Exact halves printf would round to even: 2.25, 0.75 -> 0.8 stays.
                      TSizeCase{2304, "2.3KB"}, TSizeCase{768, "0.8KB"},
                      TSizeCase{1024 * 1023 + 972, "1023.9KB"}, TSizeCase{1048575, "1024.0KB"},
                      TSizeCase{1048576 * 9 / 4, "2.3MB"}, TSizeCase{INT32_MIN, "-2097152.0KB"}));

// The operands are widened before the shift, since 24 << 30 does not fit a 32-bit int. INT64_MIN
// has no positive counterpart in 64 bits, so a formatter that negated it first would overflow.
INSTANTIATE_TEST_SUITE_P(
    SixtyFourBitSizes, TFormatByteSizeTest,
    ::testing::Values(TSizeCase{std::int64_t{24} << 30, "24.0GB"},
                      TSizeCase{std::int64_t{1} << 32, "4.0GB"},
                      TSizeCase{(std::int64_t{1} << 32) + (std::int64_t{1} << 29), "4.5GB"},
                      TSizeCase{INT64_MAX, "8589934592.0GB"},
                      TSizeCase{-(std::int64_t{24} << 30), "-25165824.0KB"},
                      TSizeCase{INT64_MIN, "-9007199254740992.0KB"}));

TEST(FormatByteSize, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(FormatByteSize(1280, ","), "1,3KB");
  EXPECT_EQ(FormatByteSize(-52, ","), "-0,1KB");
}

// A locale with a decimal comma: an installed one, else one compiled for the test
// into a private folder (LOCPATH), else none.
const char* SetCommaLocale(const std::filesystem::path& Private) {
  // setlocale returns null and changes nothing for a locale that is not installed, so the first
  // name that works is used.
  for (const char* Name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
    if (const char* Set = std::setlocale(LC_NUMERIC, Name)) return Set;
  std::filesystem::create_directories(Private);
  const std::string Command =
      "localedef -i de_DE -f UTF-8 '" + (Private / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  // A non-zero status, for instance when localedef is not installed, ends the attempt before
  // LOCPATH is touched. LOCPATH has to be set before the next setlocale call, which looks there
  // for the compiled locale.
  if (std::system(Command.c_str()) != 0) return nullptr;
  ::setenv("LOCPATH", Private.c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
}

TEST(FormatByteSize, UsesTheLocalesDecimalSeparator) {
  // Has to come before SetCommaLocale, which changes the separator for the whole process.
  EXPECT_EQ(FormatByteSize(1280), "1.3KB");  // the "C" locale
  TTestFolder Folder;
  const std::filesystem::path Private = Folder / "locales";
  // The outcome is only remembered here; the skip waits until the locale has been reset.
  const bool Set = SetCommaLocale(Private) != nullptr;
  if (Set) {
    EXPECT_EQ(FormatByteSize(1280), "1,3KB");
    EXPECT_EQ(FormatByteSize(std::int64_t{24} << 30), "24,0GB");
  }
  // Runs whether or not a locale was set, and before GTEST_SKIP, which returns from the test. The
  // checks above are EXPECT rather than ASSERT, so a failure also gets here. Otherwise later calls
  // in this process could print a comma.
  std::setlocale(LC_NUMERIC, "C");
  ::unsetenv("LOCPATH");
  if (!Set) GTEST_SKIP() << "no locale with a decimal comma could be set";
}

class TFolderTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::filesystem::create_directories(Root / "sub");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test looks at it.
    std::ofstream(Root / "file.txt") << "x";
  }
  TTestFolder Folder;
  // Must stay below Folder: members are initialised in order of declaration, and this one calls
  // Folder.Path().
  const std::filesystem::path Root = Folder.Path();
};

TEST_F(TFolderTest, IsFolderSortsFoldersAndFiles) {
  EXPECT_TRUE(IsFolder((Root / "sub").string()));
  EXPECT_TRUE(IsFolder((Root / "sub").string() + "/"));
  EXPECT_TRUE(IsFolder("/"));
  EXPECT_FALSE(IsFolder((Root / "file.txt").string()));
}

// A regular file is a plain false without a trailing slash, but with one the path does not resolve
// and counts as naming nothing, like an empty or missing path.
TEST_F(TFolderTest, IsFolderRaisesForWhatNamesNothing) {
  for (const std::string& Path :
       {std::string(), (Root / "missing").string(), (Root / "file.txt").string() + "/"}) {
    try {
      IsFolder(Path);
      // Reached only when IsFolder returns instead of throwing.
      ADD_FAILURE() << "no error for '" << Path << "'";
    } catch (const std::runtime_error& Error) {
      EXPECT_STREQ(Error.what(), "is not path");
    }
  }
}

// A FIFO is classified without being opened: opening one would block.
TEST_F(TFolderTest, IsFolderNeverOpensThepath) {
  const std::string Fifo = (Root / "pipe").string();
  // ASSERT, because without the FIFO the path would name nothing and IsFolder would throw.
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  EXPECT_FALSE(IsFolder(Fifo));
}

// ExeFolder keeps its trailing slash, so folder and name join without a separator. Renaming the
// test binary breaks this test.
TEST(ProgramPath, NamesThisTestProgram) {
  EXPECT_EQ(ExeFullPath().front(), '/');
  EXPECT_EQ(ExeFolder().back(), '/');
  EXPECT_EQ(ExeFolder() + "iUtilsTest", ExeFullPath());
  EXPECT_EQ(ExeBaseName(), "iUtilsTest");
}

// Only the last dot of the last path component starts an extension, so the dot in "q.d" is
// ignored. ExtractFolder keeps the slash, so its result followed by ExtractFileName's gives the
// path again.
TEST(ProgramPath, BaseNameDropsFolderAndLastExtension) {
  EXPECT_EQ(ExtractBaseName("/opt/q/my.prog.exe"), "my.prog");
  EXPECT_EQ(ExtractBaseName("/opt/q.d/quorvel"), "quorvel");
  EXPECT_EQ(ExtractBaseName("quorvel.bin"), "quorvel");
  EXPECT_EQ(ExtractFolder("/opt/q/quorvel"), "/opt/q/");
  EXPECT_EQ(ExtractFolder("quorvel"), "");
  EXPECT_EQ(ExtractFileName("/opt/q/my.prog.exe"), "my.prog.exe");
  EXPECT_EQ(ExtractFileName("quorvel"), "quorvel");
  EXPECT_EQ(ExtractFileName("/opt/q/"), "");
}

// The last case guards the folder's dot: cutting at the last dot of the whole path would give
// "/opt/q.ini".
TEST(ProgramPath, ChangeFileExtReplacesOrAppends) {
  EXPECT_EQ(ChangeFileExt("/opt/q/quorvel", ".ini"), "/opt/q/quorvel.ini");
  EXPECT_EQ(ChangeFileExt("/opt/q/quorvel.exe", ".ini"), "/opt/q/quorvel.ini");
  EXPECT_EQ(ChangeFileExt("/opt/q/my.prog.exe", ".ini"), "/opt/q/my.prog.ini");
  EXPECT_EQ(ChangeFileExt("/opt/q.d/quorvel", ".ini"), "/opt/q.d/quorvel.ini");
}

// The bytes, and the length of the character at their first byte; 0: none starts there.
struct TUtf8Case {
  const char* Name;
  std::string Bytes;
  std::size_t Length;
};

// The range allowed for the second byte depends on the lead byte, so the cases sit on both sides
// of each limit: E0 A0 80 measures 3 but E0 80 80 gives 0, ED 9F BF passes but ED A0 80 does not,
// and F4 8F BF BF passes but F4 90 80 80 does not.
TEST(Utf8CharLength, MeasuresWellFormedCharactersOnly) {
  const TUtf8Case Cases[] = {
      {"ASCII", "a", 1},
      {"two bytes", "\xC3\xA9", 2},
      {"three bytes", "\xE3\x81\x82", 3},
      {"four bytes", "\xF0\x9F\x98\x80", 4},
      {"lowest three-byte after E0", "\xE0\xA0\x80", 3},
      {"highest before the surrogates", "\xED\x9F\xBF", 3},
      {"lowest four-byte after F0", "\xF0\x90\x80\x80", 4},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4},
      {"overlong two bytes", "\xC0\xAF", 0},
      {"overlong three bytes", "\xE0\x80\x80", 0},
      {"overlong four bytes", "\xF0\x80\x80\x80", 0},
      {"surrogate", "\xED\xA0\x80", 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"no lead byte F5", "\xF5\x80\x80\x80", 0},
      {"continuation byte first", "\x80", 0},
      {"cut short", "\xE3\x81", 0},
      {"bad second byte", "\xE3\x41\x82", 0},
      {"bad third byte", "\xE3\x81\x41", 0},
  };
  for (const TUtf8Case& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Utf8CharLength(Case.Bytes, 0), Case.Length);
  }
  // The position is a byte index, and what comes before it is not looked at.
  EXPECT_EQ(Utf8CharLength("a\xC3\xA9", 1), 2u);
}

// Escapes are written per byte with upper-case hex digits, so U+0085 appears as \xC2\x85, while
// printable UTF-8 stays readable. A backslash is doubled so that a name containing the characters
// \x1B cannot be mistaken for an escaped control.
TEST(QuotedName, WritesOutWhatATerminalWouldObey) {
  // One name is split into two literals because a hex escape takes every hex digit after it, and
  // the "b" would join \x85.
  const struct {
    std::string Name;
    const char* Quoted;
  } Cases[] = {
      {"/tmp/f.png", "\"/tmp/f.png\""},
      {"\xE6\x95\xB0\xE5\xBC\x8F.png", "\"\xE6\x95\xB0\xE5\xBC\x8F.png\""},
      {"\x1B]0;owned\x07.png", "\"\\x1B]0;owned\\x07.png\""},
      {"a\nb\tc\x7F", "\"a\\x0Ab\\x09c\\x7F\""},
      {"a\xC2\x85"
       "b\xE2\x80\xA8",
       "\"a\\xC2\\x85b\\xE2\\x80\\xA8\""},
      {"bad\xFF", "\"bad\\xFF\""},
      {"back\\slash", "\"back\\\\slash\""},
  };
  for (const auto& Case : Cases) EXPECT_EQ(QuotedName(Case.Name), Case.Quoted) << Case.Quoted;
}

// Decoding gives each character's code, and encoding it again its bytes.
TEST(DecodeUtf8, RoundTripsEveryLength) {
  const std::pair<std::string, char32_t> Cases[] = {
      {"a", U'a'},
      {"\xC2\xA0", 0xA0},
      {"\xE2\x88\x91", 0x2211},
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x9D\x90\x80", 0x1D400},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const auto& [Bytes, Code] : Cases) {
    // Each case holds a single character, so the decoded length must be the whole string.
    const TUtf8Char Char = DecodeUtf8(Bytes, 0);
    EXPECT_EQ(Char.Code, Code) << Bytes;
    EXPECT_EQ(Char.Length, Bytes.size()) << Bytes;
    std::string Again;
    AppendUtf8(Again, Code);
    EXPECT_EQ(Again, Bytes);
  }
}

// Each byte that starts no character is one U+FFFD; a character Keep rejects is
// one U+FFFD however many bytes it takes.
TEST(Utf8WithReplacements, ReplacesStrayBytesAndRejectedCharacters) {
  const std::string R = "\xEF\xBF\xBD";
  // Keep returns true for what stays. U+0085 is rejected and becomes one R for its two bytes;
  // U+00A0, just past the range, stays.
  const auto NoC1 = [](char32_t Char) { return Char < 0x80 || Char > 0x9F; };
  const struct {
    std::string Bytes;
    std::string All;   // no Keep
    std::string NoC1;  // Keep rejects C1 controls
  } Cases[] = {
      {"a\xC2\xA0\xF0\x9D\x90\x80", "a\xC2\xA0\xF0\x9D\x90\x80", "a\xC2\xA0\xF0\x9D\x90\x80"},
      {"\xC2\x85x", "\xC2\x85x", R + "x"},
      {"\xE0\x80\xAF", R + R + R, R + R + R},   // overlong
      {"\xED\xA0\x80", R + R + R, R + R + R},   // surrogate
      {"a\xE6\x95", "a" + R + R, "a" + R + R},  // cut short
      {"\xFF" + R, R + R, R + R},
      {"", "", ""},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Utf8WithReplacements(Case.Bytes), Case.All) << Case.Bytes;
    // Text is well-formed exactly when replacing without Keep changes nothing, so the expected
    // answer comes from the same table.
    EXPECT_EQ(IsUtf8(Case.Bytes), Case.All == Case.Bytes) << Case.Bytes;
    EXPECT_EQ(Utf8WithReplacements(Case.Bytes, NoC1), Case.NoC1) << Case.Bytes;
  }
}

// Quotes and tabs differ by place: an XML parser turns a raw tab in an attribute into a space, so
// it is written as &#9;. The apostrophe stays plain in both, so attribute values need double
// quotes around them.
TEST(AppendXmlChar, EscapesMarkupAndInAttributesQuotes) {
  const struct {
    char32_t Char;
    const char* Content;
    const char* Attribute;
  } Cases[] = {
      {'&', "&amp;", "&amp;"}, {'<', "&lt;", "&lt;"},      {'>', "&gt;", "&gt;"},
      {'"', "\"", "&quot;"},   {'\t', "\t", "&#9;"},       {'\'', "'", "'"},
      {'a', "a", "a"},         {0xA0, "\u00A0", "\u00A0"}, {0x1F600, "\U0001F600", "\U0001F600"},
  };
  for (const auto& Case : Cases) {
    std::string Content, Attribute;
    AppendXmlChar(Content, Case.Char, TXmlPlace::Content);
    AppendXmlChar(Attribute, Case.Char, TXmlPlace::Attribute);
    EXPECT_EQ(Content, Case.Content) << static_cast<std::uint32_t>(Case.Char);
    EXPECT_EQ(Attribute, Case.Attribute) << static_cast<std::uint32_t>(Case.Char);
  }
  // Stricter than XML 1.0, which allows U+007F and U+0085.
  for (const char32_t Refused : {char32_t{0x01}, char32_t{0x7F}, char32_t{0x85}, char32_t{0xFFFE}})
    EXPECT_FALSE(IsXmlChar(Refused)) << static_cast<std::uint32_t>(Refused);
  EXPECT_TRUE(IsXmlChar('\t'));
}

}  // namespace
