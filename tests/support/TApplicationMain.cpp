// main() for tests of windows: the program's own application object, made before the
// first test and destroyed after the last one.
#include <gtest/gtest.h>

#include "Application.h"

int main(int argc, char** argv) {
  // Also when CTest lists the tests, without the environment of a test run.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication Application(argc, argv);
  QApplication::setApplicationName("Quorvel");
  QApplication::setApplicationDisplayName("Quorvel");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
