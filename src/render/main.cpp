// quorvel-render: typesets formula lines on a bitmap set up like the main
// window's, without a window system, and prints or saves what came out.

#include <fcntl.h>
#include <malloc.h>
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
#include <deque>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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

constexpr const char* Usage =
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
// Pictures whose files are flushed to the disk together.
constexpr std::size_t PicturesPerFlush = 64;
// Pictures rendered and being encoded, at most, before the oldest goes to its file.
constexpr std::size_t PicturesInFlight = 16;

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

std::int32_t ParseInt32(const std::string& Text, const std::string& What) {
  std::int32_t Value = 0;
  const char* End = Text.data() + Text.size();
  const auto [ptr, ec] = std::from_chars(Text.data(), End, Value);
  if (Text.empty() || ec != std::errc() || ptr != End) {
    throw TUsageError{What + " is no 32-bit integer: \"" + Text + "\""};
  }
  return Value;
}

TFont ParseFont(const std::string& Value) {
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
    P.push_back(ParseInt32(Value.substr(Start, Comma - Start), "a parameter"));
    if (Comma == std::string::npos) break;
    Start = Comma + 1;
  }
  if (P.size() != 8) {
    throw TUsageError{"--params wants eight values, got " + std::to_string(P.size())};
  }
  return {P[0], P[1], P[2], P[3], P[4], P[5], P[6], P[7]};
}

// Returns false when --help or --version was asked for, and printed.
bool ParseArguments(int argc, char** argv, TOptions& O) {
  bool OptionsEnded = false;
  for (int I = 1; I < argc; ++I) {
    std::string Arg = argv[I];
    if (OptionsEnded) {
      O.Formulas.push_back(Arg);
      O.FromArguments = true;
      continue;
    }
    std::string InlineValue;
    bool HasInline = false;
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
      if (I + 1 >= argc) throw TUsageError{Arg + " wants a value"};
      return argv[++I];
    };
    if (Arg == "--help") {
      std::cout << Usage;
      return false;
    }
    if (Arg == "--version") {
      std::cout << "quorvel-render " QUORVEL_VERSION "\n";
      return false;
    }
    if (Arg == "--") {
      OptionsEnded = true;
    } else if (Arg == "--font") {
      O.Font = ParseFont(Value());
    } else if (Arg == "--params") {
      O.Params = ParseParams(Value());
    } else if (Arg == "--linear" || Arg == "--box" || Arg == "--ops") {
      if (HasInline) throw TUsageError{Arg + " takes no value"};
      (Arg == "--linear" ? O.Linear : Arg == "--box" ? O.Box : O.Ops) = true;
    } else if (Arg == "--latex" || Arg == "--mathml") {
      if (HasInline) throw TUsageError{Arg + " takes no value"};
      (Arg == "--latex" ? O.Latex : O.MathML) = true;
    } else if (Arg == "-o" || Arg == "--output") {
      O.Output = Value();
      if (O.Output.empty()) throw TUsageError{"-o wants a file name"};
    } else if (Arg == "--format") {
      const std::string Name = Value();
      O.Format = PictureFormatNamed(Name);
      if (!O.Format) throw TUsageError{"--format wants png or svg, got \"" + Name + "\""};
    } else if (Arg == "--scale") {
      O.Style.Scale = ParseScale(Value());
    } else if (Arg == "--background") {
      const std::string Colour = Value();
      O.Style.Background = Colour == "transparent"
                               ? std::nullopt
                               : std::optional(ParseColourOption("--background", Colour));
    } else if (Arg == "--color") {
      O.Style.Color = ParseColourOption("--color", Value());
    } else if (Arg == "--embed-source") {
      if (HasInline) throw TUsageError{Arg + " takes no value"};
      O.EmbedSource = true;
    } else if (Arg == "--source") {
      O.Source = Value();
      if (O.Source.empty()) throw TUsageError{"--source wants a file name"};
    } else if (Arg.rfind("--", 0) == 0) {
      throw TUsageError{"unknown option " + Arg};
    } else {
      O.Formulas.push_back(Arg);
      O.FromArguments = true;
    }
  }
  return true;
}

