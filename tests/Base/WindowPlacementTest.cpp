/*
 * Runs PlaceWindow over a table of stored bounds and screen areas, from windows that stay put,
 * through ones moved or shrunk to fit an area, to ones without a size or a usable screen, and
 * compares each result with the expected bounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowPlacement.h"

namespace {

// Two screens side by side, the left one with a panel of 30 px along its top; the
// right one is lower and smaller.
const std::vector<TRect> TwoScreens = {{0, 30, 1280, 1024}, {1280, 200, 2304, 968}};

TEST(WindowPlacement, KeepsWhatLiesOnTheScreensAndBringsBackTheRest) {
  // Areas give left, top, right and bottom, while bounds give left, top, width and height: the
  // left area, 30 to 1024, is 994 high.
  struct TCase {
    std::string Name;
    TWindowBounds Stored;
    std::vector<TRect> Areas;
    TWindowBounds Expected;
  };
  // A window over both screens moves to the one holding more of it: of {1100, 700, 400, 300} the
  // right screen holds 220 x 268 = 58960 pixels and the left 180 x 300 = 54000, so it goes to 1280
  // and up to 968 - 300 = 668. At the largest coordinates left plus width no longer fits in 32
  // bits.
  const std::vector<TCase> Cases = {
      {"inside one screen", {359, 449, 305, 321}, TwoScreens, {359, 449, 305, 321}},
      {"touching every edge of the area", {0, 30, 1280, 994}, TwoScreens, {0, 30, 1280, 994}},
      {"across both screens where they meet",
       {1100, 300, 400, 300},
       TwoScreens,
       {1100, 300, 400, 300}},
      {"one pixel above the area", {100, 29, 300, 300}, TwoScreens, {100, 30, 300, 300}},
      {"one pixel past the right screen", {2005, 300, 300, 300}, TwoScreens, {2004, 300, 300, 300}},
      {"across both, mostly on the right one, partly below it",
       {1100, 700, 400, 300},
       TwoScreens,
       {1280, 668, 400, 300}},
      {"a maximized frame, one pixel out on each side",
       {-1, -1, 1282, 1026},
       {{0, 0, 1280, 1024}},
       {0, 0, 1280, 1024}},
      {"far up and left", {-5000, -5000, 305, 321}, TwoScreens, {0, 30, 305, 321}},
      {"far down and right: the nearest screen",
       {100000, 100000, 305, 321},
       TwoScreens,
       {1999, 647, 305, 321}},
      {"larger than every screen", {-1355, -2179, 32767, 32767}, TwoScreens, {0, 30, 1280, 994}},
      {"at the largest coordinates",
       {2147483647, 2147483647, 2147483647, 2147483647},
       TwoScreens,
       {1280, 200, 1024, 768}},
      {"below the right screen, nearer to it",
       {2000, 1500, 200, 100},
       TwoScreens,
       {2000, 868, 200, 100}},
      {"no size", {50, 60, 0, -4}, TwoScreens, {50, 60, 0, -4}},
      {"no size, off the screens", {-50, 60, 0, 0}, TwoScreens, {0, 60, 1, 1}},
      {"no screens", {-5000, -5000, 10, 10}, {}, {-5000, -5000, 10, 10}},
      {"only empty screens", {-5000, -5000, 10, 10}, {{0, 0, 0, 0}}, {-5000, -5000, 10, 10}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TWindowBounds Got = PlaceWindow(C.Stored, C.Areas);
    EXPECT_EQ(Got, C.Expected) << Got.Left << ", " << Got.Top << ", " << Got.Width << " x "
                               << Got.Height;
  }
}

}  // namespace
