#include "Layout.h"

#include "Kinds.h"
#include "Saturate.h"

TLayoutParams LayoutParams;
TCanvas* CurrentCanvas = nullptr;

void SetLayoutParams(std::int32_t ParenWidth, std::int32_t OperatorGap, std::int32_t FractionGap,
                     std::int32_t FractionOverhang, std::int32_t ParenGapX, std::int32_t ParenGapY,
                     std::int32_t RootGap, std::int32_t RootTick) {
  LayoutParams = {ParenWidth, OperatorGap, FractionGap, FractionOverhang,
                  ParenGapX,  ParenGapY,   RootGap,     RootTick};
}

std::int32_t ParenAllowance(const TLayoutParams& Params) {
  return SaturateInt32(2 * std::int64_t{Params.ParenWidth} + 2 * std::int64_t{Params.ParenGapY});
}

std::int32_t ParenAllowance() { return ParenAllowance(LayoutParams); }

namespace {

class TBlankCanvas : public TCanvas {
 public:
  std::int32_t TextWidth(const std::string&) override { return 0; }
  std::int32_t TextHeight(const std::string&) override { return 0; }
  void TextOut(std::int32_t, std::int32_t, const std::string&) override {}
  void MoveTo(std::int32_t, std::int32_t) override {}
  void LineTo(std::int32_t, std::int32_t) override {}
  void PolyBezier(const TPoint (&)[4]) override {}
  void FillRect(const TRect&) override {}
  void CopyRect(const TRect&, TCanvas&, const TRect&) override {}
};

}  // namespace

TCanvas& BlankCanvas() {
  static TBlankCanvas Blank;
  return Blank;
}

TLayoutTree::TLayoutTree(const TNode* Root, TCanvas& Canvas, const TLayoutParams& Params)
    : FParams(Params) {
  FEntries.push_back({Root});
  if (!Root) {
    FEntries[0].Width = FEntries[0].Height = Params.ParenWidth;
    return;
  }
  // Numbering with an explicit stack, whatever the depth; the stack holds
  // indices, since push_back may move the entries.
  std::vector<std::int32_t> Pending{0};
  while (!Pending.empty()) {
    const std::int32_t I = Pending.back();
    Pending.pop_back();
    const TNode* Node = FEntries[I].Node;
    const TNode* Right = UsesRight(Node->Kind) ? Node->Right.get() : nullptr;
    const TNode* Left = UsesLeft(Node->Kind) ? Node->Left.get() : nullptr;
    if (Right) {
      FEntries[I].Right = static_cast<std::int32_t>(FEntries.size());
      FEntries.push_back({Right});
      Pending.push_back(FEntries[I].Right);
    }
    if (Left) {
      FEntries[I].Left = static_cast<std::int32_t>(FEntries.size());
      FEntries.push_back({Left});
      Pending.push_back(FEntries[I].Left);
    }
  }
  // Children come after their parent, so measuring backwards meets them first.
  for (std::size_t I = FEntries.size(); I-- > 0;) MeasureEntry(FEntries[I], *this, Canvas);
}

std::int32_t TLayoutTree::WidthOf(std::int32_t Index) const {
  return Index < 0 ? FParams.ParenWidth : FEntries[Index].Width;
}

std::int32_t TLayoutTree::HeightOf(std::int32_t Index) const {
  return Index < 0 ? FParams.ParenWidth : FEntries[Index].Height;
}

namespace {

TCanvas& MeasuringCanvas() { return CurrentCanvas ? *CurrentCanvas : BlankCanvas(); }

}  // namespace

std::int32_t NodeWidth(const TNode* Node) {
  return TLayoutTree(Node, MeasuringCanvas(), LayoutParams).Width();
}

std::int32_t NodeHeight(const TNode* Node) {
  return TLayoutTree(Node, MeasuringCanvas(), LayoutParams).Height();
}
