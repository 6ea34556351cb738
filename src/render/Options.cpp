/*
 * Turns the argument list into a TOptions in two steps. ParseOptions walks the arguments once,
 * converts values through the small parsers and throws TUsageError at the first argument it cannot
 * use. CheckOptions runs later, when formulas read from standard input are in place too, since its
 * rules on "%d" and "-" depend on how many there are; it returns its complaint instead of
 * throwing. It also settles Format and the default output, so rendering must come after it.
 */
#include "Options.h"

#include <charconv>
#include <cstdint>
#include <system_error>

const char* const UsageText =
    "usage: quorvel-render [OPTIONS] [FORMULA...]\n"
    "Typesets each FORMULA, or else each line of standard input, as Quorvel draws it.\n"
    "  --font FAMILY:PX    face and pixel height (default \"\uFF2D\uFF33 "
    "\u30B4\u30B7\u30C3\u30AF\":13, as the\n"
    "                      window's)\n"
    "  --params P1,...,P8  the eight layout parameters (default 10,5,5,5,5,5,5,5; the\n"
    "                      window's spin edits start at 5,5,5,5,5,5,5,5)\n"
    "  --settings          the layout parameters, and the font where one is kept, from\n"
    "                      the settings file the window would use (--settings=FILE:\n"
    "                      from FILE), so that the pictures are the window's;\n"
    "                      --params and --font still win\n"
    "  --linear            print each formula's linear text (an empty line: no formula)\n"
    "  --latex             print each formula as LaTeX math (an empty line: no formula)\n"
    "  --mathml            print each formula as one line of MathML (likewise)\n"
    "  --box               print each formula's box as \"W H\", or \"none\"\n"
    "  --ops               print each drawing operation, then \"end W H\" or \"end none\"\n"
    "  -o FILE.png|FILE.svg|FILE.pdf  save each formula's picture; with several\n"
    "                      formulas FILE holds %d, replaced by the formula's number\n"
    "                      from 1; \"-\" writes one picture to standard output\n"
    "  --format png|svg|pdf  the pictures' format (default: by FILE's suffix; PNG\n"
    "                      for -)\n"
    "  --scale S           device pixels per layout pixel, 1 to 8 (default 1)\n"
    "  --background COLOR  the picture's background, #rrggbb, a colour name or\n"
    "                      \"transparent\" (default white)\n"
    "  --color COLOR       the colour of the texts (default black)\n"
    "  --embed-source      keep the formula inside each PNG (SVGs and PDFs always\n"
    "                      keep it)\n"
    "  --source FILE       print the formula kept inside a picture made by Quorvel\n"
    "  --help              show this help\n"
    "  --version           print the version\n"
    "Without --latex, --mathml, --box, --ops or -o the linear text is printed.\n"
    "A formula that begins with \"--\" follows a \"--\" argument.\n"
    "Exit status: 0 all went well, 1 a picture could not be made or the output not\n"
    "written, 2 unusable options.\n";

