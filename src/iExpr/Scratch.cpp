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
// the two of the drawing walk).
struct TRoom {
  std::array<TKeptBlock, 4> Kept;
  TRoom() = default;
  TRoom(const TRoom&) = delete;
  TRoom& operator=(const TRoom&) = delete;
  ~TRoom() {
    for (TKeptBlock& Place : Kept) {
      if (Place.Block && !Place.InUse) ::operator delete(Place.Block);
    }
  }
};

TRoom& Room() {
  thread_local TRoom Shared;
  return Shared;
}

void Release(TKeptBlock& Place) noexcept {
  ::operator delete(Place.Block);
  Place = TKeptBlock{};
}

}  // namespace

std::size_t TScratchRoom::LargestFree() {
  std::size_t Largest = 0;
  for (const TKeptBlock& Place : Room().Kept) {
    if (Place.Block && !Place.InUse && Place.Bytes > Largest) Largest = Place.Bytes;
  }
  return Largest;
}

void* TScratchRoom::Allocate(std::size_t Bytes) {
  TRoom& R = Room();
  TKeptBlock* Best = nullptr;
  for (TKeptBlock& Place : R.Kept) {
    if (Place.Block && !Place.InUse && Place.Bytes >= Bytes && (!Best || Place.Bytes < Best->Bytes))
      Best = &Place;
  }
  if (Best) {
    Best->InUse = true;
    Best->Outgrown = false;
    return Best->Block;
  }
  void* Fresh = ::operator new(Bytes);
  // Smaller kept blocks would only stand beside this one: free ones go now,
  // those in use when they come back.
  for (TKeptBlock& Place : R.Kept) {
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
  TRoom& R = Room();
  for (TKeptBlock& Place : R.Kept) {
    if (Place.Block != Block) continue;
    if (Place.Outgrown) {
      Release(Place);
    } else {
      Place.InUse = false;
    }
    return;
  }
  // Kept in an empty place, else instead of the smallest free block smaller than it.
  TKeptBlock* Target = nullptr;
  if (Bytes <= MaxKept) {
    for (TKeptBlock& Place : R.Kept) {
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
  if (Target->Block) Release(*Target);
  *Target = TKeptBlock{Block, Bytes, false, false};
}
