#include "Render.h"

#include <memory>

#include "Draw.h"
#include "LinearText.h"
#include "Tokenizer.h"

void RenderFormula(const std::string& Text, std::string& LinearText, TCanvas& Canvas, TRect& Rect) {
  CurrentCanvas = &Canvas;
  RenderFormula(Text, LinearText, Canvas, Rect, LayoutParams);
}

void RenderFormula(const std::string& Text, std::string& LinearText, TCanvas& Canvas, TRect& Rect,
                   const TLayoutParams& Params) {
  if (Text.empty()) return;
  const bool SignFirst = Text[0] == '*' || Text[0] == '/' || Text[0] == '^';
  const std::string Source = SignFirst ? "?" + Text : Text;
  std::unique_ptr<TNode> Tree;
  {
    TTokenizer Tokenizer(Source);
    Tree = Tokenizer.Parse();
  }
  if (!Tree) return;
  LinearText = NodeToText(Tree.get());
  // Measured once for the drawing and the box alike.
  const TLayoutTree Layout(Tree.get(), Canvas, Params);
  DrawLayout(Layout, Canvas, 0, 0);
  Rect = TRect{0, 0, Layout.Width(), Layout.Height()};
}
