#include "Render.h"

#include <memory>

#include "Draw.h"
#include "Layout.h"
#include "LinearText.h"
#include "Tokenizer.h"

std::unique_ptr<TNode> ParseFormulaLine(const std::string& Text) {
  if (Text.empty()) return nullptr;
  const bool SignFirst = Text[0] == '*' || Text[0] == '/' || Text[0] == '^';
  TTokenizer Tokenizer(SignFirst ? "?" + Text : Text);
  return Tokenizer.Parse();
}

void RenderFormula(const std::string& text, std::string& linearText, TCanvas& canvas, TRect& rect) {
  CurrentCanvas = &canvas;
  const std::unique_ptr<TNode> tree = ParseFormulaLine(text);
  if (!tree) return;
  linearText = NodeToText(tree.get());
  // Measured once for the drawing and the box alike.
  const TLayoutTree layout(tree.get());
  DrawLayout(layout, 0, 0);
  rect = TRect{0, 0, layout.Width(), layout.Height()};
}
