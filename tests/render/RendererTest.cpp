// quorvel-render, run as a program: its options, outputs and exit codes.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TestFolder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the renderer as a child process and judges it from outside, by its exit code, its two
// output streams and the files it leaves. Run stores the input in the test's folder, forks,
// redirects the standard files, starts the program, waits and hands back a TResult, which LinesOf,
// ReadAll and ParseOps help to take apart. BeforeExec carries limits or a changed standard input
// into the child and stays in force for later runs until it is set again. The tests expect 0 for
// success, 1 when a formula or a file failed and 2 for unusable options. The terminal test forks
// by itself, because Run sends standard error to a file.
struct TResult {
  // Exit statuses run from 0 to 255, so -1 marks a child that did not exit by itself, for example
  // one killed by a signal.
  int Code = -1;
  // Stays empty when Run is given an OutPath.
  std::string Out;
  std::string Err;
};

// Binary mode keeps carriage returns and picture bytes as they are. A file that cannot be opened
// gives an empty string and no error, so a wrong path shows up only in the caller's comparison.
std::string ReadAll(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// GoogleTest builds a new fixture object for each test, so a BeforeExec set in one test does not
// reach another. Within a test, repeated runs share Dir and overwrite its stream files.
class TRendererTest : public ::testing::Test {
 public:
  // Runs the renderer with Args, feeding Input to its standard input and
  // writing its standard output to OutPath (a file in Dir when empty).
  TResult Run(const std::vector<std::string>& Args, const std::string& Input = "",
              const fs::path& OutPath = {}) {
    // The names stdin, stderr and stdout in Dir belong to Run. They appear in Files(), and a
    // test's own files need other names.
    const fs::path In = Dir / "stdin", Err = Dir / "stderr";
    const fs::path Out = OutPath.empty() ? Dir / "stdout" : OutPath;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file. A named stream could still hold the input in its buffer when the child starts to read.
    std::ofstream(In, std::ios::binary) << Input;
    const pid_t Pid = fork();
    if (Pid == 0) {
      const int FdIn = open(In.c_str(), O_RDONLY);
      // O_TRUNC matters when a test calls Run more than once: a shorter output would otherwise
      // keep the tail of the longer one before it.
      const int FdOut = open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int FdErr = open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(FdIn, 0);
      dup2(FdOut, 1);
      dup2(FdErr, 2);
      // Placed after the dup2 calls so that it can replace or close descriptor 0, and before execv
      // because resource limits, ignored signals and a pending alarm survive it. Only the child is
      // changed, not the test program.
      if (BeforeExec) BeforeExec();
      // The first entry is the program's own name, by convention. execv wants pointers to
      // non-const char but does not write to the strings, and Args outlives the call, so its
      // buffers can be passed directly.
      std::vector<char*> Argv{const_cast<char*>(QUORVEL_RENDER)};
      for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
      // execv finds the end of the list by this null pointer.
      Argv.push_back(nullptr);
      // With both variables gone, the renderer has to draw without any display, whatever desktop
      // the tests are started from.
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      execv(QUORVEL_RENDER, Argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and the buffered output
      // inherited from the test program, which exit would run and print a second time; 127 differs
      // from the codes the tests expect.
      _exit(127);
    }
    int Status = 0;
    // Once the child has ended, its output files are complete and can be read.
    waitpid(Pid, &Status, 0);
    TResult R;
    // WEXITSTATUS has a meaning only after a normal exit.
    R.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    // A given OutPath is not read back: it can be a device such as /dev/full, which yields zero
    // bytes without end.
    if (OutPath.empty()) R.Out = ReadAll(Out);
    R.Err = ReadAll(Err);
    return R;
  }

  // The newline that ends the text adds no extra entry, but empty lines between are kept: "a\n\n"
  // gives "a" and "". Tests rely on this to find a formula's output by its index.
  std::vector<std::string> LinesOf(const std::string& Text) {
    std::vector<std::string> Lines;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
    return Lines;
  }

  // The names in Dir.
  std::vector<std::string> Files() {
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Dir)) Names.push_back(Entry.path().filename());
    // Directory iteration has no defined order, so the names are sorted to be comparable with a
    // fixed list.
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  TTestFolder Folder;
  // Members are initialised in the order of their declaration, so Folder has to stand before Dir,
  // which takes its path.
  const fs::path Dir = Folder.Path();
  // Runs in the renderer's process, its standard files set, before it starts.
  std::function<void()> BeforeExec;
};

TEST_F(TRendererTest, LinearTextIsTheDefaultOutput) {
  // Linear text drops parentheses that are not needed, gives an empty line for "(" and sets "?"
  // where an operand is missing. An input without a formula is no failure for text output, unlike
  // for pictures, so the code is 0.
  const TResult R = Run({"a+(b)", "(", "*a"});
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out, "a+b\n\n?*a\n");
  EXPECT_EQ(Run({"--linear", "--", "--a", "--box"}).Out, "--a\n--box\n");
}

// Whatever order the options come in, each formula's outputs come in the order
// the help lists them; an empty line where there is no formula.
TEST_F(TRendererTest, LatexAndMathMLOneLineEachInTheDocumentedOrder) {
  const TResult R = Run({"--box", "--mathml", "--latex", "--linear", "(a*b)/c", "("});
  EXPECT_EQ(R.Code, 0) << R.Err;
  const auto Lines = LinesOf(R.Out);
  ASSERT_EQ(Lines.size(), 8u) << R.Out;
  EXPECT_EQ(Lines[0], "a*b/c");
  EXPECT_EQ(Lines[1], "\\frac{\\left(\\mathrm{a}\\times\\mathrm{b}\\right)}{\\mathrm{c}}");
  EXPECT_EQ(
      Lines[2],
      "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" displaystyle=\"true\"><mfrac>"
      "<mrow displaystyle=\"true\" scriptlevel=\"0\"><mo stretchy=\"true\">(</mo><mrow>"
      "<mi mathvariant=\"normal\">a</mi><mo>\u00D7</mo><mi mathvariant=\"normal\">b</mi>"
      "</mrow><mo stretchy=\"true\">)</mo></mrow>"
      "<mi mathvariant=\"normal\" displaystyle=\"true\" scriptlevel=\"0\">c</mi></mfrac></math>");
  int W = 0, H = 0;
  // The size depends on the font, so only the presence of two numbers is checked.
  EXPECT_EQ(std::sscanf(Lines[3].c_str(), "%d %d", &W, &H), 2) << Lines[3];
  EXPECT_EQ(Lines[4], "");
  EXPECT_EQ(Lines[5], "");
  EXPECT_EQ(Lines[6], "");
  EXPECT_EQ(Lines[7], "none");
  // Asked for alone, they replace the linear text; "?" goes before a leading sign.
  EXPECT_EQ(Run({"--latex"}, "a^2\n*x\n").Out,
            "{\\mathrm{a}}^{2}\n\\mathrm{{?}}\\times\\mathrm{x}\n");
}

TEST_F(TRendererTest, FormulasThatLookLikeQtOptionsAreFormulas) {
  // Qt's own options, as formulas: none of them may reach Qt.
  const TResult R = Run({"-platform", "xcb", "-platformpluginpath", Dir.string(), "-reverse"});
  EXPECT_EQ(R.Code, 0) << R.Err;
  // A leading minus counts as a sign and stays as typed. The folder's path starts with "/", a
  // division without its left side, and so gets the "?".
  EXPECT_EQ(R.Out, "-platform\nxcb\n-platformpluginpath\n?" + Dir.string() + "\n-reverse\n");
}

