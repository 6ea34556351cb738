#pragma once

#include <cstdint>
#include <string_view>

// The figures the About box shows, in bytes. 64-bit, so sizes of 2 GB and more
// come through whole.
struct TMemoryStatus {
  std::int64_t AvailPhys = 0;
  std::int64_t TotalPhys = 0;
  std::int64_t AvailPageFile = 0;  // free swap
  std::int64_t TotalPageFile = 0;  // all swap
  std::int64_t HeapBytes = 0;      // held on the program's heap
};

// The physical and swap figures of a /proc/meminfo text (MemAvailable, MemTotal,
// SwapFree, SwapTotal, given there in kB); a missing or unreadable line gives 0.
// HeapBytes is left 0.
TMemoryStatus ParseMemInfo(std::string_view Text);

// The system's figures now: /proc/meminfo, and glibc's count of the bytes in use
// in the heap's arenas plus those in mapped blocks (mallinfo2).
TMemoryStatus SystemMemoryStatus();

// Where the About box takes its figures from; SystemMemoryStatus unless a test
// puts another source in. Returns the source it replaces.
using TMemoryStatusSource = TMemoryStatus (*)();
TMemoryStatusSource SetMemoryStatusSource(TMemoryStatusSource Source);
TMemoryStatus QueryMemoryStatus();
