// quorvel-render: typesets formula lines on a bitmap set up like the main
// window's, without a window system, and prints or saves what came out.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "FileSystem.h"
#include "Graph.h"
#include "Layout.h"
#include "MarkupText.h"
#include "Picture.h"
#include "QtFont.h"
#include "Render.h"
#include "Saturate.h"
#include "ScaledCanvas.h"
#include "Utils.h"

namespace {

constexpr const char* kUsage =
    "usage: quorvel-render [OPTIONS] [FORMULA...]\n"
    "Typesets each FORMULA, or else each line of standard input, as Quorvel draws it.\n"
    "  --font FAMILY:PX    face and pixel height (default \"\uFF2D\uFF33 "
    "\u30B4\u30B7\u30C3\u30AF\":13)\n"
    "  --params P1,...,P8  the eight layout parameters (default 10,5,5,5,5,5,5,5)\n"
    "  --linear            print each formula's linear text (an empty line: no formula)\n"
    "  --latex             print each formula as LaTeX math (an empty line: no formula)\n"
    "  --mathml            print each formula as one line of MathML (likewise)\n"
    "  --box               print each formula's box as \"W H\", or \"none\"\n"
    "  --ops               print each drawing operation, then \"end W H\" or \"end none\"\n"
    "  -o FILE.png|FILE.svg  save each formula's picture; with several formulas FILE\n"
    "                      holds %d, replaced by the formula's number from 1; \"-\"\n"
    "                      writes one picture to standard output\n"
    "  --format png|svg    the pictures' format (default: by FILE's suffix; PNG for -)\n"
    "  --scale S           device pixels per layout pixel, 1 to 8 (default 1)\n"
    "  --background COLOR  the picture's background, #rrggbb, a colour name or\n"
    "                      \"transparent\" (default white)\n"
    "  --color COLOR       the colour of the texts (default black)\n"
    "  --embed-source      keep the formula inside each PNG (SVGs always keep it)\n"
    "  --source FILE       print the formula kept inside a picture made by Quorvel\n"
    "  --help              show this help\n"
    "  --version           print the version\n"
    "Without --latex, --mathml, --box, --ops or -o the linear text is printed.\n"
    "A formula that begins with \"--\" follows a \"--\" argument.\n"
    "Exit status: 0 all went well, 1 a picture could not be made or the output not\n"
    "written, 2 unusable options.\n";

// More formulas than this going to files show their progress on a terminal.
constexpr std::size_t ProgressFrom = 300;

struct TOptions {
  TFont Font;
  TLayoutParams Params;
  bool Linear = false;
  bool Latex = false;
  bool MathML = false;
  bool Box = false;
  bool Ops = false;
  std::string Output;  // empty: no picture
  std::optional<TPictureFormat> Format;  // --format; the output's format once checked
  TPictureStyle Style;
  bool EmbedSource = false;
  std::string Source;  // --source FILE
  std::vector<std::string> Formulas;
  bool FromArguments = false;
};

struct TUsageError {
  std::string Reason;
};

std::int32_t ParseInt32(const std::string& text, const std::string& what) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw TUsageError{what + " is no 32-bit integer: \"" + text + "\""};
  }
  return value;
}

TFont ParseFont(const std::string& value) {
  const std::size_t colon = value.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    throw TUsageError{"--font wants FAMILY:PX, got \"" + value + "\""};
  }
  TFont font;
  font.Name = value.substr(0, colon);
  font.Height = ParseInt32(value.substr(colon + 1), "the pixel size");
  if (font.Height < 1 || font.Height > 16384) {
    throw TUsageError{"the pixel size must be 1 to 16384, got " + value.substr(colon + 1)};
  }
  return font;
}

double ParseScale(const std::string& value) {
  double scale = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, scale);
  if (value.empty() || ec != std::errc() || ptr != end ||
      !(scale >= MinScale && scale <= MaxScale)) {
    throw TUsageError{"--scale wants a number from 1 to 8, got \"" + value + "\""};
  }
  return scale;
}

std::uint32_t ParseColourOption(const std::string& option, const std::string& value) {
  const std::optional<std::uint32_t> colour = ParseColour(value);
  if (!colour) {
    throw TUsageError{option + " wants #rrggbb, #rgb or a colour name, got \"" + value + "\""};
  }
  return *colour;
}

