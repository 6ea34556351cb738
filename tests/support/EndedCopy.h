#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "Journal.h"
#include "TextKeeper.h"

// Runs Work in a child process, as another copy of the program would, and returns once
// that process has ended: reaped, or, with Reap false, left unreaped (a zombie) for the
// caller to reap. Work fails the child by throwing. Returns the child's process id.
inline pid_t InEndedProcess(const std::function<void()>& Work, bool Reap = true) {
  const pid_t Child = ::fork();
  if (Child == 0) {
    try {
      Work();
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  siginfo_t Info{};
  ::waitid(P_PID, static_cast<id_t>(Child), &Info, WEXITED | (Reap ? 0 : WNOWAIT));
  EXPECT_TRUE(Info.si_code == CLD_EXITED && Info.si_status == 0) << "the other copy failed";
  return Child;
}

// A journal of Text for DataFileName left by a copy that has ended.
inline void JournalOfEndedCopy(const std::string& DataFileName, const std::string& Text) {
  InEndedProcess([&] { TJournal(DataFileName).Write(Text); });
}
