/*
 * Turns one line of formula text into a tree, an optional linear text and a layout, all in the
 * constructor, so that drawing and asking for the box afterwards only read the finished layout.
 */
#include "Render.h"

#include <memory>

#include "Draw.h"
#include "LinearText.h"
#include "Tokenizer.h"

std::unique_ptr<TNode> ParseFormulaLine(const std::string& Text) {
  if (Text.empty()) return nullptr;
  // Text itself is handed on, not a copy: the tokenizer makes its own.
  if (Text[0] == '*' || Text[0] == '/' || Text[0] == '^') return TTokenizer("?" + Text).Parse();
  // A leading sign, as in "-2", needs no "?" in front, since the parser reads it as a prefix sign.
  return TTokenizer(Text).Parse();
}

TTypesetFormula::TTypesetFormula(const std::string& Text, TCanvas& Measure,
                                 const TLayoutParams& Params, std::string* LinearText)
    : FTree(ParseFormulaLine(Text)) {
  // Leaving here keeps FLayout empty, which Box and Draw test, and LinearText untouched.
  if (!FTree) return;
  if (LinearText) NodeToText(FTree.get(), *LinearText);
  FLayout.emplace(FTree.get(), Measure, Params);
}

std::optional<TRect> TTypesetFormula::Box() const {
  if (!FLayout) return std::nullopt;
  return TRect{0, 0, FLayout->Width(), FLayout->Height()};
}

void TTypesetFormula::Draw(TCanvas& Canvas, std::int32_t X, std::int32_t Y) const {
  if (FLayout) DrawLayout(*FLayout, Canvas, X, Y);
}

std::optional<TRect> TypesetFormula(const std::string& Text, TCanvas& Canvas,
                                    const TLayoutParams& Params, std::string* LinearText) {
  // Measured once for the drawing and the box alike.
  const TTypesetFormula Formula(Text, Canvas, Params, LinearText);
  Formula.Draw(Canvas);
  return Formula.Box();
}
