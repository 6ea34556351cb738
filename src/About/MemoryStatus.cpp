/*
 * Turns the text of /proc/meminfo into byte counts and adds the C library's heap figure. Each of
 * the four figures scans the text anew, so the order of its lines does not matter. Queries go
 * through one function pointer shared by the whole process.
 */
#include "MemoryStatus.h"

#include <malloc.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace {

TMemoryStatusSource CurrentSource = &SystemMemoryStatus;

// "Key:   1234 kB" lines; the value of Key in bytes, or 0.
std::int64_t MemInfoBytes(std::string_view Text, std::string_view Key) {
  std::size_t At = 0;
  while (At < Text.size()) {
    std::size_t End = Text.find('\n', At);
    if (End == std::string_view::npos) End = Text.size();
    std::string_view Line = Text.substr(At, End - At);
    At = End + 1;
    // The size test comes first so that the character after Key exists; requiring a colon there
    // keeps a longer name that starts with Key from matching.
    if (Line.size() <= Key.size() || Line.substr(0, Key.size()) != Key || Line[Key.size()] != ':')
      continue;
    std::string_view Rest = Line.substr(Key.size() + 1);
    std::size_t Digits = Rest.find_first_not_of(" \t");
    if (Digits == std::string_view::npos) return 0;
    std::int64_t KiB = 0;
    // Parsing stops at the first non-digit, so "1234 kB" yields 1234 and returns 1263616.
    auto [Ptr, Err] = std::from_chars(Rest.data() + Digits, Rest.data() + Rest.size(), KiB);
    (void)Ptr;
    // Checked before multiplying, as the product could overflow.
    if (Err != std::errc() || KiB < 0 || KiB > std::numeric_limits<std::int64_t>::max() / 1024)
      return 0;
    return KiB * 1024;
  }
  return 0;
}

}  // namespace

TMemoryStatus ParseMemInfo(std::string_view Text) {
  TMemoryStatus Status;
  Status.AvailPhys = MemInfoBytes(Text, "MemAvailable");
  Status.TotalPhys = MemInfoBytes(Text, "MemTotal");
  Status.AvailPageFile = MemInfoBytes(Text, "SwapFree");
  Status.TotalPageFile = MemInfoBytes(Text, "SwapTotal");
  return Status;
}

TMemoryStatus SystemMemoryStatus() {
  std::ifstream File("/proc/meminfo");
  // An unopened file gives empty text, hence four zeros.
  std::string Text((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  TMemoryStatus Status = ParseMemInfo(Text);
  struct mallinfo2 Heap = mallinfo2();
  Status.HeapBytes = static_cast<std::int64_t>(Heap.uordblks + Heap.hblkhd);
  return Status;
}

TMemoryStatusSource SetMemoryStatusSource(TMemoryStatusSource Source) {
  TMemoryStatusSource Previous = CurrentSource;
  // Null restores the system source, so CurrentSource can be called unchecked.
  CurrentSource = Source ? Source : &SystemMemoryStatus;
  return Previous;
}

TMemoryStatus QueryMemoryStatus() { return CurrentSource(); }