TEST_F(TRendererTest, StandardInputLinesWithoutTheirCarriageReturns) {
  // Four input lines with two outputs each make eight lines: text at 0, 2, 4, 6 and boxes at 1, 3,
  // 5, 7. The empty line is counted as a formula too and keeps its place.
  const TResult R = Run({"--linear", "--box"}, "a+b\r\n\n(\r\nx\n");
  EXPECT_EQ(R.Code, 0) << R.Err;
  const auto Lines = LinesOf(R.Out);
  ASSERT_EQ(Lines.size(), 8u) << R.Out;
  // Exact equality also catches a carriage return left at the end of the formula.
  EXPECT_EQ(Lines[0], "a+b");
  EXPECT_EQ(Lines[2], "");
  EXPECT_EQ(Lines[3], "none");
  EXPECT_EQ(Lines[4], "");
  EXPECT_EQ(Lines[5], "none");
  EXPECT_EQ(Lines[6], "x");
}

TEST_F(TRendererTest, OpsAgreeWithTheBox) {
  const TResult R = Run({"--ops", "--box", "a+b", "|x", "(a+b)/y", "("});
  ASSERT_EQ(R.Code, 0) << R.Err;
  const auto Lines = LinesOf(R.Out);
  ASSERT_GE(Lines.size(), 5u) << R.Out;
  // a+b: three texts side by side, gaps of 5, then the box.
  int X1, Y1, Tw1, Th1, X2, Y2, Tw2, Th2, X3, Y3, Tw3, Th3, W, H;
  ASSERT_EQ(std::sscanf(Lines[0].c_str(), "%d %d", &W, &H), 2);
  // The numbers of a text operation are x, y, width and height of its cell.
  ASSERT_EQ(std::sscanf(Lines[1].c_str(), "text %d %d %d %d \"a\"", &X1, &Y1, &Tw1, &Th1), 4);
  ASSERT_EQ(std::sscanf(Lines[2].c_str(), "text %d %d %d %d", &X2, &Y2, &Tw2, &Th2), 4);
  // The typed ASCII plus is drawn as the full-width plus sign U+FF0B.
  EXPECT_THAT(Lines[2], HasSubstr("\"\uFF0B\""));
  ASSERT_EQ(std::sscanf(Lines[3].c_str(), "text %d %d %d %d \"b\"", &X3, &Y3, &Tw3, &Th3), 4);
  EXPECT_EQ(X1, 0);
  // Gaps stand only between texts, not at the ends. With widths 10, 12 and 10 the texts start at
  // 0, 15 and 32, and the box is 42 wide.
  EXPECT_EQ(X2, Tw1 + 5);
  EXPECT_EQ(X3, Tw1 + Tw2 + 10);
  EXPECT_EQ(W, Tw1 + Tw2 + Tw3 + 10);
  EXPECT_EQ(H, Th1);
  EXPECT_EQ(Lines[4], "end " + std::to_string(W) + " " + std::to_string(H));
  // |x: three segments, then the radicand.
  ASSERT_GE(Lines.size(), 11u);
  // H and Tw1 still come from a+b, so this relies on x having a cell as large as that of a. With H
  // = 20 and Tw1 = 10 the hook runs from (0,25) to (5,30), the upright from (5,0) to (5,30) and
  // the bar from (5,0) to (25,0), 5 past the end of the radicand.
  EXPECT_EQ(Lines[6], "line 0 " + std::to_string(H + 5) + " 5 " + std::to_string(H + 10));
  EXPECT_EQ(Lines[7], "line 5 0 5 " + std::to_string(H + 10));
  EXPECT_EQ(Lines[8], "line 5 0 " + std::to_string(Tw1 + 15) + " 0");
  EXPECT_THAT(Lines[9], StartsWith("text 10 5 "));
  // The fraction of a sum: its parentheses as curves.
  EXPECT_THAT(R.Out, HasSubstr("\nbezier "));
  // The last formula is "(": its box line is "none", and its only other line is the end.
  EXPECT_EQ(Lines.back(), "end none");
  EXPECT_EQ(Lines[Lines.size() - 2], "none");
}

TEST_F(TRendererTest, OpsEscapeTexts) {
  // The formula joins a quote, a backslash, a control character, the stray byte FF, a whole
  // two-byte character and the first two bytes of a three-byte one.
  const std::string Formula = std::string("q\"\\") + '\x01' + "\xFF\xC3\xA9\xE2\x82";
  const TResult R = Run({"--ops", Formula});
  ASSERT_EQ(R.Code, 0) << R.Err;
  // Quote and backslash get a backslash, and the control and broken bytes become \x with two hex
  // digits. The complete character C3 A9 passes through unchanged.
  EXPECT_THAT(R.Out, HasSubstr("\"q\\\"\\\\\\x01\\xff\xC3\xA9\\xe2\\x82\"\n"));
}

TEST_F(TRendererTest, ParametersAndFontChangeTheBox) {
  // "a+" lacks its right operand, so the box holds a placeholder, whose size is a parameter as
  // well. One formula thus shows the effect of the gaps and of the placeholder.
  const auto Box = [&](std::vector<std::string> Args) {
    Args.push_back("--box");
    Args.push_back("a+");
    const TResult R = Run(Args);
    EXPECT_EQ(R.Code, 0) << R.Err;
    int W = 0, H = 0;
    std::sscanf(R.Out.c_str(), "%d %d", &W, &H);
    return std::pair{W, H};
  };
  const auto Start = Box({});
  // These are the renderer's own defaults, so giving them must change nothing.
  EXPECT_EQ(Box({"--params", "10,5,5,5,5,5,5,5"}), Start);
  const auto Zero = Box({"--params=0,0,0,0,0,0,0,0"});
  // The default placeholder of 10 and two gaps of 5 make the 20 that disappear when all parameters
  // are 0.
  EXPECT_EQ(Start.first - Zero.first, 20);  // two gaps and the placeholder
  const auto Big = Box({"--font", "Courier New:26"});
  EXPECT_GT(Big.second, Start.second);
  // Extreme values are used as they are and saturate.
  EXPECT_EQ(Run({"--box", "--params", "2147483647,-2147483648,1,1,1,1,1,1", "a/b+|c"}).Code, 0);
}

