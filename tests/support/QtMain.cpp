// main() for tests that draw texts or show widgets: one application object for the
// whole run, with the program's font substitutions. Built twice: with
// QUORVEL_TEST_WIDGETS a QApplication, without it a QGuiApplication.
#include <gtest/gtest.h>

#include "QtFont.h"

#ifdef QUORVEL_TEST_WIDGETS
#include <QApplication>
using TTestApplication = QApplication;
#else
#include <QGuiApplication>
using TTestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
  // Also when CTest lists the tests, without the environment of a test run.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TTestApplication App(argc, argv);
  InstallFontSubstitutions();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
