#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "Journal.h"

// Writes a journal of Text for the data file DataFile from a process that then
// ends, as a copy of the program that did not close leaves it.
inline void JournalOfEndedCopy(const std::string& DataFile, const std::string& Text) {
  const pid_t Child = ::fork();
  if (Child == 0) {
    try {
      TJournal(DataFile).Write(Text);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
}
