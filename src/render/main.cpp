// quorvel-render: typesets formula lines on a bitmap set up like the main
// window's, without a window system, and prints or saves what came out.

#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "Options.h"
#include "Picture.h"
#include "QtFont.h"
#include "Renderer.h"
#include "Source.h"
#include "WindowSettings.h"

namespace {

// More formulas than this going to files show their progress on a terminal.
constexpr std::size_t ProgressFrom = 300;

// Each line of standard input, without its line break and a CR before it. A UTF-8
// byte-order mark that starts the input is no part of the first formula.
std::vector<std::string> ReadLines(std::istream& In) {
  std::vector<std::string> Lines;
  std::string Line;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Lines.push_back(Line);
  }
  if (!Lines.empty() && Lines[0].rfind("\xEF\xBB\xBF", 0) == 0) Lines[0].erase(0, 3);
  return Lines;
}

// Appends the whole of standard input to Bytes. Returns the system's reason when it
// cannot be read (a folder, a closed descriptor); empty when all was read.
std::string ReadStandardInput(std::string& Bytes) {
  char Buffer[65536];
  for (;;) {
    const ssize_t Got = ::read(STDIN_FILENO, Buffer, sizeof Buffer);
    if (Got == 0) return "";
    if (Got > 0) {
      Bytes.append(Buffer, static_cast<std::size_t>(Got));
    } else if (errno != EINTR) {
      return std::strerror(errno);
    }
  }
}

int UsageError(const std::string& Reason) {
  std::cerr << "quorvel-render: " << Reason << "\nTry 'quorvel-render --help' for more.\n";
  return 2;
}

// Qt's warnings (a missing runtime folder and the like) are no concern of a
// script reading our output; errors still show.
void QuietMessages(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
  if (Type == QtCriticalMsg || Type == QtFatalMsg) {
    std::cerr << "quorvel-render: " << Message.toStdString() << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  TOptions Options;
  const std::vector<std::string> Arguments(argv + std::min(argc, 1), argv + argc);
  try {
    switch (ParseOptions(Arguments, Options)) {
      case TRequest::Help:
        std::cout << UsageText;
        return 0;
      case TRequest::Version:
        std::cout << "quorvel-render " QUORVEL_VERSION "\n";
        return 0;
      case TRequest::Render:
        break;
    }
  } catch (const TUsageError& E) {
    return UsageError(E.Reason);
  }
  if (!Options.Source.empty()) return PrintSource(Options.Source, std::cout, std::cerr);
  if (const std::string Reason = ApplyWindowSettings(Options); !Reason.empty())
    return UsageError(Reason);
  if (!Options.FromArguments) {
    std::string Input, Reason;
    try {
      Reason = ReadStandardInput(Input);
      std::istringstream Lines(Input);
      if (Reason.empty()) Options.Formulas = ReadLines(Lines);
    } catch (const std::bad_alloc&) {
      Reason = "not enough memory";
    }
    if (!Reason.empty()) {
      std::cerr << "quorvel-render: cannot read the standard input: " << Reason << '\n';
      return 1;
    }
  }
  if (const std::string Reason = CheckOptions(Options); !Reason.empty()) return UsageError(Reason);

  // No window system is ever needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietMessages);
  // Qt sees the program's name alone: every other argument is ours, and a
  // formula such as "-platform" or "-platformpluginpath" must not reach Qt as
  // an option of its own.
  int QtArgc = std::min(argc, 1);
  QGuiApplication App(QtArgc, argv);
  InstallFontSubstitutions();

  TRenderer Renderer(Options);
  const std::size_t Count = Options.Formulas.size();
  const bool Progress = Count > ProgressFrom && !Options.Output.empty() && Options.Output != "-" &&
                        isatty(STDERR_FILENO);
  for (std::size_t I = 0; I < Count; ++I) {
    try {
      Renderer.Run(Options.Formulas[I], I + 1);
    } catch (const std::bad_alloc&) {
      // Only this formula's tree and picture are lost; unwinding freed them.
      Renderer.Fail(I + 1, "not enough memory to typeset it");
    }
    if (Progress && ((I + 1) % 100 == 0 || I + 1 == Count)) {
      Renderer.CommitPictures();
      std::cerr << "\rquorvel-render: " << I + 1 << " of " << Count << " pictures"
                << (I + 1 == Count ? "\n" : "") << std::flush;
    }
  }
  const bool AllWell = Renderer.CommitPictures();
  std::cout.flush();
  if (!std::cout) {
    // Output that never arrived (a full disk, a closed pipe) is no success.
    std::cerr << "quorvel-render: cannot write the output\n";
    return 1;
  }
  return AllWell ? 0 : 1;
}
