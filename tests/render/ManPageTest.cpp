// The manual pages against the programs: the renderer's options and exit codes as
// its --help gives them, the version, and pages that groff reads without a warning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using ::testing::IsEmpty;

// What Command writes to its standard output (and standard error with "2>&1").
std::string Output(const std::string& Command) {
  std::string Text;
  if (FILE* Pipe = ::popen(Command.c_str(), "r")) {
    char Buffer[4096];
    for (std::size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;)
      Text.append(Buffer, N);
    ::pclose(Pipe);
  }
  return Text;
}

std::string Page(const std::string& Name) {
  std::ifstream In(std::string(QUORVEL_MAN_DIR) + "/" + Name, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// The lines of a page's section Title, without its heading.
std::vector<std::string> Section(const std::string& Text, const std::string& Title) {
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  bool Inside = false;
  for (std::string Line; std::getline(In, Line);) {
    if (Line.rfind(".SH ", 0) == 0) {
      Inside = Line == ".SH " + Title;
    } else if (Inside) {
      Lines.push_back(Line);
    }
  }
  return Lines;
}

// The first word of each item's tag (the line after ".TP") in a section, with the
// page's "\-" as "-".
std::set<std::string> Tags(const std::vector<std::string>& Lines) {
  std::set<std::string> Words;
  for (std::size_t I = 0; I + 1 < Lines.size(); ++I) {
    if (Lines[I] != ".TP") continue;
    std::string Line = Lines[I + 1];
    for (std::size_t At; (At = Line.find("\\-")) != std::string::npos;) Line.erase(At, 1);
    std::istringstream Tag(Line);
    std::string Macro, Word;
    Tag >> Macro >> Word;
    Words.insert(Word);
  }
  return Words;
}

// The options the help lists: the first word of each line that begins "  -".
std::set<std::string> HelpOptions(const std::string& Help) {
  std::set<std::string> Options;
  std::istringstream In(Help);
  for (std::string Line; std::getline(In, Line);) {
    if (Line.rfind("  -", 0) != 0) continue;
    std::istringstream Words(Line);
    std::string Option;
    Words >> Option;
    Options.insert(Option);
  }
  return Options;
}

// The exit codes the help gives: the numbers among the words after "Exit status:".
std::set<std::string> HelpExitCodes(const std::string& Help) {
  std::set<std::string> Codes;
  std::istringstream Words(Help.substr(Help.find("Exit status:")));
  for (std::string Word; Words >> Word;)
    if (Word.find_first_not_of("0123456789") == std::string::npos) Codes.insert(Word);
  return Codes;
}

const std::string Renderer = std::string("'") + QUORVEL_RENDER + "'";

TEST(ManPages, RendererOptionsAreThoseOfItsHelp) {
  const std::string Help = Output(Renderer + " --help");
  const std::set<std::string> Options = HelpOptions(Help);
  ASSERT_THAT(Options, ::testing::Contains("--help"));
  EXPECT_EQ(Tags(Section(Page("quorvel-render.1"), "OPTIONS")), Options);
}

TEST(ManPages, RendererExitCodesAreThoseOfItsHelp) {
  const std::string Help = Output(Renderer + " --help");
  ASSERT_NE(Help.find("Exit status:"), std::string::npos) << Help;
  EXPECT_EQ(Tags(Section(Page("quorvel-render.1"), "EXIT STATUS")), HelpExitCodes(Help));
}

TEST(ManPages, CarryTheProgramsVersion) {
  const std::string Version = Output(Renderer + " --version");
  ASSERT_THAT(Version, ::testing::MatchesRegex(R"(quorvel-render [0-9]+\.[0-9]+\.[0-9]+
)"));
  const std::string Number = Version.substr(15, Version.size() - 16);
  for (const char* Name : {"quorvel.1", "quorvel-render.1"}) {
    const std::string Text = Page(Name);
    EXPECT_EQ(Text.rfind(".TH ", 0), 0u) << Name;
    EXPECT_NE(Text.find("\"Quorvel " + Number + "\""), std::string::npos) << Name;
  }
}

TEST(ManPages, GroffReadsThemWithoutWarnings) {
  for (const char* Name : {"quorvel.1", "quorvel-render.1"}) {
    const std::string Path = std::string(QUORVEL_MAN_DIR) + "/" + Name;
    EXPECT_THAT(Output("groff -man -ww -z -K utf8 -Tutf8 '" + Path + "' 2>&1"), IsEmpty()) << Name;
  }
}

}  // namespace
