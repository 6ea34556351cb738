// The main window's cost with a long line in the formula box, on Qt's offscreen
// platform: a typed key (press and release through the event system, the render the
// release makes, and the repaints that follow), caret moves, one repaint of the
// caret as its blink makes it, and the share of a core the window takes while it
// waits for the user.
//
// Mem1 holds three lines: "(a+b)^2", the long line "a+a+...+a" of the case's
// length, "x/y". The caret stands at the end of the long line ("long" cases) or at
// the end of the last line with the long line visible above it ("short").

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QEventLoop>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "Application.h"
#include "Graph.h"
#include "Layout.h"
#include "MainForm.h"
#include "QtFont.h"
#include "TestFolder.h"

namespace {

enum TCaretLine { LongLine = 0, ShortLine = 1 };

std::string LongFormula(std::int64_t Length) {
  std::string Text;
  Text.reserve(static_cast<std::size_t>(Length));
  while (static_cast<std::int64_t>(Text.size()) + 2 <= Length) Text += "a+";
  Text += 'a';
  return Text;
}

// One main window per case, kept for the whole run (building one on a long line is
// itself slow); each in a folder of its own, so the data file it writes at the end
// goes nowhere else.
class TWindow {
 public:
  TWindow(std::int64_t Length, TCaretLine Caret) : Here(Folder.Path()) {
    TBaseForm::SetSettingsFileName(Folder / "quorvel.ini");
    Form = std::make_unique<TMainForm>();
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get())) throw std::runtime_error("window not shown");
    Form->activateWindow();
    Form->Mem1->setFocus();
    const std::string Text = "(a+b)^2\n" + LongFormula(Length) + "\nx/y";
    Form->Mem1->setPlainText(QString::fromStdString(Text));
    PlaceCaret(Caret);
  }
  // The caret at the end of its line, rendered, the window painted.
  void PlaceCaret(TCaretLine Caret) {
    QTextCursor Cursor(Form->Mem1->document()->findBlockByNumber(Caret == LongLine ? 1 : 2));
    Cursor.movePosition(QTextCursor::EndOfBlock);
    Form->Mem1->setTextCursor(Cursor);
    Form->RenderCurrentLine();
    Settle();
  }
  ~TWindow() {
    Form.reset();
    TBaseForm::SetSettingsFileName("");
  }

  // Handles every posted event: layouts, paints.
  static void Settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  TTestFolder Folder;
  TInFolder Here;
  std::unique_ptr<TMainForm> Form;
};

TWindow& Window(std::int64_t Length, TCaretLine Caret) {
  static std::map<std::pair<std::int64_t, int>, std::unique_ptr<TWindow>> Windows;
  std::unique_ptr<TWindow>& Slot = Windows[{Length, Caret}];
  // One window at a time: the previous case's window is closed first.
  if (!Slot) {
    Windows.clear();
    Windows[{Length, Caret}] = std::make_unique<TWindow>(Length, Caret);
  }
  TWindow& W = *Windows[{Length, Caret}];
  W.PlaceCaret(Caret);
  return W;
}

// A key typed at the caret and a key deleting it again, by turns: one key per
// iteration, the text's length stays.
void BM_TypedKey(benchmark::State& State) {
  TWindow& W = Window(State.range(0), static_cast<TCaretLine>(State.range(1)));
  bool Type = true;
  for (auto _ : State) {
    QTest::keyClick(W.Form->Mem1, Type ? Qt::Key_A : Qt::Key_Backspace);
    TWindow::Settle();
    Type = !Type;
  }
}

// The same with Mem2's page ("STR") shown, where the linear text is drawn too.
void BM_TypedKeyLinearShown(benchmark::State& State) {
  TWindow& W = Window(State.range(0), static_cast<TCaretLine>(State.range(1)));
  W.Form->Page12->setCurrentWidget(W.Form->Tab12);
  TWindow::Settle();
  bool Type = true;
  for (auto _ : State) {
    QTest::keyClick(W.Form->Mem1, Type ? Qt::Key_A : Qt::Key_Backspace);
    TWindow::Settle();
    Type = !Type;
  }
  W.Form->Page12->setCurrentWidget(W.Form->Tab11);
}

// The edit box's own part of a typed key: the press alone, which edits, lays the
// line out again and repaints, with no release and so no render.
void BM_KeyPressOnly(benchmark::State& State) {
  TWindow& W = Window(State.range(0), static_cast<TCaretLine>(State.range(1)));
  bool Type = true;
  for (auto _ : State) {
    QTest::keyPress(W.Form->Mem1, Type ? Qt::Key_A : Qt::Key_Backspace);
    TWindow::Settle();
    Type = !Type;
  }
}