TLayoutParams ParseParams(const std::string& value) {
  std::vector<std::int32_t> p;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = value.find(',', start);
    p.push_back(ParseInt32(value.substr(start, comma - start), "a parameter"));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (p.size() != 8) {
    throw TUsageError{"--params wants eight values, got " + std::to_string(p.size())};
  }
  return {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]};
}

// Returns false when --help or --version was asked for, and printed.
bool ParseArguments(int argc, char** argv, TOptions& o) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (optionsEnded) {
      o.Formulas.push_back(arg);
      o.FromArguments = true;
      continue;
    }
    std::string inlineValue;
    bool hasInline = false;
    if (arg.rfind("--", 0) == 0) {
      const std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        hasInline = true;
      }
    }
    auto value = [&]() -> std::string {
      if (hasInline) return inlineValue;
      if (i + 1 >= argc) throw TUsageError{arg + " wants a value"};
      return argv[++i];
    };
    if (arg == "--help") {
      std::cout << kUsage;
      return false;
    }
    if (arg == "--version") {
      std::cout << "quorvel-render " QUORVEL_VERSION "\n";
      return false;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--font") {
      o.Font = ParseFont(value());
    } else if (arg == "--params") {
      o.Params = ParseParams(value());
    } else if (arg == "--linear" || arg == "--box" || arg == "--ops") {
      if (hasInline) throw TUsageError{arg + " takes no value"};
      (arg == "--linear" ? o.Linear : arg == "--box" ? o.Box : o.Ops) = true;
    } else if (arg == "--latex" || arg == "--mathml") {
      if (hasInline) throw TUsageError{arg + " takes no value"};
      (arg == "--latex" ? o.Latex : o.MathML) = true;
    } else if (arg == "-o" || arg == "--output") {
      o.Output = value();
      if (o.Output.empty()) throw TUsageError{"-o wants a file name"};
    } else if (arg == "--format") {
      const std::string name = value();
      o.Format = PictureFormatNamed(name);
      if (!o.Format) throw TUsageError{"--format wants png or svg, got \"" + name + "\""};
    } else if (arg == "--scale") {
      o.Style.Scale = ParseScale(value());
    } else if (arg == "--background") {
      const std::string colour = value();
      o.Style.Background = colour == "transparent"
                               ? std::nullopt
                               : std::optional(ParseColourOption("--background", colour));
    } else if (arg == "--color") {
      o.Style.Color = ParseColourOption("--color", value());
    } else if (arg == "--embed-source") {
      if (hasInline) throw TUsageError{arg + " takes no value"};
      o.EmbedSource = true;
    } else if (arg == "--source") {
      o.Source = value();
      if (o.Source.empty()) throw TUsageError{"--source wants a file name"};
    } else if (arg.rfind("--", 0) == 0) {
      throw TUsageError{"unknown option " + arg};
    } else {
      o.Formulas.push_back(arg);
      o.FromArguments = true;
    }
  }
  return true;
}

// Each line of standard input, without its line break and a CR before it. A UTF-8
// byte-order mark that starts the input is no part of the first formula.
std::vector<std::string> ReadLines(std::istream& in) {
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines[0].erase(0, 3);
  return lines;
}

// Appends the whole of standard input to Bytes. Returns the system's reason when it
// cannot be read (a folder, a closed descriptor); empty when all was read.
std::string ReadStandardInput(std::string& Bytes) {
  char Buffer[65536];
  for (;;) {
    const ssize_t Got = ::read(STDIN_FILENO, Buffer, sizeof Buffer);
    if (Got == 0) return "";
    if (Got > 0) {
      Bytes.append(Buffer, static_cast<std::size_t>(Got));
    } else if (errno != EINTR) {
      return std::strerror(errno);
    }
  }
}

// The picture's file name: every "%d" replaced by the formula's number.
std::string OutputName(const std::string& pattern, std::size_t number) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 2, "%d") == 0) {
      name += std::to_string(number);
      ++i;
    } else {
      name += pattern[i];
    }
  }
  return name;
}

