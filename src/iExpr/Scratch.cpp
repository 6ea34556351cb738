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
// Trivially destructible, so that the thread's room is reached without a
// guard; TRoomCleanup gives its blocks back when the thread ends.
struct TRoom {
  std::array<TKeptBlock, 4> Kept;
  // The place LargestFree named last: what a new scratch asks for next.
  TKeptBlock* Largest = nullptr;
  bool Ended = false;  // the thread is ending: nothing is kept any more
};

constinit thread_local TRoom Room;

void Release(TKeptBlock& Place) noexcept {
  ::operator delete(Place.Block);
  Place = TKeptBlock{};
}

struct TRoomCleanup {
  ~TRoomCleanup() {
    Room.Ended = true;
    for (TKeptBlock& Place : Room.Kept) {
      if (Place.Block && !Place.InUse) Release(Place);
    }
  }
};

// Called whenever a block is kept, so that the cleanup is set up before the
// room first holds one.
void CleanUpAtThreadEnd() {
  thread_local TRoomCleanup Cleanup;
  (void)Cleanup;
}

}  // namespace

std::size_t TScratchRoom::LargestFree() {
  Room.Largest = nullptr;
  for (TKeptBlock& Place : Room.Kept) {
    if (Place.Block && !Place.InUse && (!Room.Largest || Place.Bytes > Room.Largest->Bytes))
      Room.Largest = &Place;
  }
  return Room.Largest ? Room.Largest->Bytes : 0;
}

void* TScratchRoom::Allocate(std::size_t Bytes) {
  TKeptBlock* Best = nullptr;
  if (Room.Largest && Room.Largest->Block && !Room.Largest->InUse && Room.Largest->Bytes >= Bytes) {
    Best = Room.Largest;
  } else {
    for (TKeptBlock& Place : Room.Kept) {
      if (Place.Block && !Place.InUse && Place.Bytes >= Bytes &&
          (!Best || Place.Bytes < Best->Bytes))
        Best = &Place;
    }
  }
  Room.Largest = nullptr;
  if (Best) {
    Best->InUse = true;
    Best->Outgrown = false;
    return Best->Block;
  }
  void* Fresh = ::operator new(Bytes);
  // Smaller kept blocks would only stand beside this one: free ones go now,
  // those in use when they come back.
  for (TKeptBlock& Place : Room.Kept) {
    if (!Place.Block || Place.Bytes >= Bytes) continue;
    if (Place.InUse) {
      Place.Outgrown = true;
    } else {
      Release(Place);
    }
  }
  return Fresh;
}

void TScratchRoom::Free(void* Block, std::size_t Bytes) noexcept {
  for (TKeptBlock& Place : Room.Kept) {
    if (Place.Block != Block) continue;
    if (Place.Outgrown || Room.Ended) {
      Release(Place);
    } else {
      Place.InUse = false;
    }
    return;
  }
  // Kept in an empty place, else instead of the smallest free block smaller than it.
  TKeptBlock* Target = nullptr;
  if (Bytes <= MaxKept && !Room.Ended) {
    for (TKeptBlock& Place : Room.Kept) {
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