// The release of a typed key alone, the press made before the clock runs and its
// repaints left pending: the render and the paint box's paint at once (the edit
// box's pending repaints wait for the event loop).
void BM_KeyRelease(benchmark::State& State) {
  TWindow& W = Window(State.range(0), static_cast<TCaretLine>(State.range(1)));
  bool Type = true;
  for (auto _ : State) {
    State.PauseTiming();
    const Qt::Key Key = Type ? Qt::Key_A : Qt::Key_Backspace;
    QTest::keyPress(W.Form->Mem1, Key);
    State.ResumeTiming();
    QTest::keyRelease(W.Form->Mem1, Key);
    TWindow::Settle();
    Type = !Type;
  }
}

// Home and End by turns, or Left and Right by turns.
void BM_CaretMove(benchmark::State& State, Qt::Key First, Qt::Key Second) {
  TWindow& W = Window(State.range(0), static_cast<TCaretLine>(State.range(1)));
  bool Forth = true;
  for (auto _ : State) {
    QTest::keyClick(W.Form->Mem1, Forth ? First : Second);
    TWindow::Settle();
    Forth = !Forth;
  }
}

// What the caret's blink asks for: the caret's rectangle repainted.
void BM_CaretBlink(benchmark::State& State) {
  TWindow& W = Window(State.range(0), static_cast<TCaretLine>(State.range(1)));
  for (auto _ : State) {
    W.Form->Mem1->viewport()->update(W.Form->Mem1->cursorRect());
    TWindow::Settle();
  }
}

// The render of the caret's line alone, as a key release makes it after an edit:
// a parameter that no drawing of these lines reads changes by turns, so that no
// render is left out as one of an unchanged line would be.
void BM_RenderCurrentLine(benchmark::State& State) {
  TWindow& W = Window(State.range(0), static_cast<TCaretLine>(State.range(1)));
  TLayoutParams& Params = W.Form->View.Params;
  const TLayoutParams Kept = Params;
  for (auto _ : State) {
    Params.RootTick = Params.RootTick == Kept.RootTick ? Kept.RootTick + 1 : Kept.RootTick;
    W.Form->RenderCurrentLine();
    TWindow::Settle();
  }
  Params = Kept;
  State.counters["line_bytes"] = static_cast<double>(W.Form->CurrentLine().size());
  State.counters["formula_width"] = RectWidth(W.Form->FormulaRect);
}

double ProcessSeconds() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
         static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
}

// The event loop left alone for three seconds, the caret blinking: "cpu_share" is
// the processor time the process took over that time.
void BM_Idle(benchmark::State& State) {
  TWindow& W = Window(State.range(0), static_cast<TCaretLine>(State.range(1)));
  double Share = 0;
  for (auto _ : State) {
    W.Form->Mem1->setFocus();
    const double Start = ProcessSeconds();
    const auto Wall = std::chrono::steady_clock::now();
    QEventLoop Loop;
    QTimer::singleShot(3000, &Loop, &QEventLoop::quit);
    Loop.exec();
    const std::chrono::duration<double> Elapsed = std::chrono::steady_clock::now() - Wall;
    Share = (ProcessSeconds() - Start) / Elapsed.count();
  }
  State.counters["cpu_share"] = Share;
}

void Cases(benchmark::internal::Benchmark* Bench) {
  Bench->ArgNames({"length", "caret"});
  for (std::int64_t Length : {100'000, 1'000'000})
    for (int Caret : {LongLine, ShortLine}) Bench->Args({Length, Caret});
  Bench->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_TypedKey)->Apply(Cases);
BENCHMARK(BM_TypedKeyLinearShown)->Apply(Cases);
BENCHMARK(BM_KeyPressOnly)->Apply(Cases);
BENCHMARK(BM_KeyRelease)->Apply(Cases);
BENCHMARK_CAPTURE(BM_CaretMove, HomeEnd, Qt::Key_Home, Qt::Key_End)->Apply(Cases);
BENCHMARK_CAPTURE(BM_CaretMove, LeftRight, Qt::Key_Left, Qt::Key_Right)->Apply(Cases);
BENCHMARK(BM_CaretBlink)->Apply(Cases);
BENCHMARK(BM_RenderCurrentLine)->Apply(Cases);
BENCHMARK(BM_Idle)->Apply(Cases)->Iterations(1);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication Application(argc, argv);
  QApplication::setApplicationName("Quorvel");
  InstallFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
