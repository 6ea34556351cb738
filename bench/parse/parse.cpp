// Parse, print and free of long lines of the shapes that nest deepest or run
// longest. Each reports its complexity in the line's length, which should be
// linear: no rule re-reads the line or walks the tree more than once.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "LinearText.h"
#include "Tokenizer.h"

namespace {

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A line of about `bytes` bytes of one shape.
using TShape = std::string (*)(std::size_t bytes);

std::string Parentheses(std::size_t bytes) {
  return Repeat("(", bytes / 2) + "a" + Repeat(")", bytes / 2);
}
std::string MinusSigns(std::size_t bytes) { return Repeat("-", bytes - 1) + "a"; }
std::string Powers(std::size_t bytes) { return "a" + Repeat("^a", bytes / 2); }
std::string Sum(std::size_t bytes) { return "x1" + Repeat("+x1", bytes / 3); }
std::string NestedProducts(std::size_t bytes) { return Repeat("a*(", bytes / 3) + "b"; }
// Every rule at once, nesting one level deeper every 16 bytes.
std::string Mixed(std::size_t bytes) { return Repeat("-(a+b*|c)^2/(x1+", bytes / 16) + "y"; }

void ParsePrintFree(benchmark::State& state, TShape shape) {
  const std::string line = shape(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    TTokenizer tokens(line);
    std::unique_ptr<TNode> root = tokens.Parse();
    std::string text = NodeToText(root.get());
    benchmark::DoNotOptimize(text.data());
    root.reset();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
  state.SetComplexityN(state.range(0));
}

#define QUORVEL_SHAPE(name)                     \
  BENCHMARK_CAPTURE(ParsePrintFree, name, name) \
      ->RangeMultiplier(10)                     \
      ->Range(1000, 1000000)                    \
      ->Unit(benchmark::kMillisecond)           \
      ->Complexity(benchmark::oN)

QUORVEL_SHAPE(Parentheses);
QUORVEL_SHAPE(MinusSigns);
QUORVEL_SHAPE(Powers);
QUORVEL_SHAPE(Sum);
QUORVEL_SHAPE(NestedProducts);
QUORVEL_SHAPE(Mixed);

}  // namespace