// Puts Bytes into the file FileName so that nothing partial ever stands under that
// name (WriteFileAtomically). A name that is no regular file (a device, a pipe) is
// written in place. Returns the system's reason for the first failure; empty when
// all went well.
std::string WriteOutputFile(const std::string& FileName, const std::string& Bytes) {
  struct stat Info {};
  if (::stat(FileName.c_str(), &Info) != 0 || S_ISREG(Info.st_mode)) {
    const TFileResult Written = WriteFileAtomically(FileName, Bytes);
    return Written.Ok() ? "" : std::strerror(Written.Error);
  }
  const int Fd = ::open(FileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (Fd < 0) return std::strerror(errno);
  int Error = 0;
  for (std::size_t Done = 0; Error == 0 && Done < Bytes.size();) {
    const ssize_t Written = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (Written > 0) {
      Done += static_cast<std::size_t>(Written);
    } else if (Written == 0 || errno != EINTR) {
      Error = Written == 0 ? EIO : errno;
    }
  }
  if (::close(Fd) != 0 && Error == 0) Error = errno;
  return Error == 0 ? "" : std::strerror(Error);
}

// A text for --ops: quote and backslash escaped, valid UTF-8 as it is, every
// other byte (control bytes, bytes of invalid UTF-8) as \xNN.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  const auto hex = [&](unsigned char b) {
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[b >> 4];
    out += digits[b & 15];
  };
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      hex(b);
      ++i;
      continue;
    }
    if (const std::size_t len = Utf8CharLength(s, i)) {
      out.append(s, i, len);
      i += len;
    } else {
      hex(b);
      ++i;
    }
  }
  return out + "\"";
}

// Forwards every call to a real canvas, so that measures are the real ones,
// and prints each mark the typesetter asks for, also those outside the bitmap.
class TRecordingCanvas : public TCanvas {
 public:
  TRecordingCanvas(TCanvas& real, std::ostream& out) : Real(real), Out(out) {
    Font = real.Font;
    PenColor = real.PenColor;
    BrushColor = real.BrushColor;
  }
  std::int32_t TextWidth(const std::string& text) override { return Sync().TextWidth(text); }
  std::int32_t TextHeight(const std::string& text) override { return Sync().TextHeight(text); }
  void TextOut(std::int32_t x, std::int32_t y, const std::string& text) override {
    TCanvas& real = Sync();
    Out << "text " << x << ' ' << y << ' ' << real.TextWidth(text) << ' ' << real.TextHeight(text)
        << ' ' << Quote(text) << '\n';
    real.TextOut(x, y, text);
  }
  void MoveTo(std::int32_t x, std::int32_t y) override {
    Pen = {x, y};
    Sync().MoveTo(x, y);
  }
  void LineTo(std::int32_t x, std::int32_t y) override {
    PrintPen();
    Out << "line " << Pen.X << ' ' << Pen.Y << ' ' << x << ' ' << y << '\n';
    Pen = {x, y};
    Sync().LineTo(x, y);
  }
  void PolyBezier(const TPoint (&p)[4]) override {
    PrintPen();
    Out << "bezier";
    for (const TPoint& q : p) Out << ' ' << q.X << ' ' << q.Y;
    Out << '\n';
    Sync().PolyBezier(p);
  }
  void FillRect(const TRect& rect) override { Sync().FillRect(rect); }
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) override {
    Sync().CopyRect(dest, source, sourceRect);
  }

 private:
  // A pen wider than one pixel (a picture at a scale) is told before its marks.
  void PrintPen() {
    if (PenWidth == PrintedPen) return;
    Out << "pen " << PenWidth << '\n';
    PrintedPen = PenWidth;
  }
  TCanvas& Sync() {
    Real.Font = Font;
    Real.PenColor = PenColor;
    Real.PenWidth = PenWidth;
    Real.BrushColor = BrushColor;
    return Real;
  }
  TCanvas& Real;
  std::ostream& Out;
  TPoint Pen;
  std::int32_t PrintedPen = 1;
};

// Passes the measures on to a real canvas and drops every mark: the canvas is
// left as it is, and no mark leaves a trace anywhere.
class TMeasuringCanvas : public TCanvas {
 public:
  explicit TMeasuringCanvas(TCanvas& Real) : FReal(Real), FRealFont(Real.Font) {
    Font = Real.Font;
    PenColor = Real.PenColor;
    BrushColor = Real.BrushColor;
  }
  // A measure in a scaled font must not leave that font to the next picture.
  ~TMeasuringCanvas() override { FReal.Font = FRealFont; }
  std::int32_t TextWidth(const std::string& Text) override {
    FReal.Font = Font;
    return FReal.TextWidth(Text);
  }
  std::int32_t TextHeight(const std::string& Text) override {
    FReal.Font = Font;
    return FReal.TextHeight(Text);
  }
  void TextOut(std::int32_t, std::int32_t, const std::string&) override {}
  void MoveTo(std::int32_t, std::int32_t) override {}
  void LineTo(std::int32_t, std::int32_t) override {}
  void PolyBezier(const TPoint (&)[4]) override {}
  void FillRect(const TRect&) override {}
  void CopyRect(const TRect&, TCanvas&, const TRect&) override {}
  std::optional<TRect> Bounds() const override { return TRect{}; }

