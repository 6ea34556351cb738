// The program's entry: one copy per user, the application object, the main window,
// the event loop; on close the main window saves its text, then its settings.
#include <cstdlib>
#include <memory>

#include "AboutBox.h"
#include "Application.h"
#include "FileSystem.h"
#include "MainForm.h"
#include "QtFont.h"
#include "SingleInstance.h"

int main(int argc, char** argv) {
  // Another copy runs: end at once, silently. The lock, once taken, is held until the
  // process has ended, after the data file and the settings have been written.
  if (LockSingleInstance(InstanceLockFolder(std::getenv("XDG_RUNTIME_DIR")),
                         FallbackLockFolder(UserFolder(TUserFolder::State))) ==
      TInstanceLock::Refused)
    return 0;

  TApplication Application(argc, argv);
  TBaseForm::SetCommandLine(Application.ProgramArguments());
  // The title, before any window: the main window takes its caption from it. Only
  // the name: a display name set would be appended to every other window's caption
  // ("バージョン情報 — Quorvel"), and the display name falls back to the name.
  QApplication::setApplicationName("Quorvel");
  InstallFontSubstitutions();

  auto MainForm = std::make_unique<TMainForm>();
  TAboutBox About;  // hidden until the window command "バージョン情報" shows it
  MainForm->SetAboutBox(&About);

  TSignalCloser Closer(MainForm.get());
  TExitSaver Saver(MainForm.get());
  MainForm->show();
  Application.exec();

  MainForm.reset();  // writes the data file, then the settings
  return 0;
}
