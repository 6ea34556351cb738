// quorvel-render, run as a program: its options, outputs and exit codes.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct TResult {
  int Code = -1;
  std::string Out;
  std::string Err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() /
          ("quorvel-render-test-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Runs the renderer with `args`, feeding `input` to its standard input and
  // writing its standard output to `outPath` (a file in Dir when empty).
  TResult Run(const std::vector<std::string>& args, const std::string& input = "",
              const fs::path& outPath = {}) {
    const fs::path in = Dir / "stdin", err = Dir / "stderr";
    const fs::path out = outPath.empty() ? Dir / "stdout" : outPath;
    std::ofstream(in, std::ios::binary) << input;
    const pid_t pid = fork();
    if (pid == 0) {
      const int fdIn = open(in.c_str(), O_RDONLY);
      const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fdIn, 0);
      dup2(fdOut, 1);
      dup2(fdErr, 2);
      if (BeforeExec) BeforeExec();
      std::vector<char*> argv{const_cast<char*>(QUORVEL_RENDER)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      execv(QUORVEL_RENDER, argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    TResult r;
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (outPath.empty()) r.Out = ReadAll(out);
    r.Err = ReadAll(err);
    return r;
  }

  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The names in Dir.
  std::vector<std::string> Files() {
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Dir)) Names.push_back(Entry.path().filename());
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  fs::path Dir;
  // Runs in the renderer's process, its standard files set, before it starts.
  std::function<void()> BeforeExec;
};

TEST_F(RendererTest, LinearTextIsTheDefaultOutput) {
  const TResult r = Run({"a+(b)", "(", "*a"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, "a+b\n\n?*a\n");
  EXPECT_EQ(Run({"--linear", "--", "--a", "--box"}).Out, "--a\n--box\n");
}

// Whatever order the options come in, each formula's outputs come in the order
// the help lists them; an empty line where there is no formula.
TEST_F(RendererTest, LatexAndMathMLOneLineEachInTheDocumentedOrder) {
  const TResult r = Run({"--box", "--mathml", "--latex", "--linear", "(a*b)/c", "("});
  EXPECT_EQ(r.Code, 0) << r.Err;
  const auto lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 8u) << r.Out;
  EXPECT_EQ(lines[0], "a*b/c");
  EXPECT_EQ(lines[1], "\\frac{\\left(\\mathrm{a}\\times\\mathrm{b}\\right)}{\\mathrm{c}}");
  EXPECT_EQ(lines[2],
            "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mfrac><mrow>"
            "<mo stretchy=\"true\">(</mo><mrow><mi mathvariant=\"normal\">a</mi><mo>\u00D7</mo>"
            "<mi mathvariant=\"normal\">b</mi></mrow><mo stretchy=\"true\">)</mo></mrow>"
            "<mi mathvariant=\"normal\">c</mi></mfrac></math>");
  int w = 0, h = 0;
  EXPECT_EQ(std::sscanf(lines[3].c_str(), "%d %d", &w, &h), 2) << lines[3];
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "none");
  // Asked for alone, they replace the linear text; "?" goes before a leading sign.
  EXPECT_EQ(Run({"--latex"}, "a^2\n*x\n").Out,
            "{\\mathrm{a}}^{2}\n\\mathrm{{?}}\\times\\mathrm{x}\n");
}

TEST_F(RendererTest, FormulasThatLookLikeQtOptionsAreFormulas) {
  // Qt's own options, as formulas: none of them may reach Qt.
  const TResult r = Run({"-platform", "xcb", "-platformpluginpath", Dir.string(), "-reverse"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, "-platform\nxcb\n-platformpluginpath\n?" + Dir.string() + "\n-reverse\n");
}

TEST_F(RendererTest, StandardInputLinesWithoutTheirCarriageReturns) {
  const TResult r = Run({"--linear", "--box"}, "a+b\r\n\n(\r\nx\n");
  EXPECT_EQ(r.Code, 0) << r.Err;
  const auto lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 8u) << r.Out;
  EXPECT_EQ(lines[0], "a+b");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "none");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "none");
  EXPECT_EQ(lines[6], "x");
}