 private:
  TCanvas& FReal;
  const TFont FRealFont;
};

// No formula rectangle starts here: RenderFormula left it as it was.
constexpr TRect kNoTree{-1, -1, -1, -1};

class TRenderer {
 public:
  explicit TRenderer(const TOptions& options) : Options(options) {
    TBitmap window;
    window.Canvas().Font = options.Font;
    Surface = CreateScreenBitmap(window.Canvas());
  }

  // Renders formula `number` (from 1); returns false when its picture failed.
  bool Run(const std::string& text, std::size_t number) {
    if (Options.Linear || Options.Latex || Options.MathML || Options.Box || Options.Ops)
      Print(text);
    if (Options.Output.empty()) return true;
    return SavePicture(text, OutputName(Options.Output, number), number);
  }

 private:
  // The texts asked for; at a scale the box and the marks are the picture's pixels.
  void Print(const std::string& text) {
    std::ostringstream ops;
    std::string linear;
    TRect rect = kNoTree;
    // The texts are the measures and the marks asked for, never pixels: the
    // marks are recorded and go no further, and no surface is touched.
    TMeasuringCanvas measures(Surface->Canvas());
    TRecordingCanvas recorder(measures, ops);
    TCanvas& device = Options.Ops ? static_cast<TCanvas&>(recorder) : measures;
    TBitmap measure;
    measure.Canvas().Font = Options.Font;
    TScaledCanvas scaled(measure.Canvas(), device, Options.Style.Scale);
    RenderFormula(text, linear, Options.Style.Scale == 1 ? device : scaled, rect);
    const bool hasTree = !(rect == kNoTree);
    const auto side = [&](std::int32_t length) {
      return std::to_string(ScaledLength(length, Options.Style.Scale));
    };
    const std::string box = hasTree ? side(RectWidth(rect)) + ' ' + side(RectHeight(rect)) : "none";
    if (Options.Linear) std::cout << linear << '\n';
    if (Options.Latex) std::cout << LineToLatex(text) << '\n';
    if (Options.MathML) std::cout << LineToMathML(text) << '\n';
    if (Options.Box) std::cout << box << '\n';
    if (Options.Ops) std::cout << ops.str() << "end " << box << '\n';
  }

  static bool Fail(std::size_t number, const std::string& why) {
    std::cerr << "quorvel-render: formula " << number << ": " << why << '\n';
    return false;
  }

  // The picture as the copy button takes it, or its SVG.
  bool SavePicture(const std::string& text, const std::string& file, std::size_t number) {
    QByteArray bytes;
    if (Options.Format == TPictureFormat::Svg) {
      TRect box;
      const std::optional<std::string> svg = FormulaSvg(text, Options.Font, Options.Style, &box);
      if (!svg) return Fail(number, "no formula to draw");
      if (RectWidth(box) <= 0 || RectHeight(box) <= 0) return Fail(number, "the picture is empty");
      bytes = QByteArray(svg->data(), static_cast<qsizetype>(svg->size()));
    } else {
      const TPicture picture = RenderPicture(*Surface, text, Options.Style);
      if (picture.Image.isNull()) return Fail(number, picture.Error);
      bytes = PngBytes(picture.Image, Options.Style.Scale,
                       Options.EmbedSource ? std::optional(text) : std::nullopt);
      if (bytes.isEmpty()) return Fail(number, "the picture could not be encoded");
    }
    if (file == "-") {
      std::cout.write(bytes.constData(), bytes.size());
      std::cout.flush();
      return std::cout || Fail(number, "cannot write the picture to standard output");
    }
    const std::string reason = WriteOutputFile(file, bytes.toStdString());
    return reason.empty() || Fail(number, "cannot write \"" + file + "\": " + reason);
  }

  const TOptions& Options;
  std::unique_ptr<TBitmap> Surface;
};