TEST_F(TRendererTest, PictureOfTheFormulasBox) {
  const fs::path File = Dir / "one.png";
  // Box and picture come from the same run, so the size printed and the size drawn rest on the
  // same font and parameters.
  TResult R = Run({"--box", "-o", File.string(), "(a+b)^2"});
  ASSERT_EQ(R.Code, 0) << R.Err;
  int W = 0, H = 0;
  ASSERT_EQ(std::sscanf(R.Out.c_str(), "%d %d", &W, &H), 2);
  QImage Image(QString::fromStdString(File.string()));
  ASSERT_FALSE(Image.isNull());
  // At scale 1 a unit of the box is a pixel, and no margin is added.
  EXPECT_EQ(Image.size(), QSize(W, H));
  int Dark = 0;
  for (int Y = 0; Y < H; ++Y) {
    // The comparison adds 1 for each pixel darker than middle grey. The count only has to tell a
    // drawn formula from a blank picture, as the exact shapes depend on the font.
    for (int X = 0; X < W; ++X) Dark += qGray(Image.pixel(X, Y)) < 128;
  }
  EXPECT_GT(Dark, 20);
  // Wider than any screen: the picture is whole all the same.
  const std::string Wide = "a" + [] {
    std::string S;
    for (int I = 0; I < 400; ++I) S += "+a";
    return S;
  }();
  R = Run({"--box", "-o", File.string(), Wide});
  ASSERT_EQ(R.Code, 0) << R.Err;
  ASSERT_EQ(std::sscanf(R.Out.c_str(), "%d %d", &W, &H), 2);
  Image.load(QString::fromStdString(File.string()));
  EXPECT_EQ(Image.size(), QSize(W, H));
  int DarkAtEnd = 0;
  for (int Y = 0; Y < H; ++Y) {
    // The last 12 columns should hold part of the final "a". A drawing cut off at some screen
    // width would leave them blank even if the picture had the right size.
    for (int X = W - 12; X < W; ++X) DarkAtEnd += qGray(Image.pixel(X, Y)) < 128;
  }
  EXPECT_GT(DarkAtEnd, 0);
}

TEST_F(TRendererTest, SeveralPicturesAreNumbered) {
  const std::string Pattern = (Dir / "f%d.png").string();
  // The second line holds no formula, which costs that picture and the exit code but does not stop
  // the batch. Numbers follow the input lines, so b/c becomes f3.png, not f2.png.
  TResult R = Run({"-o", Pattern}, "a\n(\nb/c\n");
  EXPECT_EQ(R.Code, 1);
  EXPECT_THAT(R.Err, HasSubstr("formula 2"));
  EXPECT_TRUE(fs::exists(Dir / "f1.png"));
  EXPECT_FALSE(fs::exists(Dir / "f2.png"));
  EXPECT_TRUE(fs::exists(Dir / "f3.png"));
  // Two formulas cannot share one name. This is an error in the options, hence code 2, and it is
  // found before anything is drawn.
  R = Run({"-o", (Dir / "same.png").string(), "a", "b"});
  EXPECT_EQ(R.Code, 2);
  EXPECT_THAT(R.Err, HasSubstr("%d"));
  EXPECT_FALSE(fs::exists(Dir / "same.png"));
  // The placeholder is replaced for a single formula too.
  R = Run({"-o", (Dir / "solo%d.png").string(), "a"});
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_TRUE(fs::exists(Dir / "solo1.png"));
}

TEST_F(TRendererTest, APictureIsTheSameAfterOtherFormulas) {
  // Marks that reach outside their formula's box (a tall exponent, a sign
  // taller than its operands) are cleared before the next formula.
  const std::vector<std::string> Before = {"x^(a/b/c/d/e/f)", "|(" + std::string(60, '-') + "q)",
                                           "W" + std::string(300, '+') + "W", "(a+b)/(c+d)^2"};
  // Small and plain, so that traces of the larger formulas before it would show in its picture.
  const std::string After = "a+b/c";
  std::string Input;
  for (const std::string& Formula : Before) Input += Formula + "\n";
  Input += After + "\n";
  // Both runs use the same parameters; only the formulas drawn earlier in the process differ.
  ASSERT_EQ(Run({"--params", "30,5,5,5,5,5,5,5", "-o", (Dir / "seq%d.png").string()}, Input).Code,
            0);
  ASSERT_EQ(Run({"--params", "30,5,5,5,5,5,5,5", "-o", (Dir / "alone.png").string(), After}).Code,
            0);
  const QImage Alone(QString::fromStdString((Dir / "alone.png").string()));
  // Two null images compare equal in Qt, so without this check two failed loads would pass the
  // comparison below.
  ASSERT_FALSE(Alone.isNull());
  // The compared formula follows the four in Before, so its picture is seq5.png.
  const std::string Last = "seq" + std::to_string(Before.size() + 1) + ".png";
  EXPECT_EQ(QImage(QString::fromStdString((Dir / Last).string())), Alone);
}

TEST_F(TRendererTest, UnwritablePictureFails) {
  // Missing folders are not created on the way to the picture.
  const TResult R = Run({"-o", (Dir / "no" / "such" / "x.png").string(), "a"});
  EXPECT_EQ(R.Code, 1);
  EXPECT_THAT(R.Err, HasSubstr("formula 1"));
}

TEST_F(TRendererTest, OutputThatCannotBeWrittenFails) {
  // On Linux this device refuses each write as if the disk were full. Systems without it cannot
  // run the test.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* Option : {"--linear", "--latex", "--mathml", "--box", "--ops"}) {
    const TResult R = Run({Option, "a+b"}, "", "/dev/full");
    EXPECT_EQ(R.Code, 1) << Option;
    EXPECT_THAT(R.Err, HasSubstr("cannot write the output")) << Option;
  }
}

// A disk that holds only Bytes more bytes per file: a longer write fails (EFBIG).
std::function<void()> FileSizeLimit(rlim_t Bytes) {
  // Bytes is captured by value because the returned function runs later, in the child, when the
  // parameter is gone.
  return [Bytes] {
    // By default this signal kills the process at the limit. Ignored, it lets the write return an
    // error, and an ignored signal stays ignored across execv.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit{Bytes, Bytes};
    setrlimit(RLIMIT_FSIZE, &Limit);
  };
}

TEST_F(TRendererTest, PictureThatCannotBeWrittenLeavesNothing) {
  if (fs::exists("/dev/full")) {
    // A name without a picture suffix takes --format.
    const TResult R = Run({"--format", "png", "-o", "/dev/full", "a/b"});
    EXPECT_EQ(R.Code, 1);
    EXPECT_THAT(R.Err, HasSubstr("\"/dev/full\""));
    EXPECT_TRUE(fs::exists("/dev/full"));
    EXPECT_FALSE(fs::is_regular_file("/dev/full"));
  }
  // A full disk: no picture, no leftovers; a picture that was there stays whole.
  const std::string Old = "the picture of an earlier run";
  // Not a real picture, only known bytes: any change to the file shows in the comparison below.
  std::ofstream(Dir / "old.png", std::ios::binary) << Old;
  for (const std::string Formula : {"(a+b)^2/(c+d)+|x", "x^2+y^2=(a+b+c+d+e+f)/(g+h+i+j)+|(k+l)"}) {
    for (const char* Name : {"new.png", "old.png"}) {
      // The limit applies to each file the child writes, also to the one that takes standard
      // error, so it cannot be 0.
      BeforeExec = FileSizeLimit(1000);  // room for the message, not for the picture
      const std::string File = (Dir / Name).string();
      const TResult R = Run({"-o", File, Formula});
      EXPECT_EQ(R.Code, 1) << Formula << ' ' << Name;
      EXPECT_THAT(R.Err, HasSubstr("formula 1"));
      EXPECT_THAT(R.Err, HasSubstr("\"" + File + "\""));
      // Besides the earlier picture only the three files of Run may remain: no temporary file, no
      // half-written new.png.
      EXPECT_EQ(Files(), (std::vector<std::string>{"old.png", "stderr", "stdin", "stdout"}));
      EXPECT_EQ(ReadAll(Dir / "old.png"), Old);
    }
  }
  // With room enough the earlier picture is replaced and keeps its mode.
  BeforeExec = nullptr;
  // 0640 differs from 0600 and from the common 0644, so a new file with either of those modes
  // would be noticed.
  fs::permissions(Dir / "old.png", fs::perms(0640));
  ASSERT_EQ(Run({"-o", (Dir / "old.png").string(), "a"}).Code, 0);
  EXPECT_FALSE(QImage(QString::fromStdString((Dir / "old.png").string())).isNull());
  EXPECT_EQ(fs::status(Dir / "old.png").permissions(), fs::perms(0640));
  EXPECT_EQ(Files(), (std::vector<std::string>{"old.png", "stderr", "stdin", "stdout"}));
}

