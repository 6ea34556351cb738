#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

// Runs Work in a child process as InEndedProcess does, and returns what Work returned
// there: the other copy's account of what it met, for the caller to check.
inline std::string ReportOfEndedProcess(const std::function<std::string()>& Work) {
  int Pipe[2];
  if (::pipe(Pipe) != 0) {
    ADD_FAILURE() << "pipe failed";
    return "";
  }
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Pipe[0]);
    try {
      const std::string Report = Work();
      for (std::size_t Done = 0; Done < Report.size();) {
        const ssize_t Written = ::write(Pipe[1], Report.data() + Done, Report.size() - Done);
        if (Written <= 0) ::_exit(1);
        Done += static_cast<std::size_t>(Written);
      }
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(Pipe[1]);
  std::string Report;
  char Buffer[4096];
  for (ssize_t Read; (Read = ::read(Pipe[0], Buffer, sizeof Buffer)) != 0;)
    if (Read > 0)
      Report.append(Buffer, static_cast<std::size_t>(Read));
    else if (errno != EINTR)
      break;
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "the other copy failed";
  return Report;
}

// A journal of Text for DataFileName left by a copy that has ended.
inline void JournalOfEndedCopy(const std::string& DataFileName, const std::string& Text) {
  InEndedProcess([&] { TJournal(DataFileName).Write(Text); });
}
