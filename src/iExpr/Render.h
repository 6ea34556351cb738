#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Canvas.h"
#include "Layout.h"
#include "ModuleState.h"  // RenderFormula, for the written interface's callers
#include "Node.h"

// The tree a line of formula text is typeset from ("?" put in front of a
// leading "*", "/" or "^", a visible left operand), or null when the line
// holds no formula.
std::unique_ptr<TNode> ParseFormulaLine(const std::string& Text);

// One line of formula text parsed and measured once, on `Measure` in its font
// with `Params`, to be drawn any number of times: on any canvas that measures
// texts as `Measure` does, it draws what a typesetting there would.
// `LinearText`, where given, gets the linear text of a formula (printed before
// the measuring, so that the two take their working room in turn) and is left
// as it was without one.
class TTypesetFormula {
 public:
  TTypesetFormula(const std::string& Text, TCanvas& Measure, const TLayoutParams& Params,
                  std::string* LinearText = nullptr);

  // (0, 0, width, height); none when the text yields no formula.
  std::optional<TRect> Box() const;
  // Draws the formula over what Canvas holds, its box's top-left corner at
  // (X, Y); nothing when there is none.
  void Draw(TCanvas& Canvas, std::int32_t X = 0, std::int32_t Y = 0) const;

 private:
  std::unique_ptr<TNode> FTree;
  std::optional<TLayoutTree> FLayout;
};

// Typesets one line of formula text on `Canvas` with `Params`, its top-left
// corner at (0, 0), over what the canvas holds (the caller clears), and
// returns its box (0, 0, width, height); none, with nothing drawn, when the
// text yields no formula. `LinearText`, where given, gets the linear text of a
// formula and is left as it was without one; none is made without it, which
// on a long line spares its memory and its time. Touches no module state.
std::optional<TRect> TypesetFormula(const std::string& Text, TCanvas& Canvas,
                                    const TLayoutParams& Params, std::string* LinearText = nullptr);