TEST_F(TRendererTest, FormulaTooLargeForTheMemoryIsReportedAndTheOthersStay) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  // The expected output is taken before the limit is set and without the large formula.
  const std::string Others = Run({"--box", "a", "b/c"}).Out;
  BeforeExec = [] {
    // 300 shifted by 20 bits is 300 MiB of address space. Soft and hard limit are equal, so the
    // child cannot raise it again.
    rlimit Limit{rlim_t{300} << 20, rlim_t{300} << 20};
    setrlimit(RLIMIT_AS, &Limit);
  };
  std::string Huge = "a";
  // The text itself is only about 6 MB and fits within the limit; it is the work on three million
  // additions that does not.
  for (int I = 0; I < 3'000'000; ++I) Huge += "+a";
  // Passed through standard input because Linux does not accept a single argument of this length.
  const TResult R = Run({"--box"}, "a\n" + Huge + "\nb/c\n");
  EXPECT_EQ(R.Code, 1);
  EXPECT_THAT(R.Err, HasSubstr("formula 2: not enough memory"));
  // The formula that failed leaves no line at all in the output, not even "none".
  EXPECT_EQ(R.Out, Others);
  // Pictures, encoded on threads of their own where the limit leaves room for them.
  const TResult Pictures = Run({"-o", (Dir / "p%d.png").string()}, "a\n" + Huge + "\nb/c\n");
  EXPECT_EQ(Pictures.Code, 1);
  EXPECT_THAT(Pictures.Err, HasSubstr("formula 2: not enough memory"));
  EXPECT_FALSE(QImage(QString::fromStdString((Dir / "p1.png").string())).isNull());
  EXPECT_FALSE(fs::exists(Dir / "p2.png"));
  EXPECT_FALSE(QImage(QString::fromStdString((Dir / "p3.png").string())).isNull());
}

TEST_F(TRendererTest, StandardInputThatCannotBeReadFails) {
  // In both cases a read from descriptor 0 fails. The renderer must not take that for an empty
  // input and end with success.
  const std::pair<const char*, std::function<void()>> Cases[] = {
      {"a folder", [] { dup2(open("/", O_RDONLY), 0); }},
      {"closed", [] { close(0); }},
  };
  for (const auto& [Name, Setup] : Cases) {
    BeforeExec = Setup;
    // No formula is given as an argument, which is what makes the renderer read standard input.
    const TResult R = Run({"--box"});
    EXPECT_EQ(R.Code, 1) << Name;
    EXPECT_THAT(R.Err, HasSubstr("cannot read the standard input")) << Name;
    EXPECT_EQ(R.Out, "") << Name;
  }
}

TEST_F(TRendererTest, UnusableOptions) {
  for (const std::vector<std::string>& Args :
       std::vector<std::vector<std::string>>{{"--frobnicate", "a"},
                                             {"--params", "1,2,3,4,5,6,7"},
                                             {"--params", "1,2,3,4,5,6,7,8,9"},
                                             {"--params", "1,2,3,4,5,6,7,x"},
                                             {"--params", "1,2,3,4,5,6,7,2147483648"},
                                             {"--font", "NoColon"},
                                             {"--font", "Face:0"},
                                             {"--font", ":13"},
                                             {"--font"},
                                             {"-o"},
                                             {"--box=1", "a"},
                                             {"--latex=1", "a"},
                                             {"--mathml=", "a"}}) {
    const TResult R = Run(Args);
    EXPECT_EQ(R.Code, 2) << Args[0];
    // One line that names the fault, one that points to the help; not the help.
    const std::vector<std::string> Lines = LinesOf(R.Err);
    // ASSERT, because the checks below index both lines.
    ASSERT_EQ(Lines.size(), 2u) << R.Err;
    EXPECT_THAT(Lines[0], StartsWith("quorvel-render: ")) << Args[0];
    EXPECT_EQ(Lines[1], "Try 'quorvel-render --help' for more.") << Args[0];
    EXPECT_EQ(R.Out, "") << Args[0];
  }
}

TEST_F(TRendererTest, Help) {
  const TResult R = Run({"--help"});
  EXPECT_EQ(R.Code, 0);
  EXPECT_THAT(R.Out, StartsWith("usage: quorvel-render"));
  EXPECT_THAT(R.Out, HasSubstr("--ops"));
}

TEST_F(TRendererTest, Version) {
  const TResult R = Run({"--version", "a"});
  EXPECT_EQ(R.Code, 0);
  // The literals are joined by the compiler, so QUORVEL_VERSION has to be defined as a string
  // literal.
  EXPECT_EQ(R.Out, "quorvel-render " QUORVEL_VERSION "\n");
  EXPECT_EQ(Run({"--", "--version"}).Out, "--version\n");
}

// A byte-order mark opens the input only: one later in it is the formula's own text.
TEST_F(TRendererTest, ByteOrderMarkOfStandardInput) {
  const std::string Mark = "\xEF\xBB\xBF";
  // The mark in front of the whole input is dropped, while the one that opens the second line is
  // printed with its formula.
  EXPECT_EQ(Run({"--linear"}, Mark + "(a)+b\r\n" + Mark + "c\n").Out, "a+b\n" + Mark + "c\n");
  // With the mark removed one empty formula is left, and its box is "none".
  EXPECT_EQ(Run({"--box"}, Mark).Out, "none\n");
  const std::string CutOff = Mark.substr(0, 2);  // no mark: the text's own bytes
  EXPECT_EQ(Run({"--linear"}, CutOff + "a\n").Out, CutOff + "a\n");
  // A formula given as an argument is not standard input, so its mark stays.
  EXPECT_EQ(Run({"--linear", Mark + "a"}).Out, Mark + "a\n");
}

}  // namespace

