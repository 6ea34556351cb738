// A render as the main window does it: clear the paint box's area of the
// screen-sized surface, RenderFormula, copy the paint box's area out. The
// baseline draws the very marks of each render with no parsing or layout.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Graph.h"
#include "Layout.h"
#include "QtFont.h"
#include "Render.h"

namespace {

const TRect kPaintBox{0, 0, 279, 90};

struct TSurfaces {
  TSurfaces() {
    TBitmap window;
    Surface = CreateScreenBitmap(window.Canvas());
  }
  std::unique_ptr<TBitmap> Surface;
  TBitmap PaintBox{279, 90};
};

TSurfaces& Surfaces() {
  static TSurfaces surfaces;
  return surfaces;
}

void BM_Render(benchmark::State& state, const std::string& formula) {
  TSurfaces& s = Surfaces();
  TCanvas& canvas = s.Surface->Canvas();
  std::string linear;
  TRect rect;
  for (auto _ : state) {
    ClearCanvasRect(canvas, kPaintBox);
    linear.clear();
    rect = kPaintBox;
    RenderFormula(formula, linear, canvas, rect);
    CopyCanvasRect(canvas, s.PaintBox.Canvas(), kPaintBox, 0, 0);
    benchmark::DoNotOptimize(rect);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(formula.size()));
  state.counters["width"] = RectWidth(rect);
  state.counters["height"] = RectHeight(rect);
}

// One mark of a render, as the typesetter asked for it.
struct TMark {
  enum TKind { Text, Line, Bezier } Kind;
  TPoint P[4];
  std::string S;
};

// Passes every call on and keeps the marks.
class TMarkRecorder : public TCanvas {
 public:
  explicit TMarkRecorder(TCanvas& real) : Real(real) { Font = real.Font; }
  std::int32_t TextWidth(const std::string& t) override { return Real.TextWidth(t); }
  std::int32_t TextHeight(const std::string& t) override { return Real.TextHeight(t); }
  void TextOut(std::int32_t x, std::int32_t y, const std::string& t) override {
    Marks.push_back({TMark::Text, {{x, y}}, t});
  }
  void MoveTo(std::int32_t x, std::int32_t y) override { Pen = {x, y}; }
  void LineTo(std::int32_t x, std::int32_t y) override {
    Marks.push_back({TMark::Line, {Pen, {x, y}}, {}});
    Pen = {x, y};
  }
  void PolyBezier(const TPoint (&p)[4]) override {
    Marks.push_back({TMark::Bezier, {p[0], p[1], p[2], p[3]}, {}});
  }
  void FillRect(const TRect&) override {}
  void CopyRect(const TRect&, TCanvas&, const TRect&) override {}
  std::vector<TMark> Marks;

 private:
  TCanvas& Real;
  TPoint Pen;
};

void BM_Baseline(benchmark::State& state, const std::string& formula) {
  TSurfaces& s = Surfaces();
  TCanvas& canvas = s.Surface->Canvas();
  TMarkRecorder recorder(canvas);
  std::string linear;
  TRect rect = kPaintBox;
  RenderFormula(formula, linear, recorder, rect);
  for (auto _ : state) {
    ClearCanvasRect(canvas, kPaintBox);
    for (const TMark& m : recorder.Marks) {
      switch (m.Kind) {
        case TMark::Text:
          canvas.TextOut(m.P[0].X, m.P[0].Y, m.S);
          break;
        case TMark::Line:
          DrawSegment(canvas, m.P[0], m.P[1]);
          break;
        case TMark::Bezier:
          canvas.PolyBezier({m.P[0], m.P[1], m.P[2], m.P[3]});
          break;
      }
    }
    CopyCanvasRect(canvas, s.PaintBox.Canvas(), kPaintBox, 0, 0);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(formula.size()));
  state.counters["marks"] = static_cast<double>(recorder.Marks.size());
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Sum(int terms) { return "a" + Repeat("+a", terms - 1); }

// 1/(1+1/(1+ ... 1/(1+x) ... ))
std::string ContinuedFraction(int depth) {
  return Repeat("1/(1+", depth) + "x" + std::string(depth, ')');
}

void Register(const std::string& name, const std::string& formula) {
  benchmark::RegisterBenchmark(("BM_Render/" + name).c_str(), BM_Render, formula)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BM_Baseline/" + name).c_str(), BM_Baseline, formula)
      ->Unit(benchmark::kMicrosecond);
}

void RegisterAll() {
  Register("a+b", "a+b");
  Register("(a+b)^2", "(a+b)^2");
  Register("quadratic", "-b+|(b^2-4*a*c)/(2*a)");
  Register("mixed40", "x=(-b+|(b^2-4*a*c))/(2*a)-(p+q)^2*r/s^-n");
  for (int n : {10, 100, 1000, 10000}) Register("sum/" + std::to_string(n), Sum(n));
  for (int n : {10, 100, 1000}) Register("fraction/" + std::to_string(n), ContinuedFraction(n));
  for (int n : {1000, 10000, 100000}) {
    Register("roots/" + std::to_string(n), std::string(n, '|') + "x");
    Register("negations/" + std::to_string(n), std::string(n, '-') + "x");
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InstallFontSubstitutions();
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
