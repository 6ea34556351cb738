/*
 * Drives the program's own controls through setters, key presses and a hand-made focus event, and
 * pins down what they do with input outside their limits. The spin edit and track bar pull a
 * number to the nearer end, the radio group does so at the top but takes negatives as no choice,
 * and the page and tab controls stay where they are. Run-time casts also check that a control is
 * recognised as its own class and no other.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <array>
#include <memory>

#include "Controls.h"

namespace {

// Which of the kept classes, in their order, a control matches.
std::array<bool, 8> Matches(QObject* C) {
  return {qobject_cast<TEdit*>(C) != nullptr,        qobject_cast<TCheckBox*>(C) != nullptr,
          qobject_cast<TRadioButton*>(C) != nullptr, qobject_cast<TRadioGroup*>(C) != nullptr,
          qobject_cast<TPageControl*>(C) != nullptr, qobject_cast<TTabControl*>(C) != nullptr,
          qobject_cast<TTrackBar*>(C) != nullptr,    qobject_cast<TSpinEdit*>(C) != nullptr};
}

TEST(Controls, EachMatchesItsOwnClassOnly) {
  QWidget Window;
  // The order must be that of Matches, since the index links a control to its flag. Window is the
  // parent and deletes them when it goes out of scope.
  const std::array<QWidget*, 8> Kept = {new TEdit(&Window),        new TCheckBox(&Window),
                                        new TRadioButton(&Window), new TRadioGroup(&Window),
                                        new TPageControl(&Window), new TTabControl(&Window),
                                        new TTrackBar(&Window),    new TSpinEdit(&Window)};
  for (std::size_t I = 0; I < Kept.size(); ++I) {
    // The whole array is compared, so a control that also passed as a second class would fail.
    std::array<bool, 8> Expected{};
    Expected[I] = true;
    EXPECT_EQ(Matches(Kept[I]), Expected) << "control " << I;
  }
  // A memo, Qt's plain controls and the inner parts of ours match nothing.
  const std::array<bool, 8> None{};
  EXPECT_EQ(Matches(new QPlainTextEdit(&Window)), None);
  EXPECT_EQ(Matches(new QLineEdit(&Window)), None);
  EXPECT_EQ(Matches(new QTabWidget(&Window)), None);
  EXPECT_EQ(Matches(static_cast<TSpinEdit*>(Kept[7])->findChild<QLineEdit*>()), None);
  EXPECT_EQ(Matches(static_cast<TPageControl*>(Kept[4])->findChild<QTabBar*>()), None);
}

class TSpinEditTest : public ::testing::Test {
 public:
  void SetUp() override {
    Spin.setRange(0, 50);
    Spin.SetValue(5);
  }
  // The event goes straight to the spin edit, so the test needs neither a shown window nor real
  // focus, and it has been handled when sendEvent returns.
  void LeaveFocus() {
    QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&Spin, &Out);
  }
  QLineEdit* Line() { return Spin.findChild<QLineEdit*>(); }
  TSpinEdit Spin;
};

TEST_F(TSpinEditTest, TakesAnyDigitsAndBringsThemIntoRangeWhenTheFocusLeaves) {
  // Selecting first makes the keys replace the 5 from SetUp.
  Line()->selectAll();
  QTest::keyClicks(Line(), "99");
  EXPECT_EQ(Line()->text(), "99");
  // Above the maximum of 50, yet still reported until the focus leaves.
  EXPECT_EQ(Spin.Value(), 99);
  LeaveFocus();
  EXPECT_EQ(Spin.Value(), 50);
  EXPECT_EQ(Line()->text(), "50");
}

TEST_F(TSpinEditTest, RefusesLettersTyped) {
  Line()->selectAll();
  QTest::keyClicks(Line(), "1x2");
  EXPECT_EQ(Line()->text(), "12");
}

TEST_F(TSpinEditTest, BringsAnAssignedValueIntoRange) {
  Spin.SetValue(99);
  EXPECT_EQ(Spin.Value(), 50);
  Spin.SetValue(-7);
  EXPECT_EQ(Spin.Value(), 0);
  Spin.SetValue(17);
  EXPECT_EQ(Spin.Value(), 17);
}

TEST_F(TSpinEditTest, TextThatIsNoNumberReadsAsTheMinimum) {
  // With a minimum of 3, a fallback to plain 0 would show up.
  Spin.setRange(3, 50);
  Line()->setText("");
  EXPECT_EQ(Spin.Value(), 3);
  Line()->setText("abc");
  EXPECT_EQ(Spin.Value(), 3);
  Line()->setText("-");
  EXPECT_EQ(Spin.Value(), 3);
}

TEST(RadioGroup, ChoosesOneItemOrNone) {
  TRadioGroup Group("g", {"a", "b", "c"});
  EXPECT_EQ(Group.ItemCount(), 3);
  EXPECT_EQ(Group.ItemIndex(), -1);
  Group.SetItemIndex(1);
  EXPECT_EQ(Group.ItemIndex(), 1);
  Group.SetItemIndex(-1);
  EXPECT_EQ(Group.ItemIndex(), -1);
  // Past the last of three items, 9 becomes 2, while -5 below means none chosen.
  Group.SetItemIndex(9);
  EXPECT_EQ(Group.ItemIndex(), 2);
  Group.SetItemIndex(-5);
  EXPECT_EQ(Group.ItemIndex(), -1);
  EXPECT_EQ(TRadioGroup().ItemIndex(), -1);
}

TEST(PageAndTabControls, KeepTheirPageForAnIndexThatNamesNone) {
  TPageControl Pages;
  EXPECT_EQ(Pages.ActivePageIndex(), -1);
  Pages.addTab(new QWidget, "1");
  Pages.addTab(new QWidget, "2");
  Pages.SetActivePageIndex(1);
  Pages.SetActivePageIndex(5);
  EXPECT_EQ(Pages.ActivePageIndex(), 1);
  TTabControl Tabs;
  Tabs.addTab("1");
  Tabs.addTab("2");
  Tabs.SetTabIndex(1);
  // Clamping would give 0 here, so staying at 1 shows that the call was ignored.
  Tabs.SetTabIndex(-2);
  EXPECT_EQ(Tabs.TabIndex(), 1);
}

TEST(TrackBar, BringsAPositionIntoRange) {
  TTrackBar Track;
  Track.setRange(0, 10);
  Track.SetPosition(20);
  EXPECT_EQ(Track.Position(), 10);
  Track.SetPosition(-1);
  EXPECT_EQ(Track.Position(), 0);
}

}  // namespace
