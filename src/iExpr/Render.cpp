#include "Render.h"

#include <memory>

#include "Draw.h"
#include "Layout.h"
#include "LinearText.h"
#include "Tokenizer.h"

void RenderFormula(const std::string& text, std::string& linearText, TCanvas& canvas, TRect& rect) {
  CurrentCanvas = &canvas;
  if (text.empty()) return;
  const bool signFirst = text[0] == '*' || text[0] == '/' || text[0] == '^';
  const std::string source = signFirst ? "?" + text : text;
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
