#pragma once

// How each kind of node is measured and drawn. Kinds.cpp holds every kind's two
// rules side by side, which the kind table (KindTable.h) names; Layout.cpp
// walks a tree to measure it, Draw.cpp to draw it. Internal to the typesetter.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Draw.h"
#include "Layout.h"

// Sets the Width, Height and TextWidth of `Entry`, a node of `Tree` whose
// children's entries are measured already.
void MeasureEntry(TLayoutTree::TEntry& Entry, const TLayoutTree& Tree, TCanvas& Canvas);

// One step of drawing, in canvas coordinates. Drawing a node gives its steps in
// drawing order; a Child step stands for all the steps of that child, so that
// the walk needs no recursion however deep the tree is.
struct TStep {
  enum TKind : std::uint8_t { Child, Text, Line, Paren };
  TKind Kind = Child;
  ParenSide Side = psOpen;
  std::int32_t Index = 0;  // Child: the entry to draw
  TRect Box;               // Child, Text: top-left; Line: from-to; Paren: its rectangle
  const std::string* S = nullptr;
};

// Appends the steps of `Entry` with its box's top-left corner at (X, Y). An
// operand child is appended as its Text step at once, or left out when its box
// lies wholly left or right of `Bounds` (where given), as the walk does with
// a Child step.
void AppendSteps(const TLayoutTree& Tree, const TLayoutTree::TEntry& Entry, TCanvas& Canvas,
                 std::int32_t X, std::int32_t Y, const std::optional<TRect>& Bounds,
                 TScratchVector<TStep>& Steps);

// Whether a box from Left, Width wide, lies wholly left or right of Bounds.
inline bool OutsideBounds(const std::optional<TRect>& Bounds, std::int32_t Left,
                          std::int32_t Width) {
  return Bounds && (Left >= Bounds->Right || std::int64_t{Left} + Width < Bounds->Left);
}
