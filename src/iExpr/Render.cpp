#include "Render.h"

#include <memory>

#include "Draw.h"
#include "LinearText.h"
#include "Tokenizer.h"

std::unique_ptr<TNode> ParseFormulaLine(const std::string& Text) {
  if (Text.empty()) return nullptr;
  const bool SignFirst = Text[0] == '*' || Text[0] == '/' || Text[0] == '^';
  TTokenizer Tokenizer(SignFirst ? "?" + Text : Text);
  return Tokenizer.Parse();
}

void RenderFormula(const std::string& Text, std::string& LinearText, TCanvas& Canvas, TRect& Rect) {
  CurrentCanvas = &Canvas;
  RenderFormula(Text, LinearText, Canvas, Rect, LayoutParams);
}

void RenderFormula(const std::string& Text, std::string& LinearText, TCanvas& Canvas, TRect& Rect,
                   const TLayoutParams& Params) {
  const std::unique_ptr<TNode> Tree = ParseFormulaLine(Text);
  if (!Tree) return;
  NodeToText(Tree.get(), LinearText);
  // Measured once for the drawing and the box alike.
  const TLayoutTree Layout(Tree.get(), Canvas, Params);
  DrawLayout(Layout, Canvas, 0, 0);
  Rect = TRect{0, 0, Layout.Width(), Layout.Height()};
}
