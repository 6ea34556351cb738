#pragma once

// What the fuzz targets check their invariants with.

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Utils.h"

// The checks of one target: a broken invariant is told on standard error as
// "<subject> invariant broken: <what>" and aborts the run, which libFuzzer reports as
// a crash and keeps the input of.
class TInvariants {
 public:
  explicit constexpr TInvariants(const char* Subject) : FSubject(Subject) {}
  void operator()(bool Ok, const char* What) const {
    if (Ok) return;
    std::fprintf(stderr, "%s invariant broken: %s\n", FSubject, What);
    std::abort();
  }

 private:
  const char* FSubject;
};

inline const std::string ByteOrderMark = "\xEF\xBB\xBF";

// Text without a leading U+FEFF, which a file that starts with it reads as a byte-order
// mark.
inline std::string WithoutByteOrderMark(const std::string& Text) {
  return Text.starts_with(ByteOrderMark) ? Text.substr(ByteOrderMark.size()) : Text;
}

// A name of this run's own, "quorvel-fuzz-<pid>" followed by Ending, in memory where the
// system offers it: every write flushes its file to the disk.
inline std::string ScratchName(const std::string& Ending) {
  return std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/quorvel-fuzz-" +
         std::to_string(::getpid()) + Ending;
}
