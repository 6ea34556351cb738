/*
 * Drives a real TAboutBox with made-up memory figures and a URL opener that records addresses
 * instead of opening them, and checks texts, places, look, keys and clicks. A test hands its
 * figures to ShowWith, which stores them in Figures; the box fetches them through FakeFigures when
 * it is shown. Both replacements are process-wide, so SetUp keeps what was there and TearDown puts
 * it back. The test under a dark theme does without the fixture, because the fixture's box is
 * built before a test body could change the palette.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <cmath>
#include <utility>

#include "AboutBox.h"
#include "MemoryStatus.h"
#include "ShellOpen.h"
#include "Utils.h"

namespace {

// 64-bit, because products such as 24 * GiB do not fit a 32-bit int.
constexpr std::int64_t MiB = 1024 * 1024;
constexpr std::int64_t GiB = 1024 * MiB;

// The figures the box shows come from here while a test runs.
TMemoryStatus Figures;
// Reads Figures at the moment of the call, so a test can change them between two shows without
// setting the source again.
TMemoryStatus FakeFigures() { return Figures; }

// googletest builds a new fixture for each test and runs SetUp after that, so Box is constructed
// while the earlier source and opener are still in place; what it asks for on show or on a click
// comes from the replacements.
class TAboutBoxTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Figures outlives the fixture; without this a test would start with the numbers of the one
    // before.
    Figures = {};
    Previous = SetMemoryStatusSource(&FakeFigures);
    // The lambda holds this, so it must be taken out again before the fixture dies, as TearDown
    // does.
    PreviousOpener = SetUrlOpener([this](const QUrl& Url) {
      Opened.push_back(Url);
      return OpenerAccepts;
    });
  }
  void TearDown() override {
    SetMemoryStatusSource(Previous);
    SetUrlOpener(PreviousOpener);
  }

  // Figures must be stored before show(), which is when the box reads them. On a visible box
  // show() brings no new show event, so a caller hides or closes it first.
  void ShowWith(const TMemoryStatus& Status) {
    Figures = Status;
    Box.show();
  }
  // Sends press and release to the box itself, not to the widget with the focus, and returns once
  // both are handled. The release follows even if the press has closed the box.
  void Key(int Code, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QKeyEvent Press(QEvent::KeyPress, Code, Modifiers);
    QApplication::sendEvent(&Box, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Code, Modifiers);
    QApplication::sendEvent(&Box, &Release);
  }

  // At is in Target's own coordinates; the global point is derived from it, so the event is
  // consistent wherever the window manager put the box.
  void Click(QWidget* Target, QPoint At, Qt::MouseButton Button = Qt::LeftButton) {
    const QPointF Local(At), Global(Target->mapToGlobal(At));
    QMouseEvent Press(QEvent::MouseButtonPress, Local, Global, Button, Button, Qt::NoModifier);
    QApplication::sendEvent(Target, &Press);
    // By Qt's convention the released button no longer counts among those held: NoButton here,
    // Button in the press.
    QMouseEvent Release(QEvent::MouseButtonRelease, Local, Global, Button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(Target, &Release);
  }

  TMemoryStatusSource Previous = nullptr;
  TUrlOpener PreviousOpener;
  // Addresses in the order of the calls; one is recorded before the answer is given, so refused
  // ones are here too.
  std::vector<QUrl> Opened;
  bool OpenerAccepts = true;
  TAboutBox Box;
};

// Status is filled by position: the first two numbers make the physical line and the next two the
// page file line, in the order printed; the fifth is the heap's count of bytes.
struct TMemoryCase {
  const char* Name;
  TMemoryStatus Status;
  const char* Physical;
  const char* PageFile;
  const char* Heap;
};

// The name stands at the left and the figures at the right of 26 columns, with spaces between.
// "PHYSICAL:" takes 9, so "300.0MB/1024.0MB" with its 16 gets one space and "1023.9MB/1024.0MB"
// with 17 gets none. 1024 MiB still prints in MB, 3 GiB as 3.0GB. A 14-digit heap size after the
// 13 of "ALLOCMEMSIZE:" makes 27 columns and stays whole.
TEST_F(TAboutBoxTest, MemoryLinesStandFlushInTwentySixColumns) {
  const TMemoryCase Cases[] = {
      {"one space before a 25-character text",
       {300 * MiB, 1024 * MiB, 0, 0, 1234567},
       "PHYSICAL: 300.0MB/1024.0MB",
       "PAGEFILE:      0.0KB/0.0KB",
       "ALLOCMEMSIZE:      1234567"},
      {"26 characters joined without a space",
       {1073636966, 1024 * MiB, 1073636966, 1024 * MiB, 0},
       "PHYSICAL:1023.9MB/1024.0MB",
       "PAGEFILE:1023.9MB/1024.0MB",
       "ALLOCMEMSIZE:            0"},
      {"sizes of 2 GB and more",
       {16 * GiB + GiB / 2, 24 * GiB, 3 * GiB, 4 * GiB, 5 * GiB},
       "PHYSICAL:    16.5GB/24.0GB",
       "PAGEFILE:      3.0GB/4.0GB",
       "ALLOCMEMSIZE:   5368709120"},
      {"a longer text is not shortened",
       {2 * MiB, 1023 * GiB, 512, 1024, 12345678901234},
       "PHYSICAL:   2.0MB/1023.0GB",
       "PAGEFILE:      0.5KB/1.0KB",
       "ALLOCMEMSIZE:12345678901234"},
  };
  for (const TMemoryCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ShowWith(Case.Status);
    EXPECT_EQ(Box.Label1->text().toStdString(), Case.Physical);
    EXPECT_EQ(Box.Label2->text().toStdString(), Case.PageFile);
    EXPECT_EQ(Box.Label5->text().toStdString(), Case.Heap);
    // Makes the next ShowWith a real show, which fetches the next case's figures.
    Box.hide();
  }
}

TEST_F(TAboutBoxTest, EveryShowTakesFreshFiguresAndKeepsTheName) {
  EXPECT_EQ(Box.lblCopy->text().toStdString(), ExeBaseName());
  // A marker text: if a show set the name again, the marker would be gone at the end.
  Box.lblCopy->setText(QStringLiteral("set once"));
  ShowWith({300 * MiB, 1024 * MiB, 0, 0, 1});
  Box.close();
  ShowWith({600 * MiB, 1024 * MiB, 0, 0, 22});
  EXPECT_EQ(Box.Label1->text().toStdString(), "PHYSICAL: 600.0MB/1024.0MB");
  EXPECT_EQ(Box.Label5->text().toStdString(), "ALLOCMEMSIZE:           22");
  EXPECT_EQ(Box.lblCopy->text(), QStringLiteral("set once"));
}

TEST_F(TAboutBoxTest, OnlyEscapeCloses) {
  ShowWith({});
  for (int Code : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_A, Qt::Key_F4}) {
    Key(Code);
    EXPECT_TRUE(Box.isVisible()) << Code;
  }
  // The keypad's Enter carries its own modifier, so it is tried apart from the bare key code
  // above.
  Key(Qt::Key_Enter, Qt::KeypadModifier);
  Key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(Box.isVisible());
  // A modifier held with Escape does not keep the box open.
  Key(Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_FALSE(Box.isVisible());
  ShowWith({});
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Box.isVisible());
}

TEST_F(TAboutBoxTest, ModalShowEndsWithEscapeOrTheCloseButton) {
  bool WasShown = false;
  // exec() blocks in an event loop of its own, so the keys are queued beforehand and arrive once
  // that loop runs. If Escape did not end it, exec() would not return and the test would hang.
  QTimer::singleShot(0, &Box, [&] {
    WasShown = Box.isVisible() && Box.isModal();
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
  });
  Box.exec();
  EXPECT_TRUE(WasShown);
  EXPECT_FALSE(Box.isVisible());

  // The title bar's close button asks the window to close.
  QTimer::singleShot(0, &Box, [&] {
    QCloseEvent Close;
    QApplication::sendEvent(&Box, &Close);
  });
  Box.exec();
  EXPECT_FALSE(Box.isVisible());
}

TEST_F(TAboutBoxTest, PartsStandWhereTheFormPutsThem) {
  struct TPlace {
    QWidget* Part;
    const char* Name;
    QWidget* Parent;
    QRect Rect;
  };
  // Each rectangle is relative to the part's parent: lblCopy at 0,0 in Panel1 stands at 72,5 in
  // the box. The numbers add up to its size: 67 + 219 = 286 across, and down the header 5 + 40 + 3
  // * 20 + 33 + 5 = 143.
  const TPlace Places[] = {
      {Box.Image1, "Image1", &Box, {0, 0, 67, 143}},
      {Box.pnlHeader, "pnlHeader", &Box, {67, 0, 219, 143}},
      {Box.Panel1, "Panel1", Box.pnlHeader, {5, 5, 209, 40}},
      {Box.lblCopy, "lblCopy", Box.Panel1, {0, 0, 209, 40}},
      {Box.Label1, "Label1", Box.pnlHeader, {5, 45, 209, 20}},
      {Box.Label2, "Label2", Box.pnlHeader, {5, 65, 209, 20}},
      {Box.Label5, "Label5", Box.pnlHeader, {5, 85, 209, 20}},
      {Box.LblURL, "LblURL", Box.pnlHeader, {5, 105, 209, 33}},
  };
  ShowWith({});
  EXPECT_EQ(Box.size(), QSize(286, 143));
  EXPECT_EQ(Box.objectName(), QStringLiteral("AboutBox"));
  for (const TPlace& P : Places) {
    SCOPED_TRACE(P.Name);
    EXPECT_EQ(P.Part->objectName().toStdString(), P.Name);
    EXPECT_EQ(P.Part->parentWidget(), P.Parent);
    EXPECT_EQ(P.Part->geometry(), P.Rect);
  }
  for (QLabel* Line : {Box.Label1, Box.Label2, Box.Label5})
    EXPECT_EQ(Line->alignment(), Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(Box.lblCopy->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
  EXPECT_EQ(Box.LblURL->alignment(), Qt::AlignCenter);
}

TEST_F(TAboutBoxTest, LooksAsTheFormSays) {
  QApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
  EXPECT_EQ(Box.windowTitle(), QString::fromUtf8("バージョン情報"));
  const Qt::WindowFlags Flags = Box.windowFlags();
  EXPECT_TRUE(Flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(Flags & Qt::WindowCloseButtonHint);
  // The mask is zero only if neither button's bit is set, so one check covers both.
  EXPECT_FALSE(Flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(Box.palette().color(QPalette::Window), QColor(Qt::white));

  // font() gives the family asked for, not the one the system found; the next test looks at the
  // latter. Sizes are in pixels and so do not follow the screen's resolution.
  EXPECT_EQ(Box.font().family(), QStringLiteral("Courier New"));
  EXPECT_EQ(Box.font().pixelSize(), 13);
  EXPECT_EQ(Box.Label1->font().pixelSize(), 13);
  EXPECT_EQ(Box.lblCopy->font().pixelSize(), 19);
  EXPECT_EQ(Box.LblURL->font().family(), QString::fromUtf8("ＭＳ ゴシック"));
  EXPECT_EQ(Box.LblURL->font().pixelSize(), 11);
  EXPECT_TRUE(Box.LblURL->font().underline());
  EXPECT_EQ(Box.LblURL->palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::Link));
  EXPECT_EQ(Box.LblURL->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(Box.LblURL->text(), QString::fromLatin1(QuorvelWebAddress));

  const QPixmap Emblem = Box.Image1->pixmap();
  EXPECT_EQ(Emblem.size(), QSize(67, 98));
  EXPECT_TRUE(Emblem.hasAlphaChannel());
  // A transparent corner lets the white of the box show through around the emblem.
  EXPECT_EQ(Emblem.toImage().pixelColor(0, 0).alpha(), 0);
}

TEST_F(TAboutBoxTest, TextsFitTheirLabelsInTheProgramsFaces) {
  // Figures that fill the 26 columns without a space, the widest normal case: 209 pixels leave
  // just over 8 for each column.
  ShowWith({1073636966, 1024 * MiB, 1073636966, 1024 * MiB, 12345678});
  // The widths below mean something only for the faces really used, so these two must be installed
  // where the test runs.
  EXPECT_EQ(QFontInfo(Box.Label1->font()).family(), QStringLiteral("Liberation Mono"));
  EXPECT_EQ(QFontInfo(Box.LblURL->font()).family(), QStringLiteral("IPAGothic"));
  for (QLabel* Label : {Box.Label1, Box.Label2, Box.Label5, Box.LblURL, Box.lblCopy}) {
    SCOPED_TRACE(Label->objectName().toStdString());
    EXPECT_LE(QFontMetrics(Label->font()).horizontalAdvance(Label->text()), Label->width());
  }
}

TEST_F(TAboutBoxTest, CentredFirstThenWhereItWasLeft) {
  ShowWith({});
  const QRect Screen = Box.screen()->availableGeometry();
  // The frame is centred; its width is known only once the window manager framed it.
  const QPoint Off = Box.frameGeometry().center() - Screen.center();
  // Allows for halves lost in the two centres: an offset of 1,1 has length 2 and passes, 2,1 has 3
  // and fails.
  EXPECT_LE(Off.manhattanLength(), 2) << Off.x() << "," << Off.y();
  // move() and pos() both speak of the frame's corner, so the two can be compared directly. The
  // second show must not centre the box again.
  Box.move(Screen.topLeft() + QPoint(10, 20));
  Box.close();
  ShowWith({});
  EXPECT_EQ(Box.pos(), Screen.topLeft() + QPoint(10, 20));
}

TEST_F(TAboutBoxTest, ClickingTheAddressOpensItAndLeavesTheBoxOpen) {
  ShowWith({});
  const QPoint Middle = Box.LblURL->rect().center();
  Click(Box.LblURL, Middle, Qt::RightButton);
  EXPECT_TRUE(Opened.empty());
  Click(Box.LblURL, Middle);
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], QUrl(QString::fromLatin1(QuorvelWebAddress)));
  EXPECT_TRUE(Box.isVisible());

  // A browser that does not start changes nothing either.
  OpenerAccepts = false;
  Click(Box.LblURL, Middle);
  // The refused call is counted as well, so this shows that the click did reach the opener.
  EXPECT_EQ(Opened.size(), 2u);
  EXPECT_TRUE(Box.isVisible());
  EXPECT_EQ(Box.LblURL->text(), QString::fromLatin1(QuorvelWebAddress));
}

// WCAG's contrast ratio of two colours, 1 to 21.
double Contrast(const QColor& A, const QColor& B) {
  // Each channel is made linear, then weighted; the weights add up to 1, so white has luminance 1
  // and black 0. That gives 1.05 / 0.05 = 21 for the two, and 1 for equal colours.
  const auto Luminance = [](const QColor& C) {
    const auto Linear = [](double V) {
      return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * Linear(C.redF()) + 0.7152 * Linear(C.greenF()) + 0.0722 * Linear(C.blueF());
  };
  const double L1 = Luminance(A), L2 = Luminance(B);
  // Larger over smaller, so the order of the arguments does not matter.
  return (std::max(L1, L2) + 0.05) / (std::min(L1, L2) + 0.05);
}

// Under a dark Fusion theme, with light text and a light link colour, the box stays
// white and every line of it reads.
TEST(AboutBoxUnderADarkTheme, KeepsItsWhiteAndDarkText) {
  const QPalette PreviousPalette = QApplication::palette();
  // The style is kept by name because setStyle may delete the object it replaces. Palette and
  // style belong to the whole application and would otherwise leak into later tests.
  const QString PreviousStyle = QApplication::style()->name();
  QApplication::setStyle(QStringLiteral("Fusion"));
  QPalette Dark;
  for (const auto& [Role, Color] : {std::pair{QPalette::Window, QColor(53, 53, 53)},
                                    {QPalette::WindowText, QColor(Qt::white)},
                                    {QPalette::Base, QColor(42, 42, 42)},
                                    {QPalette::Text, QColor(Qt::white)},
                                    {QPalette::Button, QColor(53, 53, 53)},
                                    {QPalette::ButtonText, QColor(Qt::white)},
                                    {QPalette::Link, QColor(138, 180, 248)}})
    Dark.setColor(Role, Color);
  QApplication::setPalette(Dark);
  {
    // Built after the dark palette is set and gone before the old one returns, so the box knows
    // nothing but the dark theme.
    TAboutBox Box;
    Box.show();
    EXPECT_EQ(Box.palette().color(QPalette::Window), QColor(Qt::white));
    for (QLabel* Line : {Box.lblCopy, Box.Label1, Box.Label2, Box.Label5, Box.LblURL}) {
      const QColor Ink = Line->palette().color(Line->foregroundRole());
      // 4.5 is WCAG's minimum for normal text. The theme's link colour reaches only about 2.1 on
      // white, so a box that took it over would fail here.
      EXPECT_GE(Contrast(Ink, Qt::white), 4.5) << Line->objectName().toStdString();
    }
    // What is drawn: the label's white and ink as dark as the text colour.
    const QImage Drawn = Box.Label1->grab().toImage();
    // Both start at the far end, so the first pixel replaces them.
    int Lightest = 0, Darkest = 255;
    for (int Y = 0; Y < Drawn.height(); ++Y)
      for (int X = 0; X < Drawn.width(); ++X) {
        Lightest = std::max(Lightest, Drawn.pixelColor(X, Y).lightness());
        Darkest = std::min(Darkest, Drawn.pixelColor(X, Y).lightness());
      }
    EXPECT_EQ(Lightest, 255);
    EXPECT_LT(Darkest, 64);
  }
  QApplication::setPalette(PreviousPalette);
  QApplication::setStyle(PreviousStyle);
}

}  // namespace
