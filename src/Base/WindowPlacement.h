#pragma once

#include <cstdint>
#include <vector>

#include "Canvas.h"

// A window's outer rectangle (its frame included): top-left corner and size.
struct TWindowBounds {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  friend bool operator==(const TWindowBounds&, const TWindowBounds&) = default;
};

// Where a window left at Bounds comes back, given each screen's available area
// (the screen less the desktop's panels): unchanged when it lies wholly within
// the areas together; otherwise moved onto the nearest area (the one it overlaps
// most, else the one closest to it) and, where wider or higher than that area,
// reduced to it, so that its title bar can always be reached. Sizes below 1
// count as 1. Without any area, Bounds is returned unchanged.
TWindowBounds PlaceWindow(const TWindowBounds& Bounds, const std::vector<TRect>& Areas);
