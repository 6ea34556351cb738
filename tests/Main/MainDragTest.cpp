// A drag out of the paint box on a real X server: while it runs, a picture of
// ours that arrives on the window is no new formula.

#include <gtest/gtest.h>

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>

#include "Graph.h"
#include "Layout.h"
#include "MainForm.h"
#include "MainWindowFixture.h"
#include "QtFont.h"
#include "TestFolder.h"

namespace {

void DropFile(const std::string& Path, QWidget* Target) {
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path))});
  QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Enter);
  QDropEvent Event(QPointF(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Event);
}

// Text dragged from elsewhere, entering Target and dropped there.
void DropText(const QString& Text, QWidget* Target) {
  QMimeData Data;
  Data.setText(Text);
  QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Enter);
  QDropEvent Event(QPointF(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Event);
}

using TMainDragTest = TMainWindowFixture;

TEST_F(TMainDragTest, ADropDuringOurOwnDragAddsNothing) {
  Start();
  Form->Mem1->setPlainText("a+b");
  Form->RenderCurrentLine();
  ASSERT_TRUE(Form->Pictures->SavePicture(Folder / "ours.png", TPictureFormat::Png));

  bool DroppedDuringTheDrag = false;
  QString TextAfterTheDrop;
  QPixmap Shown;
  QString Carried;
  // The drag runs a loop of its own; the timer fires inside it.
  QTimer::singleShot(100, [&] {
    DroppedDuringTheDrag = true;
    if (auto* Drag = Form->PB1->findChild<QDrag*>()) {
      Shown = Drag->pixmap();
      Carried = Drag->mimeData()->text();
    }
    DropFile(Folder / "ours.png", Form->Mem1->viewport());
    // Its text, dropped on the edit boxes, which take text drops of others.
    for (QWidget* Box : {Form->Mem1->viewport(), Form->Mem2->viewport()}) DropText("x", Box);
    TextAfterTheDrop = Form->Mem1->toPlainText() + "|" + Form->Mem2->toPlainText();
    QTest::keyClick(Form->windowHandle(), Qt::Key_Escape);  // ends the drag
  });
  QTest::mousePress(Form->PB1, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(Form->PB1, QPoint(60, 40));
  ASSERT_TRUE(QTest::qWaitFor([&] { return DroppedDuringTheDrag; }));
  EXPECT_EQ(TextAfterTheDrop, "a+b|a+b");
  // The picture goes with the pointer, as large as the paint box shows the formula.
  ASSERT_FALSE(Shown.isNull());
  EXPECT_EQ(Shown.deviceIndependentSize().toSize(),
            QSize(RectWidth(Form->FormulaRect), RectHeight(Form->FormulaRect)));
  EXPECT_EQ(Carried, "a+b");
  // After the drag the same drop is one of ours again.
  QTest::mouseRelease(Form->PB1, Qt::LeftButton, {}, QPoint(60, 40));
  DropFile(Folder / "ours.png", Form->Mem1->viewport());
  EXPECT_EQ(Form->Mem1->toPlainText(), "a+b\na+b");
}

}  // namespace