namespace {

std::int32_t ParseInt32(const std::string& Text, const std::string& What) {
  std::int32_t Value = 0;
  const char* End = Text.data() + Text.size();
  // from_chars takes no leading blank or plus sign and stops at the first character that does not
  // fit, so ptr must reach End: "12px" stops at the p and is refused, as are "+5" and 3000000000,
  // which overflows.
  const auto [ptr, ec] = std::from_chars(Text.data(), End, Value);
  if (Text.empty() || ec != std::errc() || ptr != End) {
    throw TUsageError{What + " is no 32-bit integer: \"" + Text + "\""};
  }
  return Value;
}

TFont ParseFont(const std::string& Value) {
  // The last colon splits, so a family name may hold colons itself: "A:B:13" gives the family
  // "A:B" and the height 13. A colon at 0 would leave the family empty.
  const std::size_t Colon = Value.rfind(':');
  if (Colon == std::string::npos || Colon == 0) {
    throw TUsageError{"--font wants FAMILY:PX, got \"" + Value + "\""};
  }
  TFont Font;
  Font.Name = Value.substr(0, Colon);
  Font.Height = ParseInt32(Value.substr(Colon + 1), "the pixel size");
  if (Font.Height < 1 || Font.Height > 16384) {
    throw TUsageError{"the pixel size must be 1 to 16384, got " + Value.substr(Colon + 1)};
  }
  return Font;
}

double ParseScale(const std::string& Value) {
  double Scale = 0;
  const char* End = Value.data() + Value.size();
  const auto [ptr, ec] = std::from_chars(Value.data(), End, Scale);
  // The range test is a negated "inside" so that NaN, which from_chars reads from "nan" and which
  // fails every comparison, is refused too.
  if (Value.empty() || ec != std::errc() || ptr != End ||
      !(Scale >= MinScale && Scale <= MaxScale)) {
    throw TUsageError{"--scale wants a number from 1 to 8, got \"" + Value + "\""};
  }
  return Scale;
}

std::uint32_t ParseColourOption(const std::string& Option, const std::string& Value) {
  const std::optional<std::uint32_t> Colour = ParseColour(Value);
  if (!Colour) {
    throw TUsageError{Option + " wants #rrggbb, #rgb or a colour name, got \"" + Value + "\""};
  }
  return *Colour;
}

TLayoutParams ParseParams(const std::string& Value) {
  std::vector<std::int32_t> P;
  std::size_t Start = 0;
  while (true) {
    const std::size_t Comma = Value.find(',', Start);
    // At the last value Comma is npos, and Comma - Start is a huge count that substr cuts to the
    // rest of the text. An empty piece, as in "5,,5" or after a trailing comma, fails in
    // ParseInt32.
    P.push_back(ParseInt32(Value.substr(Start, Comma - Start), "a parameter"));
    if (Comma == std::string::npos) break;
    Start = Comma + 1;
  }
  if (P.size() != 8) {
    throw TUsageError{"--params wants eight values, got " + std::to_string(P.size())};
  }
  return {P[0], P[1], P[2], P[3], P[4], P[5], P[6], P[7]};
}

// The switch that option Arg, which takes no value, turns on; null for any other.
bool* FlagNamed(TOptions& O, const std::string& Arg) {
  if (Arg == "--linear") return &O.Linear;
  if (Arg == "--box") return &O.Box;
  if (Arg == "--ops") return &O.Ops;
  if (Arg == "--latex") return &O.Latex;
  if (Arg == "--mathml") return &O.MathML;
  if (Arg == "--embed-source") return &O.EmbedSource;
  return nullptr;
}

}  // namespace

