// The main window on a real X server with a window manager that frames it: where
// the frame comes back at the next start. The window manager answers in its own
// time, so each check first waits (bounded) for the answer it expects.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <fstream>
#include <memory>
#include <string>

#include "ErrorBox.h"
#include "MainForm.h"
#include "MainWindowFixture.h"
#include "TestFolder.h"

namespace {

// The main window on the display, shown with its frame; no error box may come up.
class TMainFormPlacementTest : public TMainWindowFixture {
 public:
  TMainFormPlacementTest() { TBaseForm::SetCommandLine({"quorvel"}); }
  ~TMainFormPlacementTest() override {
    Form.reset();  // a close's error box counts too
    TBaseForm::SetCommandLine({});
    for (const std::string& Message : Errors) ADD_FAILURE() << "error box: " << Message;
  }

  void Start() {
    TMainWindowFixture::Start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Framed(); })) << "the window was not framed";
  }
  void Stop() { Form.reset(); }

  bool Framed() const { return !Form->windowHandle()->frameMargins().isNull(); }

  // Waits until Condition holds for the window, and says whether it did.
  template <typename TCondition>
  bool WaitFor(TCondition Condition) {
    return QTest::qWaitFor([&] { return Condition(*Form); }, 5000);
  }
  bool WaitForFrame(const QRect& Frame) {
    return WaitFor([&](TMainForm& F) { return F.frameGeometry() == Frame; });
  }

  static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  static QString Show(const QRect& R) {
    return QString("%1, %2, %3 x %4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
  }
};

TEST_F(TMainFormPlacementTest, ComesBackWhereItWasLeftOverSeveralStarts) {
  Start();
  ASSERT_TRUE(WaitFor([](TMainForm& F) { return F.pos() == QPoint(359, 449); }))
      << "the designed place is the frame's: " << Show(Form->frameGeometry()).toStdString();
  // Moved and resized by the user.
  Form->move(200, 150);
  Form->resize(420, 330);
  ASSERT_TRUE(WaitFor(
      [](TMainForm& F) { return F.pos() == QPoint(200, 150) && F.size() == QSize(420, 330); }));
  const QRect Left = Form->frameGeometry();
  Stop();
  for (int Run = 1; Run <= 3; ++Run) {
    SCOPED_TRACE("start " + std::to_string(Run));
    Start();
    EXPECT_TRUE(WaitForFrame(Left))
        << Show(Form->frameGeometry()).toStdString() << " instead of " << Show(Left).toStdString();
    Stop();
  }
}

TEST_F(TMainFormPlacementTest, AWindowClosedMaximizedComesBackWholeOnTheScreen) {
  Start();
  Form->showMaximized();
  // The frame that Qt reports for a maximized window may still hold the margins of the
  // unmaximized one, so the bounds left can reach past the screen.
  ASSERT_TRUE(WaitFor([](TMainForm& F) {
    return F.isMaximized() && F.frameGeometry().contains(Area());
  })) << Show(Form->frameGeometry()).toStdString();
  Stop();
  Start();
  EXPECT_TRUE(WaitForFrame(Area())) << Show(Form->frameGeometry()).toStdString();
  EXPECT_FALSE(Form->isMaximized());  // the window state is not kept
  const QRect Placed = Form->frameGeometry();
  Stop();
  // Lying wholly on the screen now, it stays exactly so.
  Start();
  EXPECT_TRUE(WaitForFrame(Placed)) << Show(Form->frameGeometry()).toStdString();
}

TEST_F(TMainFormPlacementTest, StoredBoundsOffTheScreenComeBackOnIt) {
  struct TCase {
    const char* Stored;                     // top, left, width, height
    QRect (*Expected)(const QSize& Frame);  // from the frame's size with the stored client size
  };
  const TCase Cases[] = {
      {"449 359 303 300", [](const QSize& F) { return QRect(QPoint(359, 449), F); }},
      {"-5000 -5000 303 300", [](const QSize& F) { return QRect(Area().topLeft(), F); }},
      {"900 1100 303 300",
       [](const QSize& F) {
         return QRect(Area().bottomRight() - QPoint(F.width(), F.height()) + QPoint(1, 1), F);
       }},
      {"100000 100000 100000 100000", [](const QSize&) { return Area(); }},
      {"-20 -1 1280 1004", [](const QSize&) { return Area(); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Stored);
    int Top = 0, Left = 0, Width = 0, Height = 0;
    std::sscanf(C.Stored, "%d %d %d %d", &Top, &Left, &Width, &Height);
    std::ofstream(SettingsFile(), std::ios::trunc)
        << "[MainForm]\nMainForm_1=" << Top << "\nMainForm_2=" << Left << "\nMainForm_3=" << Width
        << "\nMainForm_4=" << Height << "\n";
    Start();
    const QSize Frame = QSize(Width, Height).grownBy(Form->windowHandle()->frameMargins());
    const QRect Expected = C.Expected(Frame);
    EXPECT_TRUE(WaitForFrame(Expected)) << Show(Form->frameGeometry()).toStdString()
                                        << " instead of " << Show(Expected).toStdString();
    Stop();
  }
}

}  // namespace
