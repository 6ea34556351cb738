// The renderer's command line, read and checked without running the renderer.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Options.h"

namespace {

// Two tables drive these checks: command lines that can be rendered, each with a predicate on the
// options read, and command lines that cannot, each with its exact message. A case starts from a
// fresh TOptions and goes through ParseOptions, then CheckOptions. The first reports a bad line by
// throwing TUsageError, the second by returning the reason as text, so the two must run in this
// order. Requests for help or the version have a test of their own, because they end the reading
// early.
struct TOptionsCase {
  std::vector<std::string> Arguments;
  // What the options must hold after ParseOptions and CheckOptions.
  std::function<bool(const TOptions&)> Holds;
};

// The first row pins the defaults: linear text is on until another output is asked for. That is
// why several rows naming --box, --latex or -o also check that Linear went off.
const TOptionsCase OptionsCases[] = {
    {{}, [](const TOptions& O) { return O.Linear && !O.FromArguments && O.Formulas.empty(); }},
    {{"a+b", "c"},
     [](const TOptions& O) {
       return O.Linear && O.FromArguments && O.Formulas == std::vector<std::string>{"a+b", "c"};
     }},
    {{"--box"}, [](const TOptions& O) { return O.Box && !O.Linear; }},
    {{"--ops", "--latex", "--mathml"},
     [](const TOptions& O) { return O.Ops && O.Latex && O.MathML && !O.Linear; }},
    {{"--font", "DejaVu Sans:20"},
     [](const TOptions& O) { return O.Font.Name == "DejaVu Sans" && O.Font.Height == 20; }},
    {{"--font=a:b:7"},
     [](const TOptions& O) { return O.Font.Name == "a:b" && O.Font.Height == 7; }},
    {{"--params", "1,-2,3,4,5,6,7,2147483647"},
     [](const TOptions& O) { return O.Params == TLayoutParams{1, -2, 3, 4, 5, 6, 7, 2147483647}; }},
    {{"--scale=2.5"}, [](const TOptions& O) { return O.Style.Scale == 2.5; }},
    {{"--background", "transparent"}, [](const TOptions& O) { return !O.Style.Background; }},
    {{"--background", "#102030", "--color", "#fff"},
     [](const TOptions& O) {
       // In the short colour form each digit is doubled, so #fff reads as 0xFFFFFF.
       return O.Style.Background == 0x102030u && O.Style.Color == 0xFFFFFFu;
     }},
    {{"-o", "x.svg", "a"},
     [](const TOptions& O) { return O.Format == TPictureFormat::Svg && !O.Linear; }},
    {{"--output=-", "a"}, [](const TOptions& O) { return O.Format == TPictureFormat::Png; }},
    {{"-o", "p%d.x", "--format", "svg", "a", "b"},
     [](const TOptions& O) { return O.Format == TPictureFormat::Svg; }},
    {{"-o", "x.png", "--box", "a"}, [](const TOptions& O) { return O.Box && !O.Linear; }},
    {{"--embed-source", "-o", "x.png", "a"}, [](const TOptions& O) { return O.EmbedSource; }},
    {{"--source", "x.png"}, [](const TOptions& O) { return O.Source == "x.png"; }},
    // --settings takes its file only after "=": the next argument stays a formula.
    {{"--settings", "a+b"},
     [](const TOptions& O) {
       return O.Settings == "" && O.Formulas == std::vector<std::string>{"a+b"};
     }},
    {{"--settings=my.ini", "--font", "a:9", "--params", "1,1,1,1,1,1,1,1"},
     [](const TOptions& O) { return O.Settings == "my.ini" && O.FontGiven && O.ParamsGiven; }},
    {{"a"}, [](const TOptions& O) { return !O.Settings && !O.FontGiven && !O.ParamsGiven; }},
    // After "--" every argument is a formula, options too.
    {{"--", "--box", "-o"},
     [](const TOptions& O) {
       // Taken as an option, the last -o would fail with "-o wants a value", as in UsageCases.
       // Here it stays text and Output is untouched.
       return !O.Box && O.Output.empty() && O.Formulas == std::vector<std::string>{"--box", "-o"};
     }},
    {{"-x"}, [](const TOptions& O) { return O.Formulas == std::vector<std::string>{"-x"}; }},
};

TEST(OptionsTest, WhatTheArgumentsAskFor) {
  for (const TOptionsCase& Case : OptionsCases) {
    // ParseOptions writes into this object, so one shared by the rows would carry the flags of one
    // row into the next.
    TOptions Options;
    // Without a Render request the options may be only partly read, so the checks below would mean
    // nothing. A failure here leaves the whole test, and the later rows do not run.
    ASSERT_EQ(ParseOptions(Case.Arguments, Options), TRequest::Render)
        << ::testing::PrintToString(Case.Arguments);
    EXPECT_EQ(CheckOptions(Options), "") << ::testing::PrintToString(Case.Arguments);
    EXPECT_TRUE(Case.Holds(Options)) << ::testing::PrintToString(Case.Arguments);
  }
}

TEST(OptionsTest, HelpAndVersionStopTheReading) {
  TOptions Options;
  // Arguments are read from left to right and the first --help or --version ends it: neither
  // --bogus here nor the out-of-range --scale 9 below is reached.
  EXPECT_EQ(ParseOptions({"--help", "--bogus"}, Options), TRequest::Help);
  EXPECT_EQ(ParseOptions({"a", "--version", "--scale", "9"}, Options), TRequest::Version);
  // An unusable option before them counts.
  EXPECT_THROW(ParseOptions({"--bogus", "--help"}, Options), TUsageError);
}

struct TUsageCase {
  std::vector<std::string> Arguments;
  // Compared as a whole, without the "quorvel-render: " that the program puts in front when it
  // prints a message.
  std::string Reason;
};

// Each unusable command line and its message, whether ParseOptions or
// CheckOptions finds it.
const TUsageCase UsageCases[] = {
    {{"--bogus"}, "unknown option --bogus"},
    {{"--font"}, "--font wants a value"},
    {{"--font", "x"}, "--font wants FAMILY:PX, got \"x\""},
    {{"--font", ":12"}, "--font wants FAMILY:PX, got \":12\""},
    {{"--font", "a:"}, "the pixel size is no 32-bit integer: \"\""},
    {{"--font", "a:0"}, "the pixel size must be 1 to 16384, got 0"},
    {{"--font", "a:16385"}, "the pixel size must be 1 to 16384, got 16385"},
    {{"--params", "1,2"}, "--params wants eight values, got 2"},
    {{"--params", "1,2,3,4,5,6,7,2147483648"}, "a parameter is no 32-bit integer: \"2147483648\""},
    {{"--params", "1,,3"}, "a parameter is no 32-bit integer: \"\""},
    {{"--scale", "9"}, "--scale wants a number from 1 to 8, got \"9\""},
    {{"--scale", "0.5"}, "--scale wants a number from 1 to 8, got \"0.5\""},
    {{"--scale", "nan"}, "--scale wants a number from 1 to 8, got \"nan\""},
    {{"--format", "gif"}, "--format wants png, svg or pdf, got \"gif\""},
    {{"--background", "#12"}, "--background wants #rrggbb, #rgb or a colour name, got \"#12\""},
    {{"--color", "nope"}, "--color wants #rrggbb, #rgb or a colour name, got \"nope\""},
    {{"--linear=1"}, "--linear takes no value"},
    {{"--ops="}, "--ops takes no value"},
    {{"--embed-source=yes"}, "--embed-source takes no value"},
    {{"-o"}, "-o wants a value"},
    {{"-o", ""}, "-o wants a file name"},
    {{"--source="}, "--source wants a file name"},
    {{"--settings="}, "--settings= wants a file name"},
    {{"--source", "x.png", "a"}, "--source takes no formulas"},
    {{"-o", "x.txt", "a"},
     "-o wants a name ending in .png, .svg or .pdf, or --format png|svg|pdf, got \"x.txt\""},
    {{"-o", "-", "a", "b"}, "-o - takes one formula"},
    {{"-o", "-", "--box", "a"},
     "-o - leaves standard output to the picture: no --linear, --latex, --mathml, --box or "
     "--ops"},
    {{"-o", "x.png", "a", "b"}, "with several formulas the file name must hold %d"},
};

TEST(OptionsTest, UnusableCommandLinesAndTheirReasons) {
  for (const TUsageCase& Case : UsageCases) {
    TOptions Options;
    std::string Reason;
    try {
      // The returned request is ignored, since only the reason counts. A throw skips CheckOptions,
      // so the reason comes from whichever of the two objects first.
      ParseOptions(Case.Arguments, Options);
      Reason = CheckOptions(Options);
    } catch (const TUsageError& E) {
      Reason = E.Reason;
    }
    // A line that both functions accept fails here too, as its reason differs from the expected
    // one. EXPECT lets the remaining rows run.
    EXPECT_EQ(Reason, Case.Reason) << ::testing::PrintToString(Case.Arguments);
  }
}

}  // namespace
