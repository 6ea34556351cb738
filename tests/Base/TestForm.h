/*
 * Builds a form for tests with its controls already placed and filled, and keeps a record of what
 * reaches it. The constructor makes the controls, registers them with AddComponent and calls
 * Create last; the destructor calls Destroy. The overridden handlers count, store or log their
 * call, and all but FilesReceived also run TBaseForm's version. The controls and the records are
 * public members, open to the test.
 */
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "BaseForm.h"

// A window with one control of each kept class, a memo, a paint box and a panel
// holding a disabled button, at fixed places. Records its handlers and intakes.
class TTestForm : public TBaseForm {
  Q_OBJECT
 public:
  struct TIntake {
    std::vector<std::string> Files, Folders;
    TPoint Point;
    QWidget* Target;
  };

  // Log is not owned and must outlive the form, since FormDestroy still writes to it; null turns
  // logging off.
  explicit TTestForm(std::vector<std::string>* Log = nullptr) : Log(Log) {
    setObjectName("TestForm");
    setMinimumSize(300, 200);
    move(100, 120);
    resize(400, 320);
    Edit1 = Make<TEdit>("Edit1", this, 10, 10, 100, 24);
    Edit1->setText("designed");
    Check1 = Make<TCheckBox>("Check1", this, 120, 10, 80, 24);
    Radio1 = Make<TRadioButton>("Radio1", this, 200, 10, 80, 24);
    Group1 = Make<TRadioGroup>("Group1", this, 10, 40, 120, 100);
    for (const char* Item : {"one", "two", "three"}) Group1->AddItem(Item);
    Group1->SetItemIndex(0);
    Page1 = Make<TPageControl>("Page1", this, 140, 40, 250, 100);
    for (const char* Name : {"Sheet1", "Sheet2", "Sheet3"}) {
      auto* Sheet = new QWidget;
      Sheet->setObjectName(Name);
      Page1->addTab(Sheet, Name);
      AddComponent(Sheet);
    }
    Tabs1 = Make<TTabControl>("Tabs1", this, 10, 150, 200, 24);
    for (const char* Tab : {"a", "b", "c"}) Tabs1->addTab(Tab);
    Track1 = Make<TTrackBar>("Track1", this, 220, 150, 150, 24);
    Track1->setRange(0, 100);
    Track1->SetPosition(10);
    Spin1 = Make<TSpinEdit>("Spin1", this, 10, 180, 60, 24);
    Spin1->setRange(0, 50);
    Spin1->SetValue(5);
    Memo1 = Make<QPlainTextEdit>("Memo1", this, 80, 180, 150, 60);
    Box1 = Make<QWidget>("Box1", this, 240, 180, 60, 60);
    Panel1 = Make<QWidget>("Panel1", this, 310, 180, 80, 60);
    // The place is relative to Panel1 at (310, 180), so the button starts at (315, 185) in the
    // form.
    Button1 = Make<QPushButton>("Button1", Panel1, 5, 5, 60, 30);
    Button1->setEnabled(false);
    // Comes last, so that the controls exist and are registered. A virtual call made from here
    // reaches this class's overrides, which one from the base constructor would not.
    Create();
  }

  ~TTestForm() override { Destroy(); }

  int ClosedCount = 0;
  int KeyCount = 0;
  std::vector<TIntake> Intakes;
  std::vector<std::string>* Log;

  TEdit* Edit1;
  TCheckBox* Check1;
  TRadioButton* Radio1;
  TRadioGroup* Group1;
  TPageControl* Page1;
  TTabControl* Tabs1;
  TTrackBar* Track1;
  TSpinEdit* Spin1;
  QPlainTextEdit* Memo1;
  QWidget* Box1;
  QWidget* Panel1;
  QPushButton* Button1;

 protected:
  void FilesReceived() override {
    // Copies the lists, so a later intake leaves earlier records alone. Target is a plain pointer
    // and is not cleared when its widget dies.
    Intakes.push_back({FileList, FolderList, DropPoint, DropTarget.data()});
  }
  void FormCreate() override {
    TBaseForm::FormCreate();
    Note("create");
  }
  void FormShow() override {
    TBaseForm::FormShow();
    Note("show");
  }
  void FormDestroy() override {
    Note("destroy");
    TBaseForm::FormDestroy();
  }
  void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override {
    ++KeyCount;
    TBaseForm::FormKeyDown(Key, Shift);
  }
  void closeEvent(QCloseEvent* Event) override {
    // Counts the attempt, even if the base then refuses to close.
    ++ClosedCount;
    TBaseForm::closeEvent(Event);
  }

 private:
  template <class T>
  T* Make(const char* Name, QWidget* Parent, int X, int Y, int W, int H) {
    auto* Control = new T(Parent);
    Control->setObjectName(Name);
    Control->setGeometry(X, Y, W, H);
    AddComponent(Control);
    return Control;
  }
  void Note(const char* What) {
    if (Log) Log->push_back(What);
  }
};