// Each line of standard input, without its line break and a CR before it. A UTF-8
// byte-order mark that starts the input is no part of the first formula.
std::vector<std::string> ReadLines(std::istream& In) {
  std::vector<std::string> Lines;
  std::string Line;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Lines.push_back(Line);
  }
  if (!Lines.empty() && Lines[0].rfind("\xEF\xBB\xBF", 0) == 0) Lines[0].erase(0, 3);
  return Lines;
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
std::string OutputName(const std::string& Pattern, std::size_t Number) {
  std::string Name;
  for (std::size_t I = 0; I < Pattern.size(); ++I) {
    if (Pattern.compare(I, 2, "%d") == 0) {
      Name += std::to_string(Number);
      ++I;
    } else {
      Name += Pattern[I];
    }
  }
  return Name;
}

// True when FileName is a regular file or none: a picture takes its place atomically.
bool IsFileOrNone(const std::string& FileName) {
  struct stat Info {};
  return ::stat(FileName.c_str(), &Info) != 0 || S_ISREG(Info.st_mode);
}

// Puts Bytes into FileName, no regular file (a device, a pipe), in place. Returns
// the system's reason for the first failure; empty when all went well.
std::string WriteInPlace(const std::string& FileName, const std::string& Bytes) {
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
std::string Quote(const std::string& S) {
  std::string Out = "\"";
  const auto Hex = [&](unsigned char B) {
    static const char Digits[] = "0123456789abcdef";
    Out += "\\x";
    Out += Digits[B >> 4];
    Out += Digits[B & 15];
  };
  for (std::size_t I = 0; I < S.size();) {
    const unsigned char B = static_cast<unsigned char>(S[I]);
    if (B == '"' || B == '\\') {
      Out += '\\';
      Out += static_cast<char>(B);
      ++I;
      continue;
    }
    if (B < 0x20 || B == 0x7F) {
      Hex(B);
      ++I;
      continue;
    }
    if (const std::size_t Len = Utf8CharLength(S, I)) {
      Out.append(S, I, Len);
      I += Len;
    } else {
      Hex(B);
      ++I;
    }
  }
  return Out + "\"";
}

// Forwards every call to a real canvas, so that measures are the real ones,
// and prints each mark the typesetter asks for, also those outside the bitmap.
class TRecordingCanvas : public TCanvas {
 public:
  TRecordingCanvas(TCanvas& Real, std::ostream& Out) : FReal(Real), FOut(Out) {
    Font = Real.Font;
    PenColor = Real.PenColor;
    BrushColor = Real.BrushColor;
  }
  std::int32_t TextWidth(const std::string& Text) override { return Sync().TextWidth(Text); }
  std::int32_t TextHeight(const std::string& Text) override { return Sync().TextHeight(Text); }
  void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override {
    TCanvas& Real = Sync();
    FOut << "text " << X << ' ' << Y << ' ' << Real.TextWidth(Text) << ' ' << Real.TextHeight(Text)
         << ' ' << Quote(Text) << '\n';
    Real.TextOut(X, Y, Text);
  }
  void MoveTo(std::int32_t X, std::int32_t Y) override {
    FPen = {X, Y};
    Sync().MoveTo(X, Y);
  }
  void LineTo(std::int32_t X, std::int32_t Y) override {
    PrintPen();
    FOut << "line " << FPen.X << ' ' << FPen.Y << ' ' << X << ' ' << Y << '\n';
    FPen = {X, Y};
    Sync().LineTo(X, Y);
  }
  void PolyBezier(const TPoint (&P)[4]) override {
    PrintPen();
    FOut << "bezier";
    for (const TPoint& Q : P) FOut << ' ' << Q.X << ' ' << Q.Y;
    FOut << '\n';
    Sync().PolyBezier(P);
  }
  void FillRect(const TRect& Rect) override { Sync().FillRect(Rect); }
  void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) override {
    Sync().CopyRect(Dest, Source, SourceRect);
  }

 private:
  // A pen wider than one pixel (a picture at a scale) is told before its marks.
  void PrintPen() {
    if (PenWidth == FPrintedPen) return;
    FOut << "pen " << PenWidth << '\n';
    FPrintedPen = PenWidth;
  }
  TCanvas& Sync() {
    FReal.Font = Font;
    FReal.PenColor = PenColor;
    FReal.PenWidth = PenWidth;
    FReal.BrushColor = BrushColor;
    return FReal;
  }
  TCanvas& FReal;
  std::ostream& FOut;
  TPoint FPen;
  std::int32_t FPrintedPen = 1;
};

// Passes the measures on to a real canvas and drops every mark: the canvas is
// left as it is, and no mark leaves a trace anywhere.
class TMeasuringCanvas : public TMeasureOnlyCanvas {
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
  std::optional<TRect> Bounds() const override { return TRect{}; }