namespace {

// The numbers of each line of --ops output, and its first word.
struct TOp {
  std::string Kind;
  std::vector<long> Numbers;
};

std::vector<TOp> ParseOps(const std::string& Out) {
  std::vector<TOp> Ops;
  std::istringstream In(Out);
  for (std::string Line; std::getline(In, Line);) {
    std::istringstream Words(Line);
    TOp Op;
    Words >> Op.Kind;
    // Reading stops at the first word that is no number, which leaves out the quoted string of a
    // text: text 0 5 10 20 "a" gives 0, 5, 10, 20. The line "end none" yields no numbers.
    for (long N; Words >> N;) Op.Numbers.push_back(N);
    Ops.push_back(Op);
  }
  return Ops;
}

TEST_F(TRendererTest, OutputFormatTable) {
  // The rows fix the order of precedence: --format beats the suffix and makes an otherwise
  // unusable suffix acceptable. Without it the suffix decides, in either case of letters.
  const struct {
    // The file name has to come last, as the loop below replaces the last argument with a path in
    // Dir.
    std::vector<std::string> Args;
    std::string Starts;  // the file's first bytes
  } Cases[] = {
      {{"-o", "x.png"}, "\x89PNG"},
      {{"-o", "x.svg"}, "<?xml"},
      {{"-o", "X.SVG"}, "<?xml"},
      {{"--format", "svg", "-o", "x.png"}, "<?xml"},
      {{"--format=png", "-o", "x.jpg"}, "\x89PNG"},
      {{"-o", "x.pdf"}, "%PDF-"},
      {{"-o", "X.PDF"}, "%PDF-"},
      {{"--format", "pdf", "-o", "x.png"}, "%PDF-"},
  };
  for (const auto& Case : Cases) {
    std::vector<std::string> Args = Case.Args;
    const fs::path File = Dir / Args.back();
    Args.back() = File.string();
    Args.push_back("a/b");
    const TResult R = Run(Args);
    EXPECT_EQ(R.Code, 0) << R.Err;
    // Only the opening bytes that identify the format are compared.
    EXPECT_EQ(ReadAll(File).substr(0, Case.Starts.size()), Case.Starts) << Args[0];
    fs::remove(File);
  }
  // Standard output: PNG unless --format says otherwise.
  TResult R = Run({"-o", "-", "a/b"});
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out.substr(0, 4), "\x89PNG");
  EXPECT_FALSE(fs::exists(Dir / "-"));
  R = Run({"--format", "svg", "-o", "-"}, "a/b\n");
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out.substr(0, 5), "<?xml");
  R = Run({"--format", "pdf", "-o", "-"}, "a/b\n");
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out.substr(0, 5), "%PDF-");
}

TEST_F(TRendererTest, UnusablePictureOptionsNameTheOption) {
  const struct {
    // The values for --scale lie just outside the range, such as 0.5 and 8.01, or are not plain
    // numbers, such as nan and 2x.
    std::vector<std::string> Args;
    std::string Named;
  } Cases[] = {
      {{"-o", "x.jpg", "a"}, "-o"},
      {{"-o", "x", "a"}, "-o"},
      {{"--format", "jpg", "-o", "x.png", "a"}, "--format"},
      {{"--scale", "0", "a"}, "--scale"},
      {{"--scale", "0.5", "a"}, "--scale"},
      {{"--scale", "8.01", "a"}, "--scale"},
      {{"--scale", "nan", "a"}, "--scale"},
      {{"--scale", "2x", "a"}, "--scale"},
      {{"--scale=", "a"}, "--scale"},
      {{"--background", "nocolour", "a"}, "--background"},
      {{"--background", "#12", "a"}, "--background"},
      {{"--color", "transparent", "a"}, "--color"},
      {{"--color", "#80ff0000", "a"}, "--color"},
      {{"--embed-source=1", "a"}, "--embed-source"},
      {{"-o", "-", "a", "b"}, "-o -"},
      {{"-o", "-", "--box", "a"}, "-o -"},
      {{"--source", "x.png", "a"}, "--source"},
  };
  for (const auto& Case : Cases) {
    const TResult R = Run(Case.Args);
    EXPECT_EQ(R.Code, 2) << Case.Named;
    EXPECT_THAT(R.Err, StartsWith("quorvel-render: ")) << Case.Named;
    // Only the first line counts, as the second is the general pointer to the help.
    EXPECT_THAT(R.Err.substr(0, R.Err.find('\n')), HasSubstr(Case.Named)) << R.Err;
    EXPECT_EQ(R.Out, "") << Case.Named;
  }
}

TEST_F(TRendererTest, ScaledOpsAreThe1xOpsScaled) {
  // A power, a fraction, a root and a parenthesised sum together, so that texts, lines and curves
  // are all compared.
  const std::string Formula = "(a+b)^2/|x-y";
  const std::vector<TOp> One = ParseOps(Run({"--ops", Formula}).Out);
  // Whole scales make the expected coordinates exact products, with no rounding to allow for.
  for (const int Scale : {2, 3}) {
    const TResult R = Run({"--ops", "--scale", std::to_string(Scale), Formula});
    ASSERT_EQ(R.Code, 0) << R.Err;
    std::vector<TOp> Big = ParseOps(R.Out);
    // One pen line before the first mark drawn with the pen.
    ASSERT_FALSE(Big.empty());
    const auto Pen =
        std::find_if(Big.begin(), Big.end(), [](const TOp& Op) { return Op.Kind == "pen"; });
    ASSERT_NE(Pen, Big.end()) << R.Out;
    EXPECT_EQ(Pen->Numbers, std::vector<long>{Scale});
    // The pen line has no counterpart at scale 1. With it removed, the two lists can be compared
    // index by index.
    Big.erase(Pen);
    ASSERT_EQ(Big.size(), One.size()) << R.Out;
    for (std::size_t I = 0; I < One.size(); ++I) {
      ASSERT_EQ(Big[I].Kind, One[I].Kind) << I;
      const std::size_t Places = One[I].Kind == "text" ? 2 : One[I].Numbers.size();
      for (std::size_t K = 0; K < Places; ++K) {
        EXPECT_EQ(Big[I].Numbers[K], Scale * One[I].Numbers[K]) << I << " " << K;
      }
      if (One[I].Kind == "text") {
        // The text is set at Scale times the pixel size: its cell is about Scale
        // times as large (the face's own rounding aside).
        EXPECT_NEAR(Big[I].Numbers[3], Scale * One[I].Numbers[3], Scale) << I;
      }
    }
    // The picture is the box scaled, and says its resolution.
    const fs::path File = Dir / "big.png";
    ASSERT_EQ(Run({"--scale", std::to_string(Scale), "-o", File.string(), Formula}).Code, 0);
    QImage Image(QString::fromStdString(File.string()));
    // The last operation is "end" with the width and height of the box at scale 1.
    EXPECT_EQ(Image.size(),
              QSize(int(One.back().Numbers[0]) * Scale, int(One.back().Numbers[1]) * Scale));
    // PNG stores pixels per metre. 96 per inch at scale 2 gives 192 / 0.0254, rounded to 7559;
    // scale 3 gives 11339.
    EXPECT_EQ(Image.dotsPerMeterX(), std::lround(96.0 * Scale / 0.0254));
  }
  // 1 is today's output.
  EXPECT_EQ(Run({"--ops", "--scale", "1", Formula}).Out, Run({"--ops", Formula}).Out);
  EXPECT_EQ(Run({"--box", "--scale", "1.5", "a"}).Code, 0);
}

TEST_F(TRendererTest, TheSizeLimitHoldsAtTheScale) {
  std::string Wide = "a";
  for (int I = 0; I < 600; ++I) Wide += "+a";
  const fs::path File = Dir / "wide.png";
  EXPECT_EQ(Run({"-o", File.string(), Wide}).Code, 0);
  // Removed so that the last check can speak only of the second run.
  fs::remove(File);
  // The same formula fits at scale 1 but not at 8, so the limit is applied to the scaled size. The
  // options are valid and one formula fails, hence code 1.
  const TResult R = Run({"--scale", "8", "-o", File.string(), Wide});
  EXPECT_EQ(R.Code, 1);
  EXPECT_THAT(R.Err, HasSubstr("formula 1: the picture is too large ("));
  EXPECT_FALSE(fs::exists(File));
}

