#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "ErrorBox.h"
#include "Layout.h"
#include "MainForm.h"
#include "ModuleState.h"
#include "QtFont.h"
#include "TestFolder.h"

// A main window of its own in a fresh current folder: the program's font faces, a
// settings file in that folder, the designed layout parameters, and error boxes
// recorded in Errors instead of shown. Start() makes and shows the window.
class TMainWindowFixture : public ::testing::Test {
 public:
  TMainWindowFixture() : Here(Folder.Path()) {
    InstallFontSubstitutions();
    TBaseForm::SetSettingsFileName(SettingsFile());
    SetLayoutParams(10, 5, 5, 5, 5, 5, 5, 5);
    PreviousBox = SetErrorBox([this](const std::string& Message) { Errors.push_back(Message); });
  }
  ~TMainWindowFixture() override {
    Form.reset();
    SetErrorBox(PreviousBox);
    TBaseForm::SetSettingsFileName("");
  }

  std::string SettingsFile() const { return Folder / "quorvel.ini"; }

  void Start() {
    Form = std::make_unique<TMainForm>();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }

  TTestFolder Folder;
  TInFolder Here;
  std::unique_ptr<TMainForm> Form;
  std::vector<std::string> Errors;
  TErrorBox PreviousBox;
};
