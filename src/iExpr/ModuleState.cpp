/*
 * Keeps one canvas and one parameter set between calls and runs the layout and drawing entries on
 * them. Two of the RenderFormula overloads store their canvas, which later measuring and drawing
 * calls use, so it must outlive those calls. NodeWidth, NodeHeight and DrawNode each lay the
 * subtree out anew, so changed parameters count from the next call.
 */
#include "ModuleState.h"

#include <optional>

#include "Render.h"

TLayoutParams LayoutParams;
TCanvas* CurrentCanvas = nullptr;

namespace {

TCanvas& MeasuringCanvas() {
  static TBlankCanvas Blank;
  return CurrentCanvas ? *CurrentCanvas : Blank;
}

void KeepBox(const std::optional<TRect>& Box, TRect& Rect) {
  if (Box) Rect = *Box;
}

}  // namespace

void SetLayoutParams(std::int32_t ParenWidth, std::int32_t OperatorGap, std::int32_t FractionGap,
                     std::int32_t FractionOverhang, std::int32_t ParenGapX, std::int32_t ParenGapY,
                     std::int32_t RootGap, std::int32_t RootTick) {
  // The values go in by position and share one type, so a swapped pair would still compile.
  LayoutParams = {ParenWidth, OperatorGap, FractionGap, FractionOverhang,
                  ParenGapX,  ParenGapY,   RootGap,     RootTick};
}

std::int32_t ParenAllowance() { return ParenAllowance(LayoutParams); }

std::int32_t NodeWidth(const TNode* Node) {
  return TLayoutTree(Node, MeasuringCanvas(), LayoutParams).Width();
}

std::int32_t NodeHeight(const TNode* Node) {
  return TLayoutTree(Node, MeasuringCanvas(), LayoutParams).Height();
}

void DrawNode(const TNode* Node, std::int32_t X, std::int32_t Y) {
  // Only the root is tested here; placeholders deeper down are left to DrawLayout.
  if (!CurrentCanvas || !Node || Node->Kind == nkEmpty) return;
  DrawLayout(TLayoutTree(Node, *CurrentCanvas, LayoutParams), *CurrentCanvas, X, Y);
}

void DrawParen(const TRect& Rect, ParenSide Side) {
  if (CurrentCanvas) DrawParen(*CurrentCanvas, Rect, Side);
}

void RenderFormula(const std::string& Text, std::string& LinearText, TCanvas& Canvas, TRect& Rect) {
  // Set before typesetting, so the canvas stays current even if TypesetFormula throws.
  CurrentCanvas = &Canvas;
  KeepBox(TypesetFormula(Text, Canvas, LayoutParams, &LinearText), Rect);
}

void RenderFormula(const std::string& Text, TCanvas& Canvas, TRect& Rect) {
  CurrentCanvas = &Canvas;
  KeepBox(TypesetFormula(Text, Canvas, LayoutParams), Rect);
}

void RenderFormula(const std::string& Text, std::string& LinearText, TCanvas& Canvas, TRect& Rect,
                   const TLayoutParams& Params) {
  // A later NodeWidth still measures on the canvas stored before this call.
  KeepBox(TypesetFormula(Text, Canvas, Params, &LinearText), Rect);
}
