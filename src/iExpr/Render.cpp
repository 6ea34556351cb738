#include "Render.h"

#include <memory>

#include "Draw.h"
#include "Layout.h"
#include "LinearText.h"
#include "Tokenizer.h"

void RenderFormula(const std::string& text, std::string& linearText, TCanvas& canvas, TRect& rect) {
  CurrentCanvas = &canvas;
  std::string source = text;
  if (source.empty()) return;
  if (source[0] == '*' || source[0] == '/' || source[0] == '^') source.insert(source.begin(), '?');
  std::unique_ptr<TNode> tree;
  {
    TTokenizer tokenizer(source);
    tree = tokenizer.Parse();
  }
  if (!tree) return;
  linearText = NodeToText(tree.get());
  // Measured once for the drawing and the box alike.
  const TLayoutTree layout(tree.get());
  DrawLayout(layout, 0, 0);
  rect = TRect{0, 0, layout.Width(), layout.Height()};
}
