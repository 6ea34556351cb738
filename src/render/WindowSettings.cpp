#include "WindowSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "FileSystem.h"
#include "IniFile.h"
#include "KeptFont.h"
#include "Options.h"
#include "Utils.h"

namespace {

// The window's section, its spin edits' names and range and their first value.
constexpr const char* WindowSection = "MainForm";
constexpr const char* SpinNames[8] = {"Spin01", "Spin02", "Spin03", "Spin04",
                                      "Spin05", "Spin06", "Spin07", "Spin08"};
constexpr std::int32_t SpinMin = 0, SpinMax = 50, SpinStart = 5;

// Ends the settings file's update that only read it, whatever happens.
class TReadOnce {
 public:
  explicit TReadOnce(TIniFile& File) : FFile(File) { FFile.BeginUpdate(); }
  ~TReadOnce() {
    try {
      FFile.EndUpdate();  // nothing was changed: nothing is written
    } catch (...) {
    }
  }
  TReadOnce(const TReadOnce&) = delete;
  TReadOnce& operator=(const TReadOnce&) = delete;

 private:
  TIniFile& FFile;
};

}  // namespace

std::string WindowSettingsFile() {
#if QUORVEL_INSTALLED_BUILD
  return SettingsFileFor(ExeFolder() + "quorvel", true);
#else
  return SettingsFileFor(QUORVEL_WINDOW_PROGRAM, false);
#endif
}

TWindowSettings ReadWindowSettings(const std::string& FileName) {
  TIniFile File(FileName);
  TReadOnce Once(File);
  TWindowSettings Settings;
  std::int32_t* Params[8] = {&Settings.Params.ParenWidth,  &Settings.Params.OperatorGap,
                             &Settings.Params.FractionGap, &Settings.Params.FractionOverhang,
                             &Settings.Params.ParenGapX,   &Settings.Params.ParenGapY,
                             &Settings.Params.RootGap,     &Settings.Params.RootTick};
  for (int K = 0; K < 8; ++K)
    *Params[K] =
        std::clamp(File.ReadInteger(WindowSection, SpinNames[K], SpinStart), SpinMin, SpinMax);
  Settings.Font = ReadKeptFont(File);
  return Settings;
}

std::string ApplyWindowSettings(TOptions& Options) {
  if (!Options.Settings) return {};
  const bool Named = !Options.Settings->empty();
  const std::string FileName = Named ? *Options.Settings : WindowSettingsFile();
  if (FileName.empty()) return "--settings: the window keeps no settings file (no home folder)";
  const auto CannotRead = [&](const std::string& Path, int Error) {
    return "--settings: cannot read " + QuotedName(Path) + ": " + std::strerror(Error);
  };
  // A file named on the command line must be there; the window's own may not be yet.
  struct stat Info {};
  if (Named && ::stat(FileName.c_str(), &Info) != 0) return CannotRead(FileName, errno);
  try {
    const TWindowSettings Settings = ReadWindowSettings(FileName);
    if (!Options.ParamsGiven) Options.Params = Settings.Params;
    if (!Options.FontGiven && Settings.Font) Options.Font = *Settings.Font;
  } catch (const std::runtime_error&) {
    // The settings file's reads say only that they failed: the reason, read again.
    std::string Bytes;
    const TFileResult Read = ReadWholeFile(FileName, Bytes);
    return CannotRead(Read.Path, Read.Ok() ? EIO : Read.Error);
  } catch (const std::bad_alloc&) {
    return "--settings: not enough memory to read " + QuotedName(FileName);
  }
  return {};
}
