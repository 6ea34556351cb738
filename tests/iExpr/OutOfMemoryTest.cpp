// Makes one chosen allocation fail, to show what printing and parsing do when
// memory runs out. The global operator new is replaced for this program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "LinearText.h"
#include "Tokenizer.h"

namespace {

long FailIn = -1;  // allocations left before the one that fails; -1: none fails
bool Failed = false;
long Live = 0;  // allocations not yet freed

void* Allocate(std::size_t size) {
  if (FailIn >= 0 && FailIn-- == 0) {
    Failed = true;
    throw std::bad_alloc();
  }
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  ++Live;
  return p;
}

void Free(void* p) {
  if (!p) return;
  --Live;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

namespace {

// Runs `work` with the allocation `n` allocations from now failing; tells
// whether that allocation was reached.
template <typename Work>
bool WithAllocationFailing(long n, Work work) {
  Failed = false;
  FailIn = n;
  work();
  FailIn = -1;
  return Failed;
}

std::unique_ptr<TNode> ParseLine(const std::string& source) {
  TTokenizer tokens(source);
  return tokens.Parse();
}

// Does the operand at `side` of `parent` print in parentheses?
bool Enclosed(const TNode* parent, bool left, const TNode* operand) {
  switch (parent->Kind) {
    case nkAdd:
    case nkSubtract:
    case nkEquals:
      return !left && IsAdditive(operand);
    case nkMultiply:
    case nkDivide:
    case nkPower:
      return left ? IsAdditive(operand) : IsOperator(operand);
    default:
      return left && IsOperator(operand);
  }
}

// The texts of the tree with exactly one node's text given up as "?".
std::set<std::string> TextsWithOneNodeGivenUp(TNode* root) {
  std::set<std::string> texts{"?"};
  std::vector<TNode*> todo{root};
  while (!todo.empty()) {
    TNode* parent = todo.back();
    todo.pop_back();
    for (bool left : {true, false}) {
      std::unique_ptr<TNode>& slot = left ? parent->Left : parent->Right;
      if (!slot) continue;
      const bool enclosed = Enclosed(parent, left, slot.get());
      auto mark = std::make_unique<TNode>(nkOperand);
      mark->SetText(enclosed ? "(?)" : "?");
      slot.swap(mark);
      texts.insert(NodeToText(root));
      slot.swap(mark);
      todo.push_back(slot.get());
    }
  }
  return texts;
}

TEST(OutOfMemoryTest, NodeWhoseTextCannotBeBuiltPrintsAsMarkAndTheRestGoesOn) {
  // Long operands, so that the text outgrows every small-string buffer.
  const std::string line =
      "alpha_alpha_alpha_alpha*(beta_beta_beta_beta+gamma_gamma_gamma)-|(delta_delta_delta^"
      "-epsilon_epsilon_epsilon)";
  std::string source = line;
  for (char& c : source) c = c == '_' ? 'x' : c;
  auto root = ParseLine(source);
  const std::string whole = NodeToText(root.get());
  ASSERT_EQ(whole, source);
  const std::set<std::string> texts = TextsWithOneNodeGivenUp(root.get());

  int failures = 0;
  for (long n = 0;; ++n) {
    std::string text;
    const bool failed = WithAllocationFailing(n, [&] { text = NodeToText(root.get()); });
    if (!failed) {
      EXPECT_EQ(text, whole);
      break;
    }
    ++failures;
    EXPECT_TRUE(texts.count(text)) << "allocation " << n << " gave " << text;
  }
  EXPECT_GT(failures, 2);
}

TEST(OutOfMemoryTest, ParsingThatRunsOutOfMemoryFreesEveryToken) {
  const std::string source = "-(a+b*c)^|x_y)z";
  const long before = Live;
  for (long n = 0;; ++n) {
    bool threw = false;
    const bool failed = WithAllocationFailing(n, [&] {
      try {
        auto root = ParseLine(source);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
    });
    EXPECT_EQ(threw, failed);
    EXPECT_EQ(Live, before) << "allocation " << n;
    if (!failed) break;
  }
}

}  // namespace
