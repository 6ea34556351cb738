#pragma once

// A QGuiApplication for the whole test program, made before the first test and
// with the program's font substitutions installed. Include it in one file of a
// test program that draws texts or asks for the screen.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

#include "QtFont.h"

class TGuiTestApp : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    App = std::make_unique<QGuiApplication>(argc, argv);
    InstallFontSubstitutions();
  }
  void TearDown() override { App.reset(); }

 private:
  std::unique_ptr<QGuiApplication> App;
};

inline ::testing::Environment* const GuiTestAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new TGuiTestApp);
