#pragma once

#include <memory>
#include <string>

#include "Canvas.h"
#include "Layout.h"
#include "Node.h"

// Typesets one line of formula text on `Canvas` with LayoutParams, its top-left
// corner at (0, 0), over what the canvas holds (the caller clears). The canvas
// becomes CurrentCanvas, also for an empty text. A text that begins with "*",
// "/" or "^" gets a "?" in front, a visible left operand. When the text yields
// a tree, `LinearText` gets its linear text and `Rect` its box (0, 0, width,
// height); otherwise both keep what the caller put in them and nothing is drawn.
void RenderFormula(const std::string& Text, std::string& LinearText, TCanvas& Canvas, TRect& Rect);

// The same for a caller that shows no linear text: none is made, which on a
// long line spares its memory and its time.
void RenderFormula(const std::string& Text, TCanvas& Canvas, TRect& Rect);

// The same with `Params`, touching no module state.
void RenderFormula(const std::string& Text, std::string& LinearText, TCanvas& Canvas, TRect& Rect,
                   const TLayoutParams& Params);

// The tree RenderFormula typesets for one line of formula text ("?" put in
// front of a leading "*", "/" or "^"), or null when the line holds no formula.
std::unique_ptr<TNode> ParseFormulaLine(const std::string& Text);
