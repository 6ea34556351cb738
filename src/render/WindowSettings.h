#pragma once

// What the main window's settings file tells of the window's pictures, so that the
// renderer draws them as the window does.

#include <optional>
#include <string>

#include "Canvas.h"
#include "Layout.h"

struct TOptions;

// The settings file that the main window of this build uses: the rule of
// SettingsFileFor (IniFile.h) for the window program installed beside the renderer,
// or, in the build tree, for the one built there.
std::string WindowSettingsFile();

struct TWindowSettings {
  // The spin edits' values in the section MainForm, as the window shows them: each 5
  // where its key is missing or no number, and held to the spin edits' 0 to 50.
  TLayoutParams Params{5, 5, 5, 5, 5, 5, 5, 5};
  std::optional<TFont> Font;  // the font the window keeps there, if any (KeptFont.h)
};

// The window's settings in FileName; a missing file gives the window's defaults.
// Throws std::runtime_error when the file exists but cannot be read.
TWindowSettings ReadWindowSettings(const std::string& FileName);

// --settings: Options' layout parameters and font from the settings file it names,
// those that --params and --font did not give. The reason it cannot, or empty.
std::string ApplyWindowSettings(TOptions& Options);