TEST_F(TRendererTest, ScaleOneAndDefaultOptionsChangeNoByte) {
  const fs::path A = Dir / "a.png", B = Dir / "b.png";
  for (const std::string Formula : {"a+b", "-b+|(b^2-4*a*c)/(2*a)", "(x"}) {
    ASSERT_EQ(Run({"-o", A.string(), Formula}).Code, 0);
    ASSERT_EQ(Run({"--scale", "1", "--background", "white", "--color", "black", "-o", B.string(),
                   Formula})
                  .Code,
              0);
    // The files are compared byte for byte, so a difference in metadata would count as well as one
    // in pixels.
    EXPECT_EQ(ReadAll(A), ReadAll(B)) << Formula;
    // Nothing but the image: no text chunk.
    EXPECT_EQ(ReadAll(A).find("iTXt"), std::string::npos);
  }
}

TEST_F(TRendererTest, FormulaRoundTripsThroughPngSvgAndPdf) {
  // The second formula holds characters that XML must escape, the third a root sign and a Greek
  // letter of several bytes each.
  for (const std::string Formula : {"a/b", "x<y&z",
                                    "\xE2\x88\x9A"
                                    "(x^2)+\xCE\xB1"}) {
    // A PNG keeps its formula only with --embed-source. The SVG and PDF rows do without that
    // option and must return the formula all the same.
    for (const std::vector<std::string>& Options :
         {std::vector<std::string>{"--embed-source", "-o", "f.png"},
          std::vector<std::string>{"--scale", "2", "--background", "transparent", "--embed-source",
                                   "-o", "f.png"},
          std::vector<std::string>{"-o", "f.svg"}, std::vector<std::string>{"-o", "f.pdf"},
          std::vector<std::string>{"--scale", "3", "--color", "red", "-o", "f.pdf"}}) {
      std::vector<std::string> Args = Options;
      const fs::path File = Dir / Args.back();
      Args.back() = File.string();
      // Keeps a formula from being taken for an option, whatever it starts with.
      Args.push_back("--");
      Args.push_back(Formula);
      ASSERT_EQ(Run(Args).Code, 0) << Formula;
      const TResult R = Run({"--source", File.string()});
      EXPECT_EQ(R.Code, 0) << R.Err;
      EXPECT_EQ(R.Out, Formula + "\n") << File;
    }
  }
  // A picture without a formula, a damaged one, and none at all.
  const fs::path Plain = Dir / "plain.png";
  ASSERT_EQ(Run({"-o", Plain.string(), "a"}).Code, 0);
  TResult R = Run({"--source", Plain.string()});
  EXPECT_EQ(R.Code, 1);
  EXPECT_THAT(R.Err, HasSubstr("keeps no formula"));
  ASSERT_EQ(Run({"--embed-source", "-o", Plain.string(), "a"}).Code, 0);
  std::string Bytes = ReadAll(Plain);
  // Counted from the chunk's type, byte 20 is the first after the 15-letter keyword and its
  // closing null. The keyword is still recognised, but the chunk's checksum no longer fits.
  Bytes[Bytes.find("iTXt") + 20] ^= 1;
  std::ofstream(Plain, std::ios::binary) << Bytes;
  R = Run({"--source", Plain.string()});
  EXPECT_EQ(R.Code, 1);
  EXPECT_THAT(R.Err, HasSubstr("damaged"));
  R = Run({"--source", (Dir / "none.png").string()});
  EXPECT_EQ(R.Code, 1);
  EXPECT_THAT(R.Err, HasSubstr("cannot read"));
}

// --source reads only a regular file of a picture's size, without ever blocking and
// in bounded memory: a folder, a FIFO without a writer, a device that never ends and a
// 2 GB file are each refused with exit status 1 and the reason, under a memory limit
// far below what reading them whole would take.
TEST_F(TRendererTest, SourceReadsOnlyARegularFileOfAPicturesSize) {
  // Opening a FIFO for reading normally waits until someone opens it for writing, which nobody
  // does here.
  ASSERT_EQ(::mkfifo((Dir / "fifo.png").c_str(), 0600), 0);
  { std::ofstream Large(Dir / "large.png", std::ios::binary); }
  fs::resize_file(Dir / "large.png", std::uintmax_t{2} << 30);  // a hole: no disk taken
  // Limit and alarm both survive execv. If the alarm goes off it kills the child, and Run then
  // returns -1 instead of the expected 1.
  BeforeExec = [] {
#if !defined(__SANITIZE_ADDRESS__)  // which reserves more address space than this
    // 512 MiB, a quarter of the size of large.png.
    const rlimit Memory{512u << 20, 512u << 20};
    ::setrlimit(RLIMIT_AS, &Memory);
#endif
    ::alarm(120);  // a read that blocks ends the run, and fails the test
  };
  const struct {
    std::string File;
    std::string Why;
  } Cases[] = {
      {Dir.string(), "cannot read \"" + Dir.string() + "\": Is a directory"},
      {(Dir / "fifo.png").string(),
       "cannot read \"" + (Dir / "fifo.png").string() + "\": not a regular file"},
      {"/dev/zero", "cannot read \"/dev/zero\": not a regular file"},
      {(Dir / "large.png").string(), "\"" + (Dir / "large.png").string() +
                                         "\" is 2147483648 bytes, larger than any picture of ours"},
  };
  for (const auto& Case : Cases) {
    const TResult R = Run({"--source", Case.File});
    EXPECT_EQ(R.Code, 1) << Case.File;
    // The whole text is compared: the options were usable, so no line pointing to the help
    // follows.
    EXPECT_EQ(R.Err, "quorvel-render: " + Case.Why + "\n");
    EXPECT_EQ(R.Out, "");
  }
}

// A picture that another program made may keep anything as its formula, and a file
// may bear any name: what reaches the terminal is one line of text with each control
// character, separator and byte that is no UTF-8 replaced by U+FFFD, and a file name
// with its controls written out.
TEST_F(TRendererTest, SourcePrintsNothingATerminalWouldObey) {
  const fs::path Plain = Dir / "plain.png";
  ASSERT_EQ(Run({"--embed-source", "-o", Plain.string(), "a"}).Code, 0);
  std::string Png = ReadAll(Plain);
  // The formula "a" made hostile in place, its chunk's length and checksum set anew.
  const std::size_t Chunk = Png.find("iTXt") - 4;
  // The five nulls end the keyword, say that the text is not compressed with method 0, and leave
  // the language and the translated keyword empty.
  const std::string Keyword = std::string("Quorvel formula") + std::string(5, '\0');
  static constexpr char HostileText[] =
      "\x1B]0;owned\x07\x1B[31mred\0\xC2\x85x\xE2\x80\xA8y\xFFz\nnext";
  // The length is given because the text contains a null, at which a plain C string would end. The
  // subtracted 1 is the literal's own closing null.
  const std::string Hostile(HostileText, sizeof HostileText - 1);
  const std::string Data = "iTXt" + Keyword + Hostile;
  std::string Replaced;
  // The length is written with its highest byte first and does not count the four letters of the
  // type: 258 gives 00 00 01 02.
  for (int Shift = 24; Shift >= 0; Shift -= 8)
    Replaced += static_cast<char>(((Data.size() - 4) >> Shift) & 0xFF);
  Replaced += Data;
  // The CRC-32 that PNG prescribes, taken bit by bit over type and data, starting from all ones
  // and inverted at the end.
  std::uint32_t Crc = 0xFFFFFFFFu;
  for (const char Byte : Data) {
    // Without the cast, a byte such as FF could be negative and would flip the upper 24 bits too.
    Crc ^= static_cast<unsigned char>(Byte);
    for (int K = 0; K < 8; ++K) Crc = (Crc & 1) ? 0xEDB88320u ^ (Crc >> 1) : Crc >> 1;
  }
  Crc ^= 0xFFFFFFFFu;
  for (int Shift = 24; Shift >= 0; Shift -= 8) Replaced += static_cast<char>((Crc >> Shift) & 0xFF);
  const std::size_t End = Png.find("IEND") - 4;
  // Replaces all that lies between the start of the text chunk and the start of the IEND chunk.
  Png.replace(Chunk, End - Chunk, Replaced);
  const fs::path Named = Dir / "\x1B[2Jpicture\x07.png";
  std::ofstream(Named, std::ios::binary) << Png;
  TResult R = Run({"--source", Named.string()});
  EXPECT_EQ(R.Code, 0) << R.Err;
  const std::string U = "\xEF\xBF\xBD";
  // Each replaced character gives one U+FFFD, however many bytes it had: the two-byte next-line
  // control and the three-byte line separator give one each, just as the null, the stray FF and
  // the newline do.
  EXPECT_EQ(R.Out,
            U + "]0;owned" + U + U + "[31mred" + U + U + "x" + U + "y" + U + "z" + U + "next\n");
  R = Run({"--source", (Dir / "\x1B[2Jnone\x07.png").string()});
  EXPECT_EQ(R.Code, 1);
  EXPECT_EQ(R.Err, "quorvel-render: cannot read \"" + Dir.string() +
                       "/\\x1B[2Jnone\\x07.png\": No such file or directory\n");
}

