#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A vector for the work of one call that keeps its capacity for the next call
// on the same thread: a long line's render does not give its working memory
// back to the system only to fault it in again on the next key.
// `Tag` tells apart two vectors of one type that a call uses at once.
template <typename T, int Tag = 0>
class TScratch {
 public:
  TScratch() : FItems(std::move(Spare())) { FItems.clear(); }
  ~TScratch() {
    FItems.clear();  // what the items own goes now; their room stays
    if (FItems.capacity() > Spare().capacity() && FItems.capacity() <= MaxKept / sizeof(T)) {
      Spare() = std::move(FItems);
    }
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;

  std::vector<T>& operator*() { return FItems; }
  const std::vector<T>& operator*() const { return FItems; }
  std::vector<T>* operator->() { return &FItems; }
  const std::vector<T>* operator->() const { return &FItems; }

 private:
  // Room beyond this, which only lines of millions of bytes need, is given back.
  static constexpr std::size_t MaxKept = std::size_t{128} << 20;
  // One spare per thread and type; a nested TScratch of the same type finds it
  // taken and starts empty.
  static std::vector<T>& Spare() {
    thread_local std::vector<T> Kept;
    return Kept;
  }
  std::vector<T> FItems;
};
