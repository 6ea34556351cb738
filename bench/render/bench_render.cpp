// A render as the main window does it on every key release: clear the paint
// box's area of the screen-sized surface, RenderFormula, copy the paint box's
// area out. The baseline draws the very marks of the same renders through the
// same canvas (and so the same glyph runs) with no parsing or layout: the cost
// of the pixels alone.
//
//   typical             36 small and medium formulas, rendered in turn
//   sum/N               a+a+...+a, N terms
//   distinct/N          x1+x2+...+xN, N distinct operands
//   quotients/N         1/2/3/.../N
//   <shape>/N           each deep shape, N levels
//
// Time per formula; the counter "marks" is the number of marks a render draws.
// `--typical-formulas` prints the typical formulas, one a line, and exits.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Graph.h"
#include "Layout.h"
#include "MarkRecorder.h"
#include "QtFont.h"
#include "Render.h"

namespace {

const TRect PaintBox{0, 0, 279, 90};

struct TSurfaces {
  TSurfaces() {
    TBitmap Window;
    Surface = CreateScreenBitmap(Window.Canvas());
  }
  std::unique_ptr<TBitmap> Surface;
  TBitmap PaintBox{279, 90};
};

TSurfaces& Surfaces() {
  static TSurfaces Shared;
  return Shared;
}

void BM_Render(benchmark::State& State, const std::vector<std::string>& Formulas) {
  TSurfaces& S = Surfaces();
  TCanvas& Canvas = S.Surface->Canvas();
  std::string Linear;
  TRect Rect;
  // The window renders the caret's line again on every key: what a line's
  // first render measures and shapes is there for the next.
  for (const std::string& Formula : Formulas) RenderFormula(Formula, Linear, Canvas, Rect);
  for (auto _ : State) {
    for (const std::string& Formula : Formulas) {
      ClearCanvasRect(Canvas, PaintBox);
      Linear.clear();
      Rect = PaintBox;
      RenderFormula(Formula, Linear, Canvas, Rect);
      CopyCanvasRect(Canvas, S.PaintBox.Canvas(), PaintBox, 0, 0);
      benchmark::DoNotOptimize(Rect);
    }
  }
  std::int64_t Bytes = 0;
  for (const std::string& Formula : Formulas) Bytes += static_cast<std::int64_t>(Formula.size());
  State.SetBytesProcessed(State.iterations() * Bytes);
  State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(Formulas.size()));
}

void BM_Baseline(benchmark::State& State, const std::vector<std::string>& Formulas) {
  TSurfaces& S = Surfaces();
  TCanvas& Canvas = S.Surface->Canvas();
  std::vector<std::vector<TMark>> Marks;
  std::size_t Count = 0;
  for (const std::string& Formula : Formulas) {
    TMarkRecorder Recorder(Canvas);
    std::string Linear;
    TRect Rect = PaintBox;
    RenderFormula(Formula, Linear, Recorder, Rect);
    Count += Recorder.Marks.size();
    Marks.push_back(std::move(Recorder.Marks));
  }
  const auto Replay = [&] {
    for (const std::vector<TMark>& Render : Marks) {
      ClearCanvasRect(Canvas, PaintBox);
      for (const TMark& M : Render) {
        switch (M.Kind) {
          case TMark::Text:
            Canvas.TextOut(M.X1, M.Y1, M.S);
            break;
          case TMark::Line:
            DrawSegment(Canvas, {M.X1, M.Y1}, {M.X2, M.Y2});
            break;
          case TMark::Bezier:
            Canvas.PolyBezier({{M.X1, M.Y1}, {M.X2, M.Y2}, {M.X3, M.Y3}, {M.X4, M.Y4}});
            break;
          case TMark::Fill:
          case TMark::Copy:
            break;  // a render asks for neither
        }
      }
      CopyCanvasRect(Canvas, S.PaintBox.Canvas(), PaintBox, 0, 0);
    }
  };
  // Once before the clock runs, as a render has its first render before it.
  Replay();
  for (auto _ : State) Replay();
  State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(Formulas.size()));
  State.counters["marks"] = static_cast<double>(Count) / static_cast<double>(Formulas.size());
}

// What a render costs beyond its pixels: parse, linear text, layout and the
// drawing walk, on a canvas that measures as the surface does and draws nothing.
void BM_Typeset(benchmark::State& State, const std::vector<std::string>& Formulas) {
  TSurfaces& S = Surfaces();
  // The surface's bounds, so that the walk leaves out what a render leaves out.
  TMeasuringCanvas Canvas(S.Surface->Canvas(), TForwardedStyle::Targets);
  std::string Linear;
  TRect Rect;
  for (const std::string& Formula : Formulas) RenderFormula(Formula, Linear, Canvas, Rect);
  for (auto _ : State) {
    for (const std::string& Formula : Formulas) {
      Linear.clear();
      RenderFormula(Formula, Linear, Canvas, Rect);
      benchmark::DoNotOptimize(Rect);
    }
  }
  State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(Formulas.size()));
}