// --settings=FILE takes the window's spin values from FILE, as the window shows them;
// --params and --font given too win, before or after it. A file that is not there or
// cannot be read is an unusable option.
TEST_F(TRendererTest, SettingsGiveTheWindowsParameters) {
  const std::string Formula = "(a+b)^2/(c+d)";
  const std::string Settings = (Dir / "quorvel.ini").string();
  // The 80 is cut to 50, and the unreadable third value and the missing ones count as 5. So the
  // file stands for 3,50,5,5,5,5,5,5.
  std::ofstream(Settings) << "[MainForm]\nSpin01=3\nSpin02=80\nSpin03=x\n";
  const auto Box = [&](std::vector<std::string> Args) {
    Args.push_back("--box");
    Args.push_back(Formula);
    const TResult R = Run(Args);
    EXPECT_EQ(R.Code, 0) << R.Err;
    return R.Out;
  };
  EXPECT_EQ(Box({"--settings=" + Settings}), Box({"--params", "3,50,5,5,5,5,5,5"}));
  // Makes sure that the file has an effect at all.
  EXPECT_NE(Box({"--settings=" + Settings}), Box({}));
  std::ofstream(Settings, std::ios::trunc) << "";
  // An empty file gives 5 for the first parameter, whereas the renderer's own default without
  // --settings is 10.
  EXPECT_EQ(Box({"--settings=" + Settings}), Box({"--params", "5,5,5,5,5,5,5,5"}));
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{"--settings=" + Settings, "--params", "10,5,5,5,5,5,5,5"},
        std::vector<std::string>{"--params", "10,5,5,5,5,5,5,5", "--settings=" + Settings}})
    EXPECT_EQ(Box(Args), Box({}));
  // The font given replaces only the font; the parameters still come from the file.
  EXPECT_EQ(Box({"--settings=" + Settings, "--font", "DejaVu Sans:30"}),
            Box({"--params", "5,5,5,5,5,5,5,5", "--font", "DejaVu Sans:30"}));
  for (const std::string& Unread : {(Dir / "missing.ini").string(), Dir.string()}) {
    const TResult R = Run({"--settings=" + Unread, "a"});
    // An unreadable settings file counts as a wrong option, code 2, while an unreadable --source
    // file gives 1.
    EXPECT_EQ(R.Code, 2);
    EXPECT_THAT(R.Err, StartsWith("quorvel-render: --settings: cannot read \"" + Unread + "\": "));
  }
}

// --source reads outside files: regular ones alone, of a picture's size, without
// blocking; what it prints and says holds no control character.
TEST_F(TRendererTest, SourceReadsOutsideFilesSafely) {
  const fs::path Fifo = Dir / "fifo.pdf", Big = Dir / "big.png";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  // The opening bytes are those of a PNG, so its size is what is left to refuse it for.
  std::ofstream(Big, std::ios::binary) << "\x89PNG";
  // 65 shifted by 20 bits is 68157440, the size quoted in the message below.
  fs::resize_file(Big, std::uintmax_t{65} << 20);
  const struct {
    std::string File, Says;
  } Refused[] = {
      {Fifo.string(), "cannot read \"" + Fifo.string() + "\": not a regular file"},
      {"/dev/zero", "cannot read \"/dev/zero\": not a regular file"},
      {Dir.string(), "cannot read \"" + Dir.string() + "\": Is a directory"},
      {Big.string(), "\"" + Big.string() + "\" is 68157440 bytes, larger than any picture"},
      {(Dir / "x\x1b]0;t\x07\xc2\x85y").string(),
       "cannot read \"" + (Dir / "x\\x1B]0;t\\x07\\xC2\\x85y").string() + "\": No such file"},
  };
  for (const auto& Case : Refused) {
    const TResult R = Run({"--source", Case.File});
    EXPECT_EQ(R.Code, 1) << Case.File;
    EXPECT_THAT(R.Err, HasSubstr(Case.Says));
    EXPECT_EQ(R.Out, "");
  }
  // A hostile picture's formula: one line, each control character U+FFFD.
  const fs::path Hostile = Dir / "hostile.pdf";
  // The controls come both as raw bytes and as character references such as &#x1b;. Replacing them
  // before the references are decoded would let the latter through.
  std::ofstream(Hostile, std::ios::binary)
      << "%PDF-1.4\n<quorvel:formula>a&#x1b;]0;t&#7;b&#10;c\x1b[31m\xc2\x9b"
         "d\xe2\x80\xa9"
         "e</quorvel:formula>\n";
  const std::string R3 = "\xEF\xBF\xBD";
  const TResult R = Run({"--source", Hostile.string()});
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(R.Out, "a" + R3 + "]0;t" + R3 + "b" + R3 + "c" + R3 + "[31m" + R3 + "d" + R3 + "e\n");
}

TEST_F(TRendererTest, TransparentPictureHasAlpha) {
  const fs::path File = Dir / "t.png";
  ASSERT_EQ(
      Run({"--background", "transparent", "--color", "#c03030", "-o", File.string(), "a+b"}).Code,
      0);
  QImage Image(QString::fromStdString(File.string()));
  ASSERT_TRUE(Image.hasAlphaChannel());
  // The corner lies outside the marks of a+b, so it shows the bare background.
  EXPECT_EQ(qAlpha(Image.pixel(0, 0)), 0);
  int Red = 0;
  for (int Y = 0; Y < Image.height(); ++Y) {
    for (int X = 0; X < Image.width(); ++X) {
      const QRgb P = Image.pixel(X, Y);
      // Nearly opaque pixels alone are counted, because the edges of the strokes are blended. The
      // colour c03030 has red 192 and green 48, well inside both bounds.
      if (qAlpha(P) > 200) Red += qRed(P) > 150 && qGreen(P) < 90;
    }
  }
  EXPECT_GT(Red, 5);
}

