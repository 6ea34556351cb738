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

void* Allocate(std::size_t Size) {
  if (FailIn >= 0 && FailIn-- == 0) {
    Failed = true;
    throw std::bad_alloc();
  }
  void* Pointer = std::malloc(Size ? Size : 1);
  if (!Pointer) throw std::bad_alloc();
  ++Live;
  return Pointer;
}

void Free(void* Pointer) {
  if (!Pointer) return;
  --Live;
  std::free(Pointer);
}

}  // namespace

void* operator new(std::size_t Size) { return Allocate(Size); }
void* operator new[](std::size_t Size) { return Allocate(Size); }
void operator delete(void* Pointer) noexcept { Free(Pointer); }
void operator delete[](void* Pointer) noexcept { Free(Pointer); }
void operator delete(void* Pointer, std::size_t) noexcept { Free(Pointer); }
void operator delete[](void* Pointer, std::size_t) noexcept { Free(Pointer); }

namespace {

// Runs `Work` with the allocation `Count` allocations from now failing; tells
// whether that allocation was reached.
template <typename TWork>
bool WithAllocationFailing(long Count, TWork Work) {
  Failed = false;
  FailIn = Count;
  Work();
  FailIn = -1;
  return Failed;
}

std::unique_ptr<TNode> ParseLine(const std::string& Source) {
  TTokenizer Tokens(Source);
  return Tokens.Parse();
}

// Does the operand at the `Left` or right of `Parent` print in parentheses?
bool Enclosed(const TNode* Parent, bool Left, const TNode* Operand) {
  switch (Parent->Kind) {
    case nkAdd:
    case nkSubtract:
    case nkEquals:
      return !Left && IsAdditive(Operand);
    case nkMultiply:
    case nkDivide:
    case nkPower:
      return Left ? IsAdditive(Operand) : IsOperator(Operand);
    default:
      return Left && IsOperator(Operand);
  }
}

// The texts of the tree with exactly one node's text given up as "?".
std::set<std::string> TextsWithOneNodeGivenUp(TNode* Root) {
  std::set<std::string> Texts{"?"};
  std::vector<TNode*> Todo{Root};
  while (!Todo.empty()) {
    TNode* Parent = Todo.back();
    Todo.pop_back();
    for (bool Left : {true, false}) {
      std::unique_ptr<TNode>& Slot = Left ? Parent->Left : Parent->Right;
      if (!Slot) continue;
      const bool InParens = Enclosed(Parent, Left, Slot.get());
      auto Mark = std::make_unique<TNode>(nkOperand);
      Mark->SetText(InParens ? "(?)" : "?");
      Slot.swap(Mark);
      Texts.insert(NodeToText(Root));
      Slot.swap(Mark);
      Todo.push_back(Slot.get());
    }
  }
  return Texts;
}

TEST(TOutOfMemoryTest, NodeWhoseTextCannotBeBuiltPrintsAsMarkAndTheRestGoesOn) {
  // Long operands, so that the text outgrows every small-string buffer.
  const std::string Line =
      "alpha_alpha_alpha_alpha*(beta_beta_beta_beta+gamma_gamma_gamma)-|(delta_delta_delta^"
      "-epsilon_epsilon_epsilon)";
  std::string Source = Line;
  for (char& Char : Source) Char = Char == '_' ? 'x' : Char;
  auto Root = ParseLine(Source);
  const std::string Whole = NodeToText(Root.get());
  ASSERT_EQ(Whole, Source);
  const std::set<std::string> Texts = TextsWithOneNodeGivenUp(Root.get());

  int Failures = 0;
  for (long Count = 0;; ++Count) {
    std::string Text;
    const bool Failed = WithAllocationFailing(Count, [&] { Text = NodeToText(Root.get()); });
    if (!Failed) {
      EXPECT_EQ(Text, Whole);
      break;
    }
    ++Failures;
    EXPECT_TRUE(Texts.count(Text)) << "allocation " << Count << " gave " << Text;
  }
  EXPECT_GT(Failures, 2);
}

TEST(TOutOfMemoryTest, ParsingThatRunsOutOfMemoryFreesEveryToken) {
  const std::string Source = "-(a+b*c)^|x_y)z";
  // The working room a parse keeps for the next one is taken first.
  ParseLine(Source);
  const long Before = Live;
  for (long Count = 0;; ++Count) {
    bool Threw = false;
    const bool Failed = WithAllocationFailing(Count, [&] {
      try {
        auto Root = ParseLine(Source);
      } catch (const std::bad_alloc&) {
        Threw = true;
      }
    });
    EXPECT_EQ(Threw, Failed);
    EXPECT_EQ(Live, Before) << "allocation " << Count;
    if (!Failed) break;
  }
}

}  // namespace
