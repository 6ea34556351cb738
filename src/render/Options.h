#pragma once

// The renderer's command line: what it asks for, read and checked apart from
// any rendering.

#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Layout.h"
#include "Picture.h"

struct TOptions {
  TFont Font;
  TLayoutParams Params;
  bool FontGiven = false;    // by --font, which --settings does not override
  bool ParamsGiven = false;  // by --params, likewise
  // --settings: "" the settings file the window would use, else --settings=FILE's.
  std::optional<std::string> Settings;
  bool Linear = false;
  bool Latex = false;
  bool MathML = false;
  bool Box = false;
  bool Ops = false;
  std::string Output;                    // empty: no picture
  std::optional<TPictureFormat> Format;  // --format; the output's format once checked
  TPictureStyle Style;
  bool EmbedSource = false;
  std::string Source;  // --source FILE
  std::vector<std::string> Formulas;
  bool FromArguments = false;

  // Whether any text goes to standard output for each formula.
  bool PrintsTexts() const { return Linear || Latex || MathML || Box || Ops; }
};

// An unusable command line; Reason is the message's text.
struct TUsageError {
  std::string Reason;
};

// What the command line asks the program to do.
enum class TRequest { Render, Help, Version };

// The help text of --help.
extern const char* const UsageText;

// Reads Arguments (those after the program's name) into Options. Throws
// TUsageError at the first unusable one; stops at --help or --version.
TRequest ParseOptions(const std::vector<std::string>& Arguments, TOptions& Options);

// Checks the options against the formulas, once these are known, and settles
// the pictures' format and the default output. A usage error's reason, or empty.
std::string CheckOptions(TOptions& Options);