TEST_F(RendererTest, OpsAgreeWithTheBox) {
  const TResult r = Run({"--ops", "--box", "a+b", "|x", "(a+b)/y", "("});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const auto lines = Lines(r.Out);
  ASSERT_GE(lines.size(), 5u) << r.Out;
  // a+b: three texts side by side, gaps of 5, then the box.
  int x1, y1, tw1, th1, x2, y2, tw2, th2, x3, y3, tw3, th3, w, h;
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "%d %d", &w, &h), 2);
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "text %d %d %d %d \"a\"", &x1, &y1, &tw1, &th1), 4);
  ASSERT_EQ(std::sscanf(lines[2].c_str(), "text %d %d %d %d", &x2, &y2, &tw2, &th2), 4);
  EXPECT_THAT(lines[2], HasSubstr("\"\uFF0B\""));
  ASSERT_EQ(std::sscanf(lines[3].c_str(), "text %d %d %d %d \"b\"", &x3, &y3, &tw3, &th3), 4);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, tw1 + 5);
  EXPECT_EQ(x3, tw1 + tw2 + 10);
  EXPECT_EQ(w, tw1 + tw2 + tw3 + 10);
  EXPECT_EQ(h, th1);
  EXPECT_EQ(lines[4], "end " + std::to_string(w) + " " + std::to_string(h));
  // |x: three segments, then the radicand.
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[6], "line 0 " + std::to_string(h + 5) + " 5 " + std::to_string(h + 10));
  EXPECT_EQ(lines[7], "line 5 0 5 " + std::to_string(h + 10));
  EXPECT_EQ(lines[8], "line 5 0 " + std::to_string(tw1 + 15) + " 0");
  EXPECT_THAT(lines[9], StartsWith("text 10 5 "));
  // The fraction of a sum: its parentheses as curves.
  EXPECT_THAT(r.Out, HasSubstr("\nbezier "));
  EXPECT_EQ(lines.back(), "end none");
  EXPECT_EQ(lines[lines.size() - 2], "none");
}

TEST_F(RendererTest, OpsEscapeTexts) {
  const std::string formula = std::string("q\"\\") + '\x01' + "\xFF\xC3\xA9\xE2\x82";
  const TResult r = Run({"--ops", formula});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_THAT(r.Out, HasSubstr("\"q\\\"\\\\\\x01\\xff\xC3\xA9\\xe2\\x82\"\n"));
}

TEST_F(RendererTest, ParametersAndFontChangeTheBox) {
  const auto box = [&](std::vector<std::string> args) {
    args.push_back("--box");
    args.push_back("a+");
    const TResult r = Run(args);
    EXPECT_EQ(r.Code, 0) << r.Err;
    int w = 0, h = 0;
    std::sscanf(r.Out.c_str(), "%d %d", &w, &h);
    return std::pair{w, h};
  };
  const auto start = box({});
  EXPECT_EQ(box({"--params", "10,5,5,5,5,5,5,5"}), start);
  const auto zero = box({"--params=0,0,0,0,0,0,0,0"});
  EXPECT_EQ(start.first - zero.first, 20);  // two gaps and the placeholder
  const auto big = box({"--font", "Courier New:26"});
  EXPECT_GT(big.second, start.second);
  // Extreme values are used as they are and saturate.
  EXPECT_EQ(Run({"--box", "--params", "2147483647,-2147483648,1,1,1,1,1,1", "a/b+|c"}).Code, 0);
}