// Arguments count from left to right: "--help --nope" shows the help, "--nope --help" is a usage
// error. An option with a value that is given twice keeps the last one. A throw leaves O filled up
// to the failing argument.
TRequest ParseOptions(const std::vector<std::string>& Arguments, TOptions& O) {
  bool OptionsEnded = false;
  for (std::size_t I = 0; I < Arguments.size(); ++I) {
    std::string Arg = Arguments[I];
    if (OptionsEnded) {
      O.Formulas.push_back(Arg);
      O.FromArguments = true;
      continue;
    }
    std::string InlineValue;
    bool HasInline = false;
    // Only an argument that begins with "--" is split, and at its first "=": "--source=a=b.png"
    // gives the value "a=b.png", while the formula a=b stays whole.
    if (Arg.rfind("--", 0) == 0) {
      const std::size_t Eq = Arg.find('=');
      if (Eq != std::string::npos) {
        InlineValue = Arg.substr(Eq + 1);
        Arg = Arg.substr(0, Eq);
        HasInline = true;
      }
    }
    auto Value = [&]() -> std::string {
      if (HasInline) return InlineValue;
      if (I + 1 >= Arguments.size()) throw TUsageError{Arg + " wants a value"};
      return Arguments[++I];
    };
    if (Arg == "--help") return TRequest::Help;
    if (Arg == "--version") return TRequest::Version;
    if (Arg == "--") {
      // FromArguments stays false here: a "--" with nothing after it still leaves the formulas to
      // standard input.
      OptionsEnded = true;
    } else if (Arg == "--font") {
      O.Font = ParseFont(Value());
      O.FontGiven = true;
    } else if (Arg == "--params") {
      O.Params = ParseParams(Value());
      O.ParamsGiven = true;
    } else if (Arg == "--settings") {
      // Never the next argument: "--settings a+b" typesets a+b.
      if (HasInline && InlineValue.empty()) throw TUsageError{"--settings= wants a file name"};
      // Settings now holds a value even if that is the empty text of a plain --settings;
      // "--settings=" would look the same, hence the check above.
      O.Settings = InlineValue;
    } else if (bool* Flag = FlagNamed(O, Arg)) {
      if (HasInline) throw TUsageError{Arg + " takes no value"};
      *Flag = true;
    } else if (Arg == "-o" || Arg == "--output") {
      O.Output = Value();
      // An empty Output means that no picture is wanted, so an empty name would silently drop the
      // option.
      if (O.Output.empty()) throw TUsageError{"-o wants a file name"};
    } else if (Arg == "--format") {
      const std::string Name = Value();
      O.Format = PictureFormatNamed(Name);
      if (!O.Format) throw TUsageError{"--format wants png, svg or pdf, got \"" + Name + "\""};
    } else if (Arg == "--scale") {
      O.Style.Scale = ParseScale(Value());
    } else if (Arg == "--background") {
      const std::string Colour = Value();
      // ParseColourOption can only return a colour or throw, so "transparent" is settled before it
      // and becomes an empty optional.
      O.Style.Background = Colour == "transparent"
                               ? std::nullopt
                               : std::optional(ParseColourOption("--background", Colour));
    } else if (Arg == "--color") {
      O.Style.Color = ParseColourOption("--color", Value());
    } else if (Arg == "--source") {
      O.Source = Value();
      if (O.Source.empty()) throw TUsageError{"--source wants a file name"};
    } else if (Arg.rfind("--", 0) == 0) {
      // Any "=" and the text after it are already cut from Arg, so the message names the option
      // alone.
      throw TUsageError{"unknown option " + Arg};
    } else {
      // A formula may begin with a single minus, such as "-a+b": only "-o" is taken as a short
      // option.
      O.Formulas.push_back(Arg);
      O.FromArguments = true;
    }
  }
  // Checked after the loop because formulas may stand before or after --source.
  if (!O.Source.empty() && O.FromArguments) throw TUsageError{"--source takes no formulas"};
  return TRequest::Render;
}

std::string CheckOptions(TOptions& Options) {
  if (!Options.Output.empty()) {
    const std::optional<TPictureFormat> Format = OutputFormat(Options.Output, Options.Format);
    if (!Format) {
      return "-o wants a name ending in .png, .svg or .pdf, or --format png|svg|pdf, got \"" +
             Options.Output + "\"";
    }
    // From here on Format holds a value whenever Output is not empty; the renderer chooses between
    // SVG and the other way of drawing by it.
    Options.Format = Format;
    if (Options.Output == "-") {
      if (Options.Formulas.size() > 1) return "-o - takes one formula";
      if (Options.PrintsTexts()) {
        return "-o - leaves standard output to the picture: no --linear, --latex, --mathml, "
               "--box or --ops";
      }
    } else if (Options.Formulas.size() > 1 && Options.Output.find("%d") == std::string::npos) {
      // Without %d all the pictures would get the same file name; with it "f%d.png" becomes
      // f1.png, f2.png and so on.
      return "with several formulas the file name must hold %d";
    }
  }
  if (!Options.PrintsTexts() && Options.Output.empty()) Options.Linear = true;
  return {};
}
