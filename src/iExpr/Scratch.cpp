#include "Scratch.h"

#include <array>

namespace {

struct TKeptBlock {
  void* Block = nullptr;  // null: the place is empty
  std::size_t Bytes = 0;
  bool InUse = false;
  bool Outgrown = false;  // a larger block was made while this one was in use
};

// Blocks beyond this, which only lines of millions of bytes need, are given back.
constexpr std::size_t MaxKept = std::size_t{128} << 20;

// Enough for the vectors that one call uses at once (a measure's entries and
// the drawing walk's stack, a fresh measure inside a walk over the entries).
// Trivially destructible, so that the thread's blocks are reached without a
// guard; TKeptBlocksCleanup gives its blocks back when the thread ends.
struct TThreadBlocks {
  std::array<TKeptBlock, 4> Kept;
  // The place LargestFree named last: what a new scratch asks for next.
  TKeptBlock* Largest = nullptr;
  bool Ended = false;  // the thread is ending: nothing is kept any more
};

constinit thread_local TThreadBlocks Blocks;

void Release(TKeptBlock& Place) noexcept {
  ::operator delete(Place.Block);
  Place = TKeptBlock{};
}

struct TKeptBlocksCleanup {
  ~TKeptBlocksCleanup() {
    Blocks.Ended = true;
    for (TKeptBlock& Place : Blocks.Kept) {
      if (Place.Block && !Place.InUse) Release(Place);
    }
  }
};

// Called whenever a block is kept, so that the cleanup is set up before the
// first block is kept.
void CleanUpAtThreadEnd() {
  thread_local TKeptBlocksCleanup Cleanup;
  (void)Cleanup;
}

}  // namespace

std::size_t TKeptScratchBlocks::LargestFree() {
  Blocks.Largest = nullptr;
  for (TKeptBlock& Place : Blocks.Kept) {
    if (Place.Block && !Place.InUse && (!Blocks.Largest || Place.Bytes > Blocks.Largest->Bytes))
      Blocks.Largest = &Place;
  }
  return Blocks.Largest ? Blocks.Largest->Bytes : 0;
}

void* TKeptScratchBlocks::Allocate(std::size_t Bytes) {
  TKeptBlock* Best = nullptr;
  if (Blocks.Largest && Blocks.Largest->Block && !Blocks.Largest->InUse &&
      Blocks.Largest->Bytes >= Bytes) {
    Best = Blocks.Largest;
  } else {
    for (TKeptBlock& Place : Blocks.Kept) {
      if (Place.Block && !Place.InUse && Place.Bytes >= Bytes &&
          (!Best || Place.Bytes < Best->Bytes))
        Best = &Place;
    }
  }
  Blocks.Largest = nullptr;
  if (Best) {
    Best->InUse = true;
    Best->Outgrown = false;
    return Best->Block;
  }
  void* Fresh = ::operator new(Bytes);
  // Smaller kept blocks would only stand beside this one: free ones go now,
  // those in use when they come back.
  for (TKeptBlock& Place : Blocks.Kept) {
    if (!Place.Block || Place.Bytes >= Bytes) continue;
    if (Place.InUse) {
      Place.Outgrown = true;
    } else {
      Release(Place);
    }
  }
  return Fresh;
}

void TKeptScratchBlocks::Free(void* Block, std::size_t Bytes) noexcept {
  for (TKeptBlock& Place : Blocks.Kept) {
    if (Place.Block != Block) continue;
    if (Place.Outgrown || Blocks.Ended) {
      Release(Place);
    } else {
      Place.InUse = false;
    }
    return;
  }
  // Kept in an empty place, else instead of the smallest free block smaller than it.
  TKeptBlock* Target = nullptr;
  if (Bytes <= MaxKept && !Blocks.Ended) {
    for (TKeptBlock& Place : Blocks.Kept) {
      if (!Place.Block) {
        Target = &Place;
        break;
      }
      if (!Place.InUse && Place.Bytes < Bytes && (!Target || Place.Bytes < Target->Bytes))
        Target = &Place;
    }
  }
  if (!Target) {
    ::operator delete(Block);
    return;
  }
  CleanUpAtThreadEnd();
  if (Target->Block) Release(*Target);
  *Target = TKeptBlock{Block, Bytes, false, false};
}