TEST_F(RendererTest, PictureOfTheFormulasBox) {
  const fs::path file = Dir / "one.png";
  TResult r = Run({"--box", "-o", file.string(), "(a+b)^2"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(r.Out.c_str(), "%d %d", &w, &h), 2);
  QImage image(QString::fromStdString(file.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(w, h));
  int dark = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) dark += qGray(image.pixel(x, y)) < 128;
  }
  EXPECT_GT(dark, 20);
  // Wider than any screen: the picture is whole all the same.
  const std::string wide = "a" + [] {
    std::string s;
    for (int i = 0; i < 400; ++i) s += "+a";
    return s;
  }();
  r = Run({"--box", "-o", file.string(), wide});
  ASSERT_EQ(r.Code, 0) << r.Err;
  ASSERT_EQ(std::sscanf(r.Out.c_str(), "%d %d", &w, &h), 2);
  image.load(QString::fromStdString(file.string()));
  EXPECT_EQ(image.size(), QSize(w, h));
  int darkAtEnd = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = w - 12; x < w; ++x) darkAtEnd += qGray(image.pixel(x, y)) < 128;
  }
  EXPECT_GT(darkAtEnd, 0);
}

TEST_F(RendererTest, SeveralPicturesAreNumbered) {
  const std::string pattern = (Dir / "f%d.png").string();
  TResult r = Run({"-o", pattern}, "a\n(\nb/c\n");
  EXPECT_EQ(r.Code, 1);
  EXPECT_THAT(r.Err, HasSubstr("formula 2"));
  EXPECT_TRUE(fs::exists(Dir / "f1.png"));
  EXPECT_FALSE(fs::exists(Dir / "f2.png"));
  EXPECT_TRUE(fs::exists(Dir / "f3.png"));
  r = Run({"-o", (Dir / "same.png").string(), "a", "b"});
  EXPECT_EQ(r.Code, 2);
  EXPECT_THAT(r.Err, HasSubstr("%d"));
  EXPECT_FALSE(fs::exists(Dir / "same.png"));
  r = Run({"-o", (Dir / "solo%d.png").string(), "a"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(fs::exists(Dir / "solo1.png"));
}

TEST_F(RendererTest, UnwritablePictureFails) {
  const TResult r = Run({"-o", (Dir / "no" / "such" / "x.png").string(), "a"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_THAT(r.Err, HasSubstr("formula 1"));
}

TEST_F(RendererTest, OutputThatCannotBeWrittenFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* option : {"--linear", "--latex", "--mathml", "--box", "--ops"}) {
    const TResult r = Run({option, "a+b"}, "", "/dev/full");
    EXPECT_EQ(r.Code, 1) << option;
    EXPECT_THAT(r.Err, HasSubstr("cannot write the output")) << option;
  }
}

// A disk that holds only Bytes more bytes per file: a longer write fails (EFBIG).
std::function<void()> FileSizeLimit(rlim_t Bytes) {
  return [Bytes] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit{Bytes, Bytes};
    setrlimit(RLIMIT_FSIZE, &Limit);
  };
}

TEST_F(RendererTest, PictureThatCannotBeWrittenLeavesNothing) {
  if (fs::exists("/dev/full")) {
    const TResult R = Run({"-o", "/dev/full", "a/b"});
    EXPECT_EQ(R.Code, 1);
    EXPECT_THAT(R.Err, HasSubstr("\"/dev/full\""));
    EXPECT_TRUE(fs::exists("/dev/full"));
    EXPECT_FALSE(fs::is_regular_file("/dev/full"));
  }
  // A full disk: no picture, no leftovers; a picture that was there stays whole.
  const std::string Old = "the picture of an earlier run";
  std::ofstream(Dir / "old.png", std::ios::binary) << Old;
  for (const std::string Formula : {"(a+b)^2/(c+d)+|x", "x^2+y^2=(a+b+c+d+e+f)/(g+h+i+j)+|(k+l)"}) {
    for (const char* Name : {"new.png", "old.png"}) {
      BeforeExec = FileSizeLimit(1000);  // room for the message, not for the picture
      const std::string File = (Dir / Name).string();
      const TResult R = Run({"-o", File, Formula});
      EXPECT_EQ(R.Code, 1) << Formula << ' ' << Name;
      EXPECT_THAT(R.Err, HasSubstr("formula 1"));
      EXPECT_THAT(R.Err, HasSubstr("\"" + File + "\""));
      EXPECT_EQ(Files(), (std::vector<std::string>{"old.png", "stderr", "stdin", "stdout"}));
      EXPECT_EQ(ReadAll(Dir / "old.png"), Old);
    }
  }
  // With room enough the earlier picture is replaced and keeps its mode.
  BeforeExec = nullptr;
  fs::permissions(Dir / "old.png", fs::perms(0640));
  ASSERT_EQ(Run({"-o", (Dir / "old.png").string(), "a"}).Code, 0);
  EXPECT_FALSE(QImage(QString::fromStdString((Dir / "old.png").string())).isNull());
  EXPECT_EQ(fs::status(Dir / "old.png").permissions(), fs::perms(0640));
  EXPECT_EQ(Files(), (std::vector<std::string>{"old.png", "stderr", "stdin", "stdout"}));
}

TEST_F(RendererTest, FormulaTooLargeForTheMemoryIsReportedAndTheOthersStay) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  const std::string Others = Run({"--box", "a", "b/c"}).Out;
  BeforeExec = [] {
    rlimit Limit{rlim_t{300} << 20, rlim_t{300} << 20};
    setrlimit(RLIMIT_AS, &Limit);
  };
  std::string Huge = "a";
  for (int I = 0; I < 3'000'000; ++I) Huge += "+a";
  const TResult R = Run({"--box"}, "a\n" + Huge + "\nb/c\n");
  EXPECT_EQ(R.Code, 1);
  EXPECT_THAT(R.Err, HasSubstr("formula 2: not enough memory"));
  EXPECT_EQ(R.Out, Others);
}

TEST_F(RendererTest, StandardInputThatCannotBeReadFails) {
  const std::pair<const char*, std::function<void()>> Cases[] = {
      {"a folder", [] { dup2(open("/", O_RDONLY), 0); }},
      {"closed", [] { close(0); }},
  };
  for (const auto& [Name, Setup] : Cases) {
    BeforeExec = Setup;
    const TResult R = Run({"--box"});
    EXPECT_EQ(R.Code, 1) << Name;
    EXPECT_THAT(R.Err, HasSubstr("cannot read the standard input")) << Name;
    EXPECT_EQ(R.Out, "") << Name;
  }
}

TEST_F(RendererTest, UnusableOptions) {
  for (const std::vector<std::string>& args :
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
    const TResult r = Run(args);
    EXPECT_EQ(r.Code, 2) << args[0];
    // One line that names the fault, one that points to the help; not the help.
    const std::vector<std::string> lines = Lines(r.Err);
    ASSERT_EQ(lines.size(), 2u) << r.Err;
    EXPECT_THAT(lines[0], StartsWith("quorvel-render: ")) << args[0];
    EXPECT_EQ(lines[1], "Try 'quorvel-render --help' for more.") << args[0];
    EXPECT_EQ(r.Out, "") << args[0];
  }
}

TEST_F(RendererTest, Help) {
  const TResult r = Run({"--help"});
  EXPECT_EQ(r.Code, 0);
  EXPECT_THAT(r.Out, StartsWith("usage: quorvel-render"));
  EXPECT_THAT(r.Out, HasSubstr("--ops"));
}

TEST_F(RendererTest, Version) {
  const TResult r = Run({"--version", "a"});
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Out, "quorvel-render " QUORVEL_VERSION "\n");
  EXPECT_EQ(Run({"--", "--version"}).Out, "--version\n");
}

// A byte-order mark opens the input only: one later in it is the formula's own text.
TEST_F(RendererTest, ByteOrderMarkOfStandardInput) {
  const std::string Mark = "\xEF\xBB\xBF";
  EXPECT_EQ(Run({"--linear"}, Mark + "(a)+b\r\n" + Mark + "c\n").Out, "a+b\n" + Mark + "c\n");
  EXPECT_EQ(Run({"--box"}, Mark).Out, "none\n");
  const std::string CutOff = Mark.substr(0, 2);  // no mark: the text's own bytes
  EXPECT_EQ(Run({"--linear"}, CutOff + "a\n").Out, CutOff + "a\n");
  EXPECT_EQ(Run({"--linear", Mark + "a"}).Out, Mark + "a\n");
}

}  // namespace
