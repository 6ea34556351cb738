// A hostile settings file, then one write of fuzzed names and value: the write
// must read back as written, and every key stored before must read back as it was.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The reader is used as a header with its template bodies, as IniFile.cpp does.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "IniFile.h"

namespace {

const std::string& FileName() {
  static const std::string Name = "/tmp/quorvel-fuzz-" + std::to_string(::getpid()) + ".ini";
  return Name;
}

struct TEntry {
  std::string Section, Key, Value;
};

// Every section and key of the file as the settings class would find them.
std::vector<TEntry> Entries(const TIniFile& Ini) {
  std::ifstream In(FileName(), std::ios::binary);
  const std::string Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  CSimpleIniA Parsed;
  Parsed.LoadData(Data.data(), Data.size());
  CSimpleIniA::TNamesDepend Sections;
  Parsed.GetAllSections(Sections);
  std::vector<TEntry> Result;
  for (const auto& Section : Sections) {
    CSimpleIniA::TNamesDepend Keys;
    Parsed.GetAllKeys(Section.pItem, Keys);
    for (const auto& Key : Keys)
      Result.push_back({Section.pItem, Key.pItem, Ini.ReadString(Section.pItem, Key.pItem, "")});
  }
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
    Ini.WriteString("Fuzz", "Start", "1");  // the file as the class writes it
  } catch (const std::exception&) {
    std::abort();
  }
  const std::vector<TEntry> Before = Entries(Ini);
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
  return 0;
}
