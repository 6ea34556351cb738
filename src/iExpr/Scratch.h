#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

// The memory blocks of one thread's scratch vectors (TScratch): a few blocks
// that such vectors used are kept, free, for the next, so that a long line's render
// does not give its working memory back to the system only to fault it in
// again on the next key. One block serves every phase of a render in turn, so
// the phases share their memory instead of each keeping its own; a kept block
// that something larger has outgrown is given back, so that what a render
// keeps stays about its largest working vector.
class TKeptScratchBlocks {
 public:
  // The size of the largest kept block that is free; 0 when none is.
  static std::size_t LargestFree();
  // A kept free block of at least `Bytes`, the smallest such; else a new block.
  static void* Allocate(std::size_t Bytes);
  // Takes back what Allocate gave; `Bytes` as asked for.
  static void Free(void* Block, std::size_t Bytes) noexcept;
};

template <typename T>
struct TScratchAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  using value_type = T;
  TScratchAllocator() = default;
  template <typename U>
  TScratchAllocator(const TScratchAllocator<U>&) {}
  T* allocate(std::size_t N) {
    if (N > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(TKeptScratchBlocks::Allocate(N * sizeof(T)));
  }
  void deallocate(T* Items, std::size_t N) noexcept {
    TKeptScratchBlocks::Free(Items, N * sizeof(T));
  }
  friend bool operator==(const TScratchAllocator&, const TScratchAllocator&) { return true; }
};

template <typename T>
using TScratchVector = std::vector<T, TScratchAllocator<T>>;

// A vector for the work of one call, in a block of TKeptScratchBlocks: it
// starts with the largest free kept block as its capacity, and its block is
// kept for the next call on the same thread.
template <typename T>
class TScratch {
 public:
  TScratch() {
    if (const std::size_t Capacity = TKeptScratchBlocks::LargestFree() / sizeof(T)) {
      FItems.reserve(Capacity);
    }
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;

  TScratchVector<T>& operator*() { return FItems; }
  const TScratchVector<T>& operator*() const { return FItems; }
  TScratchVector<T>* operator->() { return &FItems; }
  const TScratchVector<T>* operator->() const { return &FItems; }

 private:
  TScratchVector<T> FItems;
};
