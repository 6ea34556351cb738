#include <gtest/gtest.h>

#include <QApplication>

// The widget tests need one application object for the whole run, on the
// offscreen platform also where the test runner did not ask for it (listing).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