// Head followed by Tail (GCC 12 warns wrongly about "a" + a std::string).
std::string Then(std::string Head, const std::string& Tail) {
  Head += Tail;
  return Head;
}

std::string Repeat(const std::string& Piece, int Times) {
  std::string Out;
  Out.reserve(Piece.size() * static_cast<std::size_t>(Times));
  for (int I = 0; I < Times; ++I) Out += Piece;
  return Out;
}

std::string Numbered(const std::string& Prefix, const std::string& Sign, int Terms) {
  std::string Out = Prefix + "1";
  for (int I = 2; I <= Terms; ++I) Out += Sign + Prefix + std::to_string(I);
  return Out;
}

const std::vector<std::string> Typical = {
    "a+b",
    "(a+b)^2",
    "-b+|(b^2-4*a*c)/(2*a)",
    "x=(-b+|(b^2-4*a*c))/(2*a)-(p+q)^2*r/s^-n",
    "E=m*c^2",
    "a^2+b^2=c^2",
    "sin(x)^2+cos(x)^2=1",
    "1/2+1/3+1/6=1",
    "(x+1)*(x-1)=x^2-1",
    "f(x)=a*x^2+b*x+c",
    "|2",
    "|(x^2+y^2)",
    "e^(i*pi)+1=0",
    "(a+b)/(c+d)",
    "1/(1+1/(1+1/(1+x)))",
    "F=G*m1*m2/r^2",
    "v=v0+a*t",
    "s=v0*t+a*t^2/2",
    "P(A|B)=P(B|A)*P(A)/P(B)",
    "n!/(k!*(n-k)!)",
    "(1+1/n)^n",
    "x1+x2+x3+x4+x5",
    "-(a-b)*(c+d)",
    "a/b/c/d",
    "2^3^2",
    "2^(3^2)",
    "T=2*pi*|(l/g)",
    "R=1/(1/R1+1/R2)",
    "y=m*x+b",
    "A=pi*r^2",
    "(a*b)^n=a^n*b^n",
    "log(x*y)=log(x)+log(y)",
    "PV=n*R*T",
    "a--b",
    "|x+1",
    "z=|(x^2+y^2)/(2*x*y)",
};

void Register(const std::string& Name, const std::vector<std::string>& Formulas) {
  benchmark::RegisterBenchmark(("BM_Render/" + Name).c_str(), BM_Render, Formulas)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BM_Baseline/" + Name).c_str(), BM_Baseline, Formulas)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BM_Typeset/" + Name).c_str(), BM_Typeset, Formulas)
      ->Unit(benchmark::kMicrosecond);
}

void Register(const std::string& Name, const std::string& Formula) {
  Register(Name, std::vector<std::string>{Formula});
}

// The deep shapes, each nesting one level per repetition.
struct TShape {
  const char* Name;
  std::string (*Make)(int Depth);
};

const TShape Shapes[] = {
    {"fractions", [](int N) { return Then("a", Repeat("/b", N)); }},  // ((a/b)/b)/b...
    {"continued", [](int N) { return Repeat("1/(1+", N) + "x" + Repeat(")", N); }},
    {"powers", [](int N) { return Then("a", Repeat("^b", N)); }},  // ((a^b)^b)^b...
    {"exponents", [](int N) { return Repeat("a^(", N) + "b" + Repeat(")", N); }},
    {"roots", [](int N) { return Repeat("|", N) + "x"; }},
    {"parentheses", [](int N) { return Repeat("a*(", N) + "b" + Repeat(")", N); }},
    {"differences", [](int N) { return Repeat("a-(", N) + "b" + Repeat(")", N); }},
    {"signs", [](int N) { return Repeat("-", N) + "x"; }},
};

void RegisterAll() {
  Register("typical", Typical);
  Register("a+b", "a+b");
  Register("quadratic", "-b+|(b^2-4*a*c)/(2*a)");
  for (int N : {1000, 10000, 100000}) {
    const std::string Size = std::to_string(N);
    Register("sum/" + Size, Then("a", Repeat("+a", N - 1)));
    Register("distinct/" + Size, Numbered("x", "+", N));
    Register("quotients/" + Size, Numbered("", "/", N));
  }
  for (const TShape& Shape : Shapes) {
    for (int N : {1000, 10000, 100000}) {
      Register(std::string(Shape.Name) + "/" + std::to_string(N), Shape.Make(N));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The typical formulas, one a line, for a peer to be timed on the same corpus.
  if (argc == 2 && std::string(argv[1]) == "--typical-formulas") {
    for (const std::string& Formula : Typical) std::cout << Formula << '\n';
    return 0;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  InstallFontSubstitutions();
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
