// The About box framed by a real window manager (openbox): what its title bar may
// hold. The box asks for a close button only (_MOTIF_WM_HINTS); the manager tells
// what it allows in _NET_WM_ALLOWED_ACTIONS.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include "AboutBox.h"

namespace {

// xprop's lines for Properties of Window.
QString WindowProperties(WId Window, const QStringList& Properties) {
  QProcess Xprop;
  Xprop.start("xprop", QStringList{"-id", QString::number(Window)} + Properties);
  if (!Xprop.waitForFinished(10000)) return {};
  return QString::fromLocal8Bit(Xprop.readAllStandardOutput());
}

TEST(AboutBoxFrame, AsksForACloseButtonOnly) {
  TAboutBox Box;
  Box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Box));
  QString Actions;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    Actions = WindowProperties(Box.winId(), {"_NET_WM_ALLOWED_ACTIONS"});
    return Actions.contains("_NET_WM_ACTION_CLOSE");
  })) << Actions.toStdString();
  for (const char* Action :
       {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
    EXPECT_FALSE(Actions.contains(Action)) << Action << " in " << Actions.toStdString();
  // Functions (the second number): move 0x4 and close 0x20 and resize 0x2, which
  // a fixed size makes void; neither minimize 0x8 nor maximize 0x10.
  const QString Hints = WindowProperties(Box.winId(), {"_MOTIF_WM_HINTS"});
  EXPECT_TRUE(Hints.contains("= 0x3, 0x26,")) << Hints.toStdString();
}

}  // namespace
