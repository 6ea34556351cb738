#pragma once

#include <cstdint>

#include "Canvas.h"
#include "Node.h"
#include "Scratch.h"

// The eight spacing values of the typesetter, in pixels. Any value is allowed,
// zero and negative ones included; nothing is checked or clamped.
struct TLayoutParams {
  std::int32_t ParenWidth = 10;       // a drawn parenthesis; a placeholder both ways
  std::int32_t OperatorGap = 5;       // each side of an infix sign; after a prefix sign
  std::int32_t FractionGap = 5;       // above and below the fraction bar
  std::int32_t FractionOverhang = 5;  // the bar beyond the wider part, each side
  std::int32_t ParenGapX = 5;         // kept, but read by no measure and no drawing
  std::int32_t ParenGapY = 5;         // between a parenthesis and what it encloses
  std::int32_t RootGap = 5;           // around the radicand, inside the radical sign
  std::int32_t RootTick = 5;          // width and height of the radical's tick
  friend bool operator==(const TLayoutParams&, const TLayoutParams&) = default;
};

// The width one pair of parentheses adds around an operand: a parenthesis and a
// ParenGapY on each side.
std::int32_t ParenAllowance(const TLayoutParams& Params);

// The measures of every node of a subtree, taken once on `Canvas` in its font
// with `Params`: each is the size of the box that node is drawn in
// on that canvas with those parameters; an nkEmpty node (or a missing child) is
// ParenWidth x ParenWidth. Pure: it only reads the tree and the
// canvas's text measures. Time in proportion to the subtree's size, stack use
// independent of its depth. Nodes are numbered from 0 (the root) breadth
// first, so that a node's children come after it.
class TLayoutTree {
 public:
  struct TEntry {
    const TNode* Node = nullptr;
    // The index of the first measured child, -1 when none is: the right child
    // when the kind uses a present one, and the left right after it (one index
    // for two keeps a long line's entries small).
    std::int32_t Children = -1;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t TextWidth = 0;  // width of DisplayText, where the kind draws it
    // Indices of the left and the right child, -1 when not measured.
    std::int32_t Left() const;
    std::int32_t Right() const;
  };

  TLayoutTree(const TNode* Root, TCanvas& Canvas, const TLayoutParams& Params);

  const TScratchVector<TEntry>& Entries() const { return *FEntries; }
  const TLayoutParams& Params() const { return FParams; }
  // The root's measures.
  std::int32_t Width() const { return (*FEntries)[0].Width; }
  std::int32_t Height() const { return (*FEntries)[0].Height; }
  // Whether every subtree's marks lie between its box's left and right edges,
  // both included: so when no parameter that places parts side by side and no
  // text width is negative.
  bool MarksWithinWidths() const { return FMarksWithinWidths; }
  // Measures of a child by its index; -1 stands for a placeholder.
  std::int32_t WidthOf(std::int32_t Index) const;
  std::int32_t HeightOf(std::int32_t Index) const;

 private:
  TScratch<TEntry> FEntries;
  TLayoutParams FParams;
  bool FMarksWithinWidths = false;
};