 private:
  TCanvas& FReal;
  const TFont FRealFont;
};

class TRenderer {
 public:
  explicit TRenderer(const TOptions& Options) : FOptions(Options) {
    TBitmap Window;
    Window.Canvas().Font = Options.Font;
    FSurface = CreateScreenBitmap(Window.Canvas());
  }

  // Renders formula Number (from 1). Its picture may still be on its way to its
  // file: CommitPictures completes it.
  void Run(const std::string& Text, std::size_t Number) {
    if (FOptions.Linear || FOptions.Latex || FOptions.MathML || FOptions.Box || FOptions.Ops)
      Print(Text);
    if (!FOptions.Output.empty()) SavePicture(Text, OutputName(FOptions.Output, Number), Number);
  }

  // Tells why formula Number has no picture, after what the formulas before it
  // have to tell.
  void Fail(std::size_t Number, const std::string& Why) {
    TOnItsWay Failure;
    Failure.Number = Number;
    Failure.Why = Why;
    FOnItsWay.push_back(std::move(Failure));
  }

  // Puts every picture so far into its file and tells, in the formulas' order,
  // why any failed. False when any picture so far failed.
  bool CommitPictures() {
    Advance(0);
    CommitFiles();
    return FAllWell;
  }

 private:
  // The texts asked for; at a scale the box and the marks are the picture's pixels.
  void Print(const std::string& Text) {
    std::ostringstream Ops;
    std::string Linear;
    // The texts are the measures and the marks asked for, never pixels: the
    // marks are recorded and go no further, and no surface is touched.
    TMeasuringCanvas Measures(FSurface->Canvas());
    TRecordingCanvas Recorder(Measures, Ops);
    TCanvas& Device = FOptions.Ops ? static_cast<TCanvas&>(Recorder) : Measures;
    TBitmap Measure;
    Measure.Canvas().Font = FOptions.Font;
    TScaledCanvas Scaled(Measure.Canvas(), Device, FOptions.Style.Scale);
    TCanvas& Target = FOptions.Style.Scale == 1 ? Device : Scaled;
    const std::optional<TRect> Rect =
        TypesetFormula(Text, Target, FOptions.Params, FOptions.Linear ? &Linear : nullptr);
    const auto Side = [&](std::int32_t Length) {
      return std::to_string(ScaledLength(Length, FOptions.Style.Scale));
    };
    const std::string Box = Rect ? Side(RectWidth(*Rect)) + ' ' + Side(RectHeight(*Rect)) : "none";
    if (FOptions.Linear) std::cout << Linear << '\n';
    if (FOptions.Latex) std::cout << LineToLatex(Text) << '\n';
    if (FOptions.MathML) std::cout << LineToMathML(Text) << '\n';
    if (FOptions.Box) std::cout << Box << '\n';
    if (FOptions.Ops) std::cout << Ops.str() << "end " << Box << '\n';
  }

  static void Tell(std::size_t Number, const std::string& Why) {
    std::cerr << "quorvel-render: formula " << Number << ": " << Why << '\n';
  }

  // A picture on its way to its file, in the formulas' order: being encoded
  // (Encoding), its bytes ready (Bytes), or a failure to tell (Why); then, in
  // FWritten, its file pending in FFiles (File) or the failure.
  struct TOnItsWay {
    std::size_t Number = 0;
    std::string File;
    std::future<QByteArray> Encoding;
    QByteArray Bytes;
    std::string Why;
  };

  // The picture as the copy button takes it, or its SVG.
  void SavePicture(const std::string& Text, const std::string& File, std::size_t Number) {
    if (FOptions.Format == TPictureFormat::Svg) {
      TRect Box;
      const std::optional<std::string> Svg =
          FormulaSvg(Text, FOptions.Font, FOptions.Style, FOptions.Params, &Box);
      if (!Svg) return Fail(Number, "no formula to draw");
      if (RectWidth(Box) <= 0 || RectHeight(Box) <= 0) return Fail(Number, "the picture is empty");
      TOnItsWay Document;
      Document.Number = Number;
      Document.File = File;
      Document.Bytes = QByteArray(Svg->data(), qsizetype(Svg->size()));
      return Queue(std::move(Document));
    }
    TPicture Picture = RenderPicture(*FSurface, Text, FOptions.Style, FOptions.Params);
    if (Picture.Image.isNull()) return Fail(Number, Picture.Error);
    if (!FEncoder) {
      // The encoders allocate from the main thread's arena: what a large formula
      // freed is there for them, as it was when the main thread encoded.
      mallopt(M_ARENA_MAX, 1);
      // More than three gain little: the drawing and the files stay on this thread.
      FEncoder = std::make_unique<TPngEncoder>(
          std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1);
    }
    TOnItsWay OnItsWay;
    OnItsWay.Number = Number;
    OnItsWay.File = File;
    OnItsWay.Encoding = FEncoder->Encode(std::move(Picture.Image), FOptions.Style.Scale,
                                         FOptions.EmbedSource ? std::optional(Text) : std::nullopt);
    Queue(std::move(OnItsWay));
  }

