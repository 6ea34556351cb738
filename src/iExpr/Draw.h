#pragma once

#include <cstdint>

#include "Canvas.h"
#include "Layout.h"
#include "Node.h"

// Which parenthesis DrawParen draws.
enum ParenSide : std::uint8_t { psOpen = 0, psClose = 1 };

// Draws the measured tree on `Canvas` with the tree's parameters, the root's box
// at (X, Y). Each node is measured once; time in proportion to the subtree's
// size, stack use independent of its depth.
void DrawLayout(const TLayoutTree& Tree, TCanvas& Canvas, std::int32_t X, std::int32_t Y);

// One parenthesis as one cubic Bezier from the corners of Rect: "(" bows to the
// left from the top-right to the bottom-right corner, ")" to the right from the
// top-left to the bottom-left corner.
void DrawParen(TCanvas& Canvas, const TRect& Rect, ParenSide Side);