// At a scale, the texts printed of one formula change neither the next formula's
// texts nor any picture.
TEST_F(TRendererTest, ScaledFormulasOfABatchDoNotDependOnEachOther) {
  const std::string Formula = "(a+b)^2/|x-y";
  ASSERT_EQ(Run({"--scale", "2", "-o", (Dir / "alone.png").string(), Formula}).Code, 0);
  const QImage Alone(QString::fromStdString((Dir / "alone.png").string()));
  ASSERT_FALSE(Alone.isNull());
  const std::string Ops = Run({"--ops", "--scale", "2", Formula}).Out;
  for (const char* Printed : {"--ops", "--box"}) {
    // Printed + 2 skips the two dashes, so the pictures are called ops1.png, ops2.png, box1.png
    // and box2.png.
    const std::string Pictures = (Dir / (std::string(Printed + 2) + "%d.png")).string();
    // The second formula has no newline after it and must still be read.
    const TResult R = Run({Printed, "--scale", "2", "-o", Pictures}, Formula + "\n" + Formula);
    ASSERT_EQ(R.Code, 0) << R.Err;
    if (std::string(Printed) == "--ops") {
      // Printing the operations twice must give the single run's text twice, with nothing carried
      // over from the first formula.
      EXPECT_EQ(R.Out, Ops + Ops);
    }
    for (const char* Number : {"1", "2"}) {
      const std::string File = std::string(Printed + 2) + Number + ".png";
      EXPECT_EQ(QImage(QString::fromStdString((Dir / File).string())), Alone) << File;
    }
  }
}

TEST_F(TRendererTest, BatchAppliesFormatAndScaleToAll) {
  // The suffix .x names no format, so --format has to decide for all three pictures.
  const TResult R =
      Run({"--scale", "2", "--format", "svg", "-o", (Dir / "f%d.x").string()}, "a\nb/c\nx^2\n");
  ASSERT_EQ(R.Code, 0) << R.Err;
  for (int I = 1; I <= 3; ++I) {
    const std::string Svg = ReadAll(Dir / ("f" + std::to_string(I) + ".x"));
    EXPECT_THAT(Svg, HasSubstr("<svg ")) << I;
    int W = 0, VW = 0;
    const std::size_t At = Svg.find("width=\"");
    ASSERT_NE(At, std::string::npos);
    std::sscanf(Svg.c_str() + At, "width=\"%d\"", &W);
    std::sscanf(Svg.c_str() + Svg.find("viewBox=\""), "viewBox=\"0 0 %d", &VW);
    // The width attribute is scaled while the viewBox stays in units of scale 1: a viewBox 40 wide
    // goes with a width of 80.
    EXPECT_EQ(W, 2 * VW) << I;
  }
}

// Pictures are flushed to the disk in groups: what fails is told in the formulas'
// order all the same, and every other picture is there at the end.
TEST_F(TRendererTest, FailuresOfABatchAreToldInTheFormulasOrder) {
  std::string Input;
  for (int I = 1; I <= 150; ++I) Input += (I == 2 || I == 149 ? "" : "a+b") + std::string("\n");
  // A folder under the picture's name makes the writing of number 66 fail, and a link into a
  // folder that does not exist does the same for 67. Failures of drawing and of writing are thus
  // mixed.
  fs::create_directory(Dir / "p66.png");
  fs::create_symlink("missing/p.png", Dir / "p67.png");
  const TResult R = Run({"-o", (Dir / "p%d.png").string()}, Input);
  EXPECT_EQ(R.Code, 1);
  const std::vector<std::string> Lines = LinesOf(R.Err);
  ASSERT_EQ(Lines.size(), 4u) << R.Err;
  EXPECT_THAT(Lines[0], StartsWith("quorvel-render: formula 2: "));
  EXPECT_THAT(Lines[1], StartsWith("quorvel-render: formula 66: cannot write"));
  EXPECT_THAT(Lines[2], StartsWith("quorvel-render: formula 67: cannot write"));
  EXPECT_THAT(Lines[3], StartsWith("quorvel-render: formula 149: "));
  for (int I = 1; I <= 150; ++I) {
    const fs::path Picture = Dir / ("p" + std::to_string(I) + ".png");
    // is_regular_file follows links, so the dangling p67.png counts as missing.
    EXPECT_EQ(fs::is_regular_file(Picture), I != 2 && I != 66 && I != 67 && I != 149) << I;
  }
  // No hidden file may be left in the folder.
  for (const std::string& Name : Files()) EXPECT_NE(Name[0], '.') << Name;
}

TEST_F(TRendererTest, FailedWriteLeavesNoFile) {
  // The output name is a folder: the picture cannot take its place.
  fs::create_directories(Dir / "out" / "taken.png");
  const TResult R = Run({"-o", (Dir / "out" / "taken.png").string(), "a"});
  EXPECT_EQ(R.Code, 1);
  EXPECT_THAT(R.Err, HasSubstr("formula 1"));
  std::vector<fs::path> Left;
  for (const auto& Entry : fs::directory_iterator(Dir / "out")) Left.push_back(Entry.path());
  // The folder that was in the way is still the only entry, so no temporary file was left beside
  // it.
  EXPECT_EQ(Left, std::vector<fs::path>{Dir / "out" / "taken.png"});
  EXPECT_TRUE(fs::is_empty(Dir / "out" / "taken.png"));
}

TEST_F(TRendererTest, ProgressOnATerminalOnly) {
  std::string Many;
  for (int I = 0; I < 301; ++I) Many += "a\n";
  const std::string Pattern = (Dir / "p%d.png").string();
  // Standard error a file: no progress.
  TResult R = Run({"-o", Pattern}, Many);
  EXPECT_EQ(R.Code, 0);
  // With standard error in a file, a successful run writes nothing there at all.
  EXPECT_EQ(R.Err, "");
  // Standard error a terminal.
  int Master = -1, Slave = -1;
  // The child gets the slave end as its terminal, and the test reads from the master end what is
  // shown on it.
  ASSERT_EQ(openpty(&Master, &Slave, nullptr, nullptr, nullptr), 0);
  const fs::path In = Dir / "many";
  std::ofstream(In, std::ios::binary) << Many;
  const pid_t Pid = fork();
  if (Pid == 0) {
    dup2(open(In.c_str(), O_RDONLY), 0);
    // Standard output is no terminal here, so the progress can depend on standard error alone.
    dup2(open("/dev/null", O_WRONLY), 1);
    dup2(Slave, 2);
    close(Master);
    execl(QUORVEL_RENDER, QUORVEL_RENDER, "-o", Pattern.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The test's own copy must be closed: reading from the master ends only when no slave end is
  // open any more, and the loop below would wait forever.
  close(Slave);
  std::string Err;
  char Buffer[256];
  // Read before waitpid, because a terminal buffers little and a child blocked on a full one would
  // never end. On Linux the loop stops with a read error, not at an end of file.
  for (ssize_t N; (N = read(Master, Buffer, sizeof Buffer)) > 0;) Err.append(Buffer, N);
  int Status = 0;
  waitpid(Pid, &Status, 0);
  close(Master);
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_THAT(Err, HasSubstr("301 of 301"));
}

}  // namespace
