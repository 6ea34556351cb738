// Parse, print and free of long lines of the shapes that nest deepest or run
// longest, at 10^3 to 10^6 bytes. Compare bytes_per_second across the sizes of
// one shape: it stays level when no rule re-reads the line or walks the tree
// more than once, and when a longer line costs no more per byte in memory.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "LinearText.h"
#include "Tokenizer.h"

namespace {

// Head followed by Tail (GCC 12 warns wrongly about "a" + a std::string).
std::string Then(std::string Head, const std::string& Tail) {
  Head += Tail;
  return Head;
}

std::string Repeat(const std::string& Piece, std::size_t Times) {
  std::string Out;
  Out.reserve(Piece.size() * Times);
  for (std::size_t I = 0; I < Times; ++I) Out += Piece;
  return Out;
}

// A line of about `Bytes` bytes of one shape.
using TShape = std::string (*)(std::size_t Bytes);

std::string Parentheses(std::size_t Bytes) {
  return Repeat("(", Bytes / 2) + "a" + Repeat(")", Bytes / 2);
}
std::string MinusSigns(std::size_t Bytes) { return Repeat("-", Bytes - 1) + "a"; }
std::string Powers(std::size_t Bytes) { return Then("a", Repeat("^a", Bytes / 2)); }
std::string Sum(std::size_t Bytes) { return Then("a", Repeat("+a", Bytes / 2)); }
std::string DistinctSum(std::size_t Bytes) {
  std::string Out = "x1";
  for (std::size_t I = 2; Out.size() < Bytes; ++I) Out += "+x" + std::to_string(I);
  return Out;
}
std::string NestedProducts(std::size_t Bytes) { return Repeat("a*(", Bytes / 3) + "b"; }
// Every rule at once, nesting one level deeper every 16 bytes.
std::string Mixed(std::size_t Bytes) { return Repeat("-(a+b*|c)^2/(x1+", Bytes / 16) + "y"; }

void ParsePrintFree(benchmark::State& State, TShape Shape) {
  const std::string Line = Shape(static_cast<std::size_t>(State.range(0)));
  for (auto _ : State) {
    TTokenizer Tokens(Line);
    std::unique_ptr<TNode> Root = Tokens.Parse();
    std::string Text = NodeToText(Root.get());
    benchmark::DoNotOptimize(Text.data());
    Root.reset();
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Line.size()));
}

#define QUORVEL_SHAPE(Name)                     \
  BENCHMARK_CAPTURE(ParsePrintFree, Name, Name) \
      ->RangeMultiplier(10)                     \
      ->Range(1000, 1000000)                    \
      ->Unit(benchmark::kMillisecond)

QUORVEL_SHAPE(Parentheses);
QUORVEL_SHAPE(MinusSigns);
QUORVEL_SHAPE(Powers);
QUORVEL_SHAPE(Sum);
QUORVEL_SHAPE(DistinctSum);
QUORVEL_SHAPE(NestedProducts);
QUORVEL_SHAPE(Mixed);

}  // namespace
