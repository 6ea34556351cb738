#pragma once

// The typesetter's written interface over module state: one set of layout
// parameters and the canvas of the render under way, and the entries that
// read them. Each is a thin forwarder over the pure entries (TypesetFormula,
// TLayoutTree, DrawLayout, DrawParen on a canvas), which take their canvas and
// parameters as arguments; the program's own callers use those.

#include <cstdint>
#include <string>

#include "Canvas.h"
#include "Draw.h"
#include "Layout.h"
#include "Node.h"

// One set for the whole program; start values 10, 5, 5, 5, 5, 5, 5, 5.
extern TLayoutParams LayoutParams;
// The canvas of the render under way. Not owned; set by RenderFormula and never
// cleared. While it is null every text measures 0 and nothing is drawn.
extern TCanvas* CurrentCanvas;

// Draws nothing.
void SetLayoutParams(std::int32_t ParenWidth, std::int32_t OperatorGap, std::int32_t FractionGap,
                     std::int32_t FractionOverhang, std::int32_t ParenGapX, std::int32_t ParenGapY,
                     std::int32_t RootGap, std::int32_t RootTick);

std::int32_t ParenAllowance();  // of LayoutParams

// The size of the box a subtree is drawn in, on CurrentCanvas in its font, with
// LayoutParams. An nkEmpty node (or a missing child) is ParenWidth x ParenWidth.
std::int32_t NodeWidth(const TNode* Node);
std::int32_t NodeHeight(const TNode* Node);

// DrawLayout of the subtree on CurrentCanvas with LayoutParams, its box's
// top-left corner at (X, Y). An nkEmpty node (or none) draws nothing, and so
// does everything while CurrentCanvas is null.
void DrawNode(const TNode* Node, std::int32_t X, std::int32_t Y);
void DrawParen(const TRect& Rect, ParenSide Side);  // on CurrentCanvas, if set

// TypesetFormula on `Canvas` with LayoutParams; the canvas becomes
// CurrentCanvas, also for an empty text. When the text yields a formula,
// `LinearText` gets its linear text and `Rect` its box; otherwise both keep what
// the caller put in them and nothing is drawn.
void RenderFormula(const std::string& Text, std::string& LinearText, TCanvas& Canvas, TRect& Rect);
// The same for a caller that shows no linear text: none is made.
void RenderFormula(const std::string& Text, TCanvas& Canvas, TRect& Rect);
// The same with `Params`, touching no module state.
void RenderFormula(const std::string& Text, std::string& LinearText, TCanvas& Canvas, TRect& Rect,
                   const TLayoutParams& Params);
