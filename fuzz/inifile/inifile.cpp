// A hostile settings file, then one write of fuzzed names and value: the write must
// read back as written, every other key must read back as it was, and the old
// file's bytes must be changed within one line at most.
#include "IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {

const std::string& FileName() {
  static const std::string Name = ScratchName(".ini");
  return Name;
}

std::string FileBytes() {
  std::ifstream In(FileName(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

struct TEntry {
  std::string Section, Key, Value;
};

// Every section and key of the file as the settings class reads them.
std::vector<TEntry> Entries(const TIniFile& Ini) {
  std::vector<TEntry> Result;
  for (const std::string& Section : Ini.ReadSections())
    for (const std::string& Key : Ini.ReadSection(Section))
      Result.push_back({Section, Key, Ini.ReadString(Section, Key, "")});
  return Result;
}

bool SameName(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; };
    if (Lower(A[I]) != Lower(B[I])) return false;
  }
  return true;
}

std::string Trimmed(const std::string& Text) {
  const std::size_t First = Text.find_first_not_of(" \t");
  if (First == std::string::npos) return std::string();
  return Text.substr(First, Text.find_last_not_of(" \t") - First + 1);
}

// Whether After is Before with bytes changed, added or removed within one line of
// Before only: the bytes of Before that After does not share at its start or its end
// hold no line break.
bool ChangedWithinOneLine(const std::string& Before, const std::string& After) {
  std::size_t Prefix = 0;
  while (Prefix < Before.size() && Prefix < After.size() && Before[Prefix] == After[Prefix])
    ++Prefix;
  std::size_t Suffix = 0;
  while (Suffix < Before.size() - Prefix && Suffix < After.size() - Prefix &&
         Before[Before.size() - 1 - Suffix] == After[After.size() - 1 - Suffix])
    ++Suffix;
  const std::string Lost = Before.substr(Prefix, Before.size() - Prefix - Suffix);
  return Lost.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzedDataProvider Input(Data, Size);
  const std::string Section = Input.ConsumeRandomLengthString(16);
  const std::string Key = Input.ConsumeRandomLengthString(16);
  const std::string Value = Input.ConsumeRandomLengthString(64);
  const std::string File = Input.ConsumeRemainingBytesAsString();
  std::ofstream(FileName(), std::ios::binary | std::ios::trunc) << File;
  struct TRemove {
    ~TRemove() { std::remove(FileName().c_str()); }
  } RemoveFile;

  TIniFile Ini(FileName());
  (void)Ini.ReadInteger(Section, Key, 0);
  try {
    Ini.WriteString("Fuzz", "Start", "1");
  } catch (const std::exception&) {
    std::abort();
  }
  const std::vector<TEntry> Before = Entries(Ini);
  const std::string OldBytes = FileBytes();
  try {
    Ini.WriteString(Section, Key, Value);
  } catch (const std::invalid_argument&) {
    return 0;  // names or value that could not be stored as given
  }
  const std::string Expected = Trimmed(Value);
  if (Ini.ReadString(Section, Key, "<missing>") != Expected.substr(0, TIniFile::MaxTextBytes))
    std::abort();
  for (const TEntry& E : Before) {
    if (SameName(E.Section, Section) && SameName(E.Key, Key)) continue;
    if (Ini.ReadString(E.Section, E.Key, "<missing>") != E.Value) std::abort();
  }
  if (!ChangedWithinOneLine(OldBytes, FileBytes())) std::abort();
  return 0;
}
