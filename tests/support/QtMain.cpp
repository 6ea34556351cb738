#include <gtest/gtest.h>

#include <QApplication>

#include "QtFont.h"

// One application object for the whole run, with the program's font faces, on the
// offscreen platform also where the test runner did not ask for it (listing).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  InstallFontSubstitutions();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
