// quorvel-render: typesets formula lines on a bitmap set up like the main
// window's, without a window system, and prints or saves what came out.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "FileSystem.h"
#include "Graph.h"
#include "Layout.h"
#include "MarkupText.h"
#include "QtFont.h"
#include "Render.h"
#include "Saturate.h"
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
    "  -o FILE.png         save each formula's picture; with several formulas FILE\n"
    "                      holds %d, replaced by the formula's number from 1\n"
    "  --help              show this help\n"
    "  --version           print the version\n"
    "Without --latex, --mathml, --box, --ops or -o the linear text is printed.\n"
    "A formula that begins with \"--\" follows a \"--\" argument.\n"
    "Exit status: 0 all went well, 1 a picture could not be made or the output not\n"
    "written, 2 unusable options.\n";

// Pictures larger than this many pixels are refused rather than allocated.
constexpr std::int64_t kMaxPicturePixels = TBitmap::MaxPixels;

struct TOptions {
  TFont Font;
  TLayoutParams Params;
  bool Linear = false;
  bool Latex = false;
  bool MathML = false;
  bool Box = false;
  bool Ops = false;
  std::string Output;  // empty: no picture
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
    Out << "line " << Pen.X << ' ' << Pen.Y << ' ' << x << ' ' << y << '\n';
    Pen = {x, y};
    Sync().LineTo(x, y);
  }
  void PolyBezier(const TPoint (&p)[4]) override {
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
  TCanvas& Sync() {
    Real.Font = Font;
    Real.PenColor = PenColor;
    Real.BrushColor = BrushColor;
    return Real;
  }
  TCanvas& Real;
  std::ostream& Out;
  TPoint Pen;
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
    std::ostringstream ops;
    std::string linear;
    TRect rect = kNoTree;
    Clear();
    if (Options.Ops) {
      TRecordingCanvas recorder(Surface->Canvas(), ops);
      RenderFormula(text, linear, recorder, rect);
    } else {
      RenderFormula(text, linear, Surface->Canvas(), rect);
    }
    const bool hasTree = !(rect == kNoTree);
    const std::string box =
        hasTree ? std::to_string(RectWidth(rect)) + ' ' + std::to_string(RectHeight(rect)) : "none";
    if (Options.Linear) std::cout << linear << '\n';
    if (Options.Latex) std::cout << LineToLatex(text) << '\n';
    if (Options.MathML) std::cout << LineToMathML(text) << '\n';
    if (Options.Box) std::cout << box << '\n';
    if (Options.Ops) std::cout << ops.str() << "end " << box << '\n';
    if (Options.Output.empty()) return true;
    if (!hasTree) return Fail(number, "no formula to draw");
    return SavePicture(text, rect, OutputName(Options.Output, number), number);
  }

 private:
  void Clear() {
    ClearCanvasRect(Surface->Canvas(), TRect{0, 0, Surface->Width(), Surface->Height()});
  }

  static bool Fail(std::size_t number, const std::string& why) {
    std::cerr << "quorvel-render: formula " << number << ": " << why << '\n';
    return false;
  }

  // The picture as the copy button takes it: the block of the formula's box
  // from the surface's (0, 0) into a new white bitmap of that size.
  bool SavePicture(const std::string& text, TRect rect, const std::string& file,
                   std::size_t number) {
    const std::int64_t w = RectWidth(rect), h = RectHeight(rect);
    if (w <= 0 || h <= 0) return Fail(number, "the picture is empty");
    if (w > TBitmap::MaxSide || h > TBitmap::MaxSide || w * h > kMaxPicturePixels) {
      return Fail(number, "the picture is too large (" + std::to_string(w) + " x " +
                              std::to_string(h) + ")");
    }
    if (w > Surface->Width() || h > Surface->Height()) {
      // A surface as large as the picture, so that nothing of it is cut off.
      Surface->SetSize(std::max<std::int32_t>(Surface->Width(), w),
                       std::max<std::int32_t>(Surface->Height(), h));
      if (Surface->Image().isNull()) return Fail(number, "no memory for the picture");
      Clear();
      std::string linear;
      RenderFormula(text, linear, Surface->Canvas(), rect);
    }
    TBitmap picture(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
    if (picture.Image().isNull()) return Fail(number, "no memory for the picture");
    CopyCanvasRect(Surface->Canvas(), picture.Canvas(), rect, 0, 0);
    QByteArray Encoded;
    QBuffer Buffer(&Encoded);
    Buffer.open(QIODevice::WriteOnly);
    if (!picture.Image().save(&Buffer, "PNG")) return Fail(number, "cannot encode the picture");
    const std::string Reason = WriteOutputFile(file, Encoded.toStdString());
    if (!Reason.empty()) return Fail(number, "cannot write \"" + file + "\": " + Reason);
    return true;
  }

  const TOptions& Options;
  std::unique_ptr<TBitmap> Surface;
};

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
  if (!options.Output.empty() && options.Formulas.size() > 1 &&
      options.Output.find("%d") == std::string::npos) {
    return UsageError("with several formulas the file name must hold %d");
  }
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
  for (std::size_t i = 0; i < options.Formulas.size(); ++i) {
    try {
      allWell = renderer.Run(options.Formulas[i], i + 1) && allWell;
    } catch (const std::bad_alloc&) {
      // Only this formula's tree and picture are lost; unwinding freed them.
      std::cerr << "quorvel-render: formula " << i + 1 << ": not enough memory to typeset it\n";
      allWell = false;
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