  void Queue(TOnItsWay&& Picture) {
    FOnItsWay.push_back(std::move(Picture));
    Advance(PicturesInFlight);
  }

  // Delivers the oldest pictures until no more than Limit are on their way.
  void Advance(std::size_t Limit) {
    while (FOnItsWay.size() > Limit) {
      TOnItsWay Picture = std::move(FOnItsWay.front());
      FOnItsWay.pop_front();
      Deliver(std::move(Picture));
    }
  }

  // A failure told after those of the written pictures before it.
  void Told(TOnItsWay&& Picture, const std::string& Why) {
    FAllWell = false;
    if (FWritten.empty()) return Tell(Picture.Number, Why);
    Picture.File.clear();
    Picture.Why = Why;
    FWritten.push_back(std::move(Picture));
  }

  void Deliver(TOnItsWay&& Picture) {
    if (!Picture.Why.empty()) return Told(std::move(Picture), Picture.Why);
    if (Picture.Encoding.valid()) {
      try {
        Picture.Bytes = Picture.Encoding.get();
      } catch (const std::bad_alloc&) {
        return Told(std::move(Picture), "not enough memory to typeset it");
      }
      if (Picture.Bytes.isEmpty())
        return Told(std::move(Picture), "the picture could not be encoded");
    }
    const std::string& File = Picture.File;
    if (File != "-" && IsFileOrNone(File)) {
      FWritten.reserve(FWritten.size() + 1);  // the write and its record go together
      const TFileResult Written = FFiles.Write(File, Picture.Bytes.toStdString());
      if (!Written.Ok()) {
        return Told(std::move(Picture),
                    "cannot write \"" + File + "\": " + std::strerror(Written.Error));
      }
      Picture.Bytes.clear();
      FWritten.push_back(std::move(Picture));
      if (FFiles.Pending() >= PicturesPerFlush) CommitFiles();
      return;
    }
    CommitFiles();
    if (File == "-") {
      std::cout.write(Picture.Bytes.constData(), Picture.Bytes.size());
      std::cout.flush();
      if (!std::cout) Told(std::move(Picture), "cannot write the picture to standard output");
      return;
    }
    const std::string Reason = WriteInPlace(File, Picture.Bytes.toStdString());
    if (!Reason.empty()) Told(std::move(Picture), "cannot write \"" + File + "\": " + Reason);
  }

  // Completes the written pictures' files and tells what failed, in order.
  void CommitFiles() {
    const std::vector<TOnItsWay> Written = std::exchange(FWritten, {});
    const std::vector<TFileResult> Results = FFiles.Commit();
    std::size_t Next = 0;
    for (const TOnItsWay& Picture : Written) {
      if (Picture.File.empty()) {
        Tell(Picture.Number, Picture.Why);
      } else if (const TFileResult& Result = Results.at(Next++); !Result.Ok()) {
        Tell(Picture.Number,
             "cannot write \"" + Picture.File + "\": " + std::strerror(Result.Error));
        FAllWell = false;
      }
    }
  }

  const TOptions& FOptions;
  std::unique_ptr<TBitmap> FSurface;
  std::unique_ptr<TPngEncoder> FEncoder;  // made for the first PNG
  std::deque<TOnItsWay> FOnItsWay;
  std::vector<TOnItsWay> FWritten;
  TAtomicWrites FFiles;
  bool FAllWell = true;
};