// --source: prints the formula kept inside a picture.
int PrintSource(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) {
    std::cerr << "quorvel-render: cannot read \"" << file << "\"\n";
    return 1;
  }
  std::string formula;
  switch (PictureFormula(bytes.str(), formula)) {
    case TPictureSource::Found:
      std::cout << formula << '\n';
      std::cout.flush();
      return std::cout ? 0 : 1;
    case TPictureSource::Missing:
      std::cerr << "quorvel-render: \"" << file << "\" keeps no formula\n";
      return 1;
    case TPictureSource::Damaged:
      break;
  }
  std::cerr << "quorvel-render: \"" << file << "\" is no PNG or SVG picture, or a damaged one\n";
  return 1;
}

// Checks what the options ask for against the formulas; a usage error or empty.
std::string CheckOutput(TOptions& options) {
  if (options.Output.empty()) return {};
  const std::optional<TPictureFormat> format = OutputFormat(options.Output, options.Format);
  if (!format) {
    return "-o wants a name ending in .png or .svg, or --format png|svg, got \"" + options.Output +
           "\"";
  }
  options.Format = format;
  if (options.Output == "-") {
    if (options.Formulas.size() > 1) return "-o - takes one formula";
    if (options.Linear || options.Latex || options.MathML || options.Box || options.Ops) {
      return "-o - leaves standard output to the picture: no --linear, --latex, --mathml, "
             "--box or --ops";
    }
  } else if (options.Formulas.size() > 1 && options.Output.find("%d") == std::string::npos) {
    return "with several formulas the file name must hold %d";
  }
  return {};
}

int UsageError(const std::string& reason) {
  std::cerr << "quorvel-render: " << reason << "\nTry 'quorvel-render --help' for more.\n";
  return 2;
}

// Qt's warnings (a missing runtime folder and the like) are no concern of a
// script reading our output; errors still show.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::cerr << "quorvel-render: " << message.toStdString() << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  try {
    if (!ParseArguments(argc, argv, options)) return 0;
  } catch (const TUsageError& e) {
    return UsageError(e.Reason);
  }
  if (!options.Source.empty() && options.FromArguments) {
    return UsageError("--source takes no formulas");
  }
  if (!options.Source.empty()) return PrintSource(options.Source);
  if (!options.FromArguments) {
    std::string Input, Reason;
    try {
      Reason = ReadStandardInput(Input);
      std::istringstream Lines(Input);
      if (Reason.empty()) options.Formulas = ReadLines(Lines);
    } catch (const std::bad_alloc&) {
      Reason = "not enough memory";
    }
    if (!Reason.empty()) {
      std::cerr << "quorvel-render: cannot read the standard input: " << Reason << '\n';
      return 1;
    }
  }
  if (const std::string reason = CheckOutput(options); !reason.empty()) return UsageError(reason);
  if (!options.Latex && !options.MathML && !options.Box && !options.Ops && options.Output.empty())
    options.Linear = true;

  // No window system is ever needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietMessages);
  // Qt sees the program's name alone: every other argument is ours, and a
  // formula such as "-platform" or "-platformpluginpath" must not reach Qt as
  // an option of its own.
  int qtArgc = std::min(argc, 1);
  QGuiApplication app(qtArgc, argv);
  InstallFontSubstitutions();
  LayoutParams = options.Params;

  TRenderer renderer(options);
  bool allWell = true;
  const std::size_t count = options.Formulas.size();
  const bool progress = count > ProgressFrom && !options.Output.empty() && options.Output != "-" &&
                        isatty(STDERR_FILENO);
  for (std::size_t i = 0; i < count; ++i) {
    try {
      allWell = renderer.Run(options.Formulas[i], i + 1) && allWell;
    } catch (const std::bad_alloc&) {
      // Only this formula's tree and picture are lost; unwinding freed them.
      std::cerr << "quorvel-render: formula " << i + 1 << ": not enough memory to typeset it\n";
      allWell = false;
    }
    if (progress && ((i + 1) % 100 == 0 || i + 1 == count)) {
      std::cerr << "\rquorvel-render: " << i + 1 << " of " << count << " pictures"
                << (i + 1 == count ? "\n" : "") << std::flush;
    }
  }
  std::cout.flush();
  if (!std::cout) {
    // Output that never arrived (a full disk, a closed pipe) is no success.
    std::cerr << "quorvel-render: cannot write the output\n";
    return 1;
  }
  return allWell ? 0 : 1;
}
