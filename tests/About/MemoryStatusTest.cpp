/*
 * Checks the reading of memory figures twice over: ParseMemInfo on fixed texts, where each result
 * is known exactly, and SystemMemoryStatus on the running machine, where only relations between
 * the figures can be tested.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "MemoryStatus.h"

namespace {

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t GiB = 1024 * 1024 * KiB;

TEST(ParseMemInfo, TakesTheFourLinesInBytes) {
  // 25165824 kB are 24 * 1024 * 1024 kB, hence 24 GiB. MemFree and SwapCached are there to be
  // passed over.
  const char* Text =
      "MemTotal:       25165824 kB\n"
      "MemFree:          123456 kB\n"
      "MemAvailable:   16777216 kB\n"
      "SwapCached:            0 kB\n"
      "SwapTotal:       2097152 kB\n"
      "SwapFree:        1048576 kB\n";
  TMemoryStatus Status = ParseMemInfo(Text);
  EXPECT_EQ(Status.TotalPhys, 24 * GiB);
  EXPECT_EQ(Status.AvailPhys, 16 * GiB);
  EXPECT_EQ(Status.TotalPageFile, 2 * GiB);
  EXPECT_EQ(Status.AvailPageFile, 1 * GiB);
  EXPECT_EQ(Status.HeapBytes, 0);
}

TEST(ParseMemInfo, MissingOrBrokenLinesGiveZero) {
  // A key must match whole: "MemTotalX" and "SwapTotal" inside another key do not count.
  TMemoryStatus Status = ParseMemInfo(
      "MemTotalX: 5 kB\nMemTotal: oops kB\nMemAvailable:\nXSwapFree: 7 kB\nSwapTotal: -4 kB");
  EXPECT_EQ(Status.TotalPhys, 0);
  EXPECT_EQ(Status.AvailPhys, 0);
  EXPECT_EQ(Status.AvailPageFile, 0);
  EXPECT_EQ(Status.TotalPageFile, 0);
  EXPECT_EQ(ParseMemInfo("").TotalPhys, 0);
  // Twenty nines do not fit 64 bits; the result is 0, not a wrapped or capped number.
  EXPECT_EQ(ParseMemInfo("MemTotal: 99999999999999999999 kB\n").TotalPhys, 0);
}

TEST(SystemMemoryStatus, ReportsThisMachine) {
  TMemoryStatus Status = SystemMemoryStatus();
  EXPECT_GT(Status.TotalPhys, 0);
  EXPECT_GT(Status.AvailPhys, 0);
  EXPECT_LE(Status.AvailPhys, Status.TotalPhys);
  // Also holds without swap, where both are 0.
  EXPECT_LE(Status.AvailPageFile, Status.TotalPageFile);
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own books, which mallinfo2 does not see.
TEST(SystemMemoryStatus, CountsABlockTheProgramHolds) {
  const std::int64_t Before = SystemMemoryStatus().HeapBytes;
  constexpr std::size_t Size = 32 * 1024 * 1024;
  // Freed with free() to match malloc(), also when the ASSERT leaves early.
  std::unique_ptr<char, decltype(&std::free)> Block(static_cast<char*>(std::malloc(Size)),
                                                    &std::free);
  ASSERT_NE(Block, nullptr);
  std::memset(Block.get(), 1, Size);
  const std::int64_t Holding = SystemMemoryStatus().HeapBytes;
  // At least Size, since the allocator may add bookkeeping of its own.
  EXPECT_GE(Holding - Before, static_cast<std::int64_t>(Size));
  Block.reset();
  EXPECT_LT(SystemMemoryStatus().HeapBytes, Holding);
}
#endif

}  // namespace