// --source: prints the formula kept inside a picture.
int PrintSource(const std::string& File) {
  std::ifstream In(File, std::ios::binary);
  std::ostringstream Bytes;
  Bytes << In.rdbuf();
  if (!In) {
    std::cerr << "quorvel-render: cannot read \"" << File << "\"\n";
    return 1;
  }
  std::string Formula;
  switch (PictureFormula(Bytes.str(), Formula)) {
    case TPictureSource::Found:
      std::cout << Formula << '\n';
      std::cout.flush();
      return std::cout ? 0 : 1;
    case TPictureSource::Missing:
      std::cerr << "quorvel-render: \"" << File << "\" keeps no formula\n";
      return 1;
    case TPictureSource::Damaged:
      break;
  }
  std::cerr << "quorvel-render: \"" << File << "\" is no PNG or SVG picture, or a damaged one\n";
  return 1;
}

// Checks what the options ask for against the formulas; a usage error or empty.
std::string CheckOutput(TOptions& Options) {
  if (Options.Output.empty()) return {};
  const std::optional<TPictureFormat> Format = OutputFormat(Options.Output, Options.Format);
  if (!Format) {
    return "-o wants a name ending in .png or .svg, or --format png|svg, got \"" + Options.Output +
           "\"";
  }
  Options.Format = Format;
  if (Options.Output == "-") {
    if (Options.Formulas.size() > 1) return "-o - takes one formula";
    if (Options.Linear || Options.Latex || Options.MathML || Options.Box || Options.Ops) {
      return "-o - leaves standard output to the picture: no --linear, --latex, --mathml, "
             "--box or --ops";
    }
  } else if (Options.Formulas.size() > 1 && Options.Output.find("%d") == std::string::npos) {
    return "with several formulas the file name must hold %d";
  }
  return {};
}

int UsageError(const std::string& Reason) {
  std::cerr << "quorvel-render: " << Reason << "\nTry 'quorvel-render --help' for more.\n";
  return 2;
}

// Qt's warnings (a missing runtime folder and the like) are no concern of a
// script reading our output; errors still show.
void QuietMessages(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
  if (Type == QtCriticalMsg || Type == QtFatalMsg) {
    std::cerr << "quorvel-render: " << Message.toStdString() << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  TOptions Options;
  try {
    if (!ParseArguments(argc, argv, Options)) return 0;
  } catch (const TUsageError& E) {
    return UsageError(E.Reason);
  }
  if (!Options.Source.empty() && Options.FromArguments) {
    return UsageError("--source takes no formulas");
  }
  if (!Options.Source.empty()) return PrintSource(Options.Source);
  if (!Options.FromArguments) {
    std::string Input, Reason;
    try {
      Reason = ReadStandardInput(Input);
      std::istringstream Lines(Input);
      if (Reason.empty()) Options.Formulas = ReadLines(Lines);
    } catch (const std::bad_alloc&) {
      Reason = "not enough memory";
    }
    if (!Reason.empty()) {
      std::cerr << "quorvel-render: cannot read the standard input: " << Reason << '\n';
      return 1;
    }
  }
  if (const std::string Reason = CheckOutput(Options); !Reason.empty()) return UsageError(Reason);
  if (!Options.Latex && !Options.MathML && !Options.Box && !Options.Ops && Options.Output.empty())
    Options.Linear = true;

  // No window system is ever needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietMessages);
  // Qt sees the program's name alone: every other argument is ours, and a
  // formula such as "-platform" or "-platformpluginpath" must not reach Qt as
  // an option of its own.
  int QtArgc = std::min(argc, 1);
  QGuiApplication App(QtArgc, argv);
  InstallFontSubstitutions();

  TRenderer Renderer(Options);
  const std::size_t Count = Options.Formulas.size();
  const bool Progress = Count > ProgressFrom && !Options.Output.empty() && Options.Output != "-" &&
                        isatty(STDERR_FILENO);
  for (std::size_t I = 0; I < Count; ++I) {
    try {
      Renderer.Run(Options.Formulas[I], I + 1);
    } catch (const std::bad_alloc&) {
      // Only this formula's tree and picture are lost; unwinding freed them.
      Renderer.Fail(I + 1, "not enough memory to typeset it");
    }
    if (Progress && ((I + 1) % 100 == 0 || I + 1 == Count)) {
      Renderer.CommitPictures();
      std::cerr << "\rquorvel-render: " << I + 1 << " of " << Count << " pictures"
                << (I + 1 == Count ? "\n" : "") << std::flush;
    }
  }
  const bool AllWell = Renderer.CommitPictures();
  std::cout.flush();
  if (!std::cout) {
    // Output that never arrived (a full disk, a closed pipe) is no success.
    std::cerr << "quorvel-render: cannot write the output\n";
    return 1;
  }
  return AllWell ? 0 : 1;
}
