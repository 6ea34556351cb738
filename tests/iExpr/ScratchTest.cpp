#include <gtest/gtest.h>

#include <cstdint>

#include "Scratch.h"

namespace {

struct TWide {
  std::int64_t A, B, C;
};

// The extent of a vector's room in bytes, to tell whether two share it.
struct TExtent {
  std::uintptr_t Begin, End;
};

template <typename T>
TExtent ExtentOf(const TScratchVector<T>& Items) {
  const auto Begin = reinterpret_cast<std::uintptr_t>(Items.data());
  return {Begin, Begin + Items.capacity() * sizeof(T)};
}

bool Overlap(TExtent X, TExtent Y) { return X.Begin < Y.End && Y.Begin < X.End; }

TEST(TScratchTest, TheNextScratchStartsInTheRoomTheLastOneLeft) {
  {
    TScratch<TWide> Earlier;
    for (std::int64_t I = 0; I < 100000; ++I) Earlier->push_back({I, I, I});
  }
  // Of another type: the room is shared by every working vector.
  TScratch<std::int32_t> Later;
  EXPECT_GE(Later->capacity() * sizeof(std::int32_t), 100000 * sizeof(TWide));
  EXPECT_TRUE(Later->empty());
}

TEST(TScratchTest, ScratchesInUseAtOnceNeverShareRoom) {
  {
    TScratch<std::int32_t> Earlier;
    Earlier->resize(50000);
  }
  TScratch<std::int64_t> First;
  TScratch<std::int64_t> Second;
  TScratch<char> Third;
  // Growing by turns, so that each takes new room while the others hold theirs.
  for (std::int64_t I = 0; I < 60000; ++I) {
    First->push_back(I);
    Second->push_back(-I);
    Third->push_back(static_cast<char>(I % 127));
  }
  for (std::int64_t I = 0; I < 60000; ++I) {
    ASSERT_EQ((*First)[I], I);
    ASSERT_EQ((*Second)[I], -I);
    ASSERT_EQ((*Third)[I], static_cast<char>(I % 127));
  }
  EXPECT_FALSE(Overlap(ExtentOf(*First), ExtentOf(*Second)));
  EXPECT_FALSE(Overlap(ExtentOf(*First), ExtentOf(*Third)));
  EXPECT_FALSE(Overlap(ExtentOf(*Second), ExtentOf(*Third)));
}

}  // namespace
