#include "Render.h"

#include <memory>

#include "Draw.h"
#include "LinearText.h"
#include "Tokenizer.h"

std::unique_ptr<TNode> ParseFormulaLine(const std::string& Text) {
  if (Text.empty()) return nullptr;
  // Text itself is handed on, not a copy: the tokenizer makes its own.
  if (Text[0] == '*' || Text[0] == '/' || Text[0] == '^') return TTokenizer("?" + Text).Parse();
  return TTokenizer(Text).Parse();
}

namespace {

// RenderFormula; without LinearText no linear text is made.
void Typeset(const std::string& Text, std::string* LinearText, TCanvas& Canvas, TRect& Rect,
             const TLayoutParams& Params) {
  const std::unique_ptr<TNode> Tree = ParseFormulaLine(Text);
  if (!Tree) return;
  if (LinearText) NodeToText(Tree.get(), *LinearText);
  // Measured once for the drawing and the box alike.
  const TLayoutTree Layout(Tree.get(), Canvas, Params);
  DrawLayout(Layout, Canvas, 0, 0);
  Rect = TRect{0, 0, Layout.Width(), Layout.Height()};
}

}  // namespace

void RenderFormula(const std::string& Text, std::string& LinearText, TCanvas& Canvas, TRect& Rect) {
  CurrentCanvas = &Canvas;
  Typeset(Text, &LinearText, Canvas, Rect, LayoutParams);
}

void RenderFormula(const std::string& Text, TCanvas& Canvas, TRect& Rect) {
  CurrentCanvas = &Canvas;
  Typeset(Text, nullptr, Canvas, Rect, LayoutParams);
}

void RenderFormula(const std::string& Text, std::string& LinearText, TCanvas& Canvas, TRect& Rect,
                   const TLayoutParams& Params) {
  Typeset(Text, &LinearText, Canvas, Rect, Params);
}
