#include "Layout.h"

#include <algorithm>

#include "Saturate.h"

TLayoutParams LayoutParams;
TCanvas* CurrentCanvas = nullptr;

void SetLayoutParams(std::int32_t ParenWidth, std::int32_t OperatorGap, std::int32_t FractionGap,
                     std::int32_t FractionOverhang, std::int32_t ParenGapX, std::int32_t ParenGapY,
                     std::int32_t RootGap, std::int32_t RootTick) {
  LayoutParams = {ParenWidth, OperatorGap, FractionGap, FractionOverhang,
                  ParenGapX,  ParenGapY,   RootGap,     RootTick};
}

std::int32_t ParenAllowance() {
  return SaturateInt32(2 * std::int64_t{LayoutParams.ParenWidth} +
                       2 * std::int64_t{LayoutParams.ParenGapY});
}

std::int32_t CanvasTextWidth(const std::string& text) {
  return CurrentCanvas ? CurrentCanvas->TextWidth(text) : 0;
}

std::int32_t CanvasTextHeight(const std::string& text) {
  return CurrentCanvas ? CurrentCanvas->TextHeight(text) : 0;
}

namespace {

// Kinds whose measure and drawing use their children.
bool UsesLeft(std::uint8_t kind) { return kind >= nkAdd && kind <= nkEquals; }
bool UsesRight(std::uint8_t kind) { return UsesLeft(kind) && kind != nkRoot; }

// Width and height of node `e` from its children's measures (wL, hL, wR, hR).
// tw is the width of DisplayText, th the height of Text.
void MeasureEntry(TLayoutTree::TEntry& e, std::int64_t wL, std::int64_t hL, std::int64_t wR,
                  std::int64_t hR) {
  const TLayoutParams& p = LayoutParams;
  const TNode& n = *e.Node;
  const std::int64_t A = ParenAllowance();
  const auto allow = [A](bool enclosed) { return enclosed ? A : 0; };
  const TNode* L = n.Left.get();
  const TNode* R = n.Right.get();
  std::int64_t w = 0, h = 0;
  switch (n.Kind) {
    case nkEmpty:
    case nkOpenParen:
    case nkCloseParen:
      w = p.ParenWidth;
      h = p.ParenWidth;
      break;
    case nkOperand:
      w = e.TextWidth = CanvasTextWidth(n.DisplayText);
      h = CanvasTextHeight(n.Text);
      break;
    case nkAdd:
    case nkSubtract:
    case nkEquals:
      e.TextWidth = CanvasTextWidth(n.DisplayText);
      w = wL + p.OperatorGap + e.TextWidth + p.OperatorGap + wR + allow(IsAdditive(R));
      h = std::max(hL, hR);
      break;
    case nkMultiply:
      e.TextWidth = CanvasTextWidth(n.DisplayText);
      w = wL + p.OperatorGap + e.TextWidth + p.OperatorGap + wR + allow(IsAdditive(L)) +
          allow(IsOperator(R));
      h = std::max(hL, hR);
      break;
    case nkDivide:
      w = std::max(wL + allow(IsOperator(L)), wR + allow(IsOperator(R))) +
          2 * std::int64_t{p.FractionOverhang};
      h = hL + hR + 2 * std::int64_t{p.FractionGap};
      break;
    case nkPower:
      w = wL + wR + allow(IsAdditive(L)) + allow(IsOperator(R));
      h = hL + hR / 2;
      break;
    case nkNegate:
    case nkUnaryPlus:
      e.TextWidth = CanvasTextWidth(n.DisplayText);
      w = std::int64_t{e.TextWidth} + p.OperatorGap + wL + allow(IsOperator(L));
      h = hL;
      break;
    case nkRoot:
      w = std::int64_t{p.RootTick} + p.RootGap + wL + p.RootGap;
      h = hL + 2 * std::int64_t{p.RootGap};
      break;
    default:
      // A code no tokenizer makes: an operand without text.
      w = CanvasTextWidth(std::string());
      h = CanvasTextHeight(std::string());
      break;
  }
  e.Width = SaturateInt32(w);
  e.Height = SaturateInt32(h);
}

}  // namespace

TLayoutTree::TLayoutTree(const TNode* root) {
  Entries_.push_back({root});
  if (!root) {
    Entries_[0].Width = Entries_[0].Height = LayoutParams.ParenWidth;
    return;
  }
  // Numbering with an explicit stack, whatever the depth; the stack holds
  // indices, since push_back may move the entries.
  std::vector<std::int32_t> pending{0};
  while (!pending.empty()) {
    const std::int32_t i = pending.back();
    pending.pop_back();
    const TNode* n = Entries_[i].Node;
    const TNode* right = UsesRight(n->Kind) ? n->Right.get() : nullptr;
    const TNode* left = UsesLeft(n->Kind) ? n->Left.get() : nullptr;
    if (right) {
      Entries_[i].Right = static_cast<std::int32_t>(Entries_.size());
      Entries_.push_back({right});
      pending.push_back(Entries_[i].Right);
    }
    if (left) {
      Entries_[i].Left = static_cast<std::int32_t>(Entries_.size());
      Entries_.push_back({left});
      pending.push_back(Entries_[i].Left);
    }
  }
  // Children come after their parent, so measuring backwards meets them first.
  for (std::size_t k = Entries_.size(); k-- > 0;) {
    TEntry& e = Entries_[k];
    MeasureEntry(e, WidthOf(e.Left), HeightOf(e.Left), WidthOf(e.Right), HeightOf(e.Right));
  }
}

std::int32_t TLayoutTree::WidthOf(std::int32_t index) const {
  return index < 0 ? LayoutParams.ParenWidth : Entries_[index].Width;
}

std::int32_t TLayoutTree::HeightOf(std::int32_t index) const {
  return index < 0 ? LayoutParams.ParenWidth : Entries_[index].Height;
}

std::int32_t NodeWidth(const TNode* Node) { return TLayoutTree(Node).Width(); }

std::int32_t NodeHeight(const TNode* Node) { return TLayoutTree(Node).Height(); }
