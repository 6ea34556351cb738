#include "Layout.h"

#include <array>

#include "ForwardingCanvas.h"
#include "Kinds.h"
#include "Saturate.h"

std::int32_t ParenAllowance(const TLayoutParams& Params) {
  return SaturateInt32(2 * std::int64_t{Params.ParenWidth} + 2 * std::int64_t{Params.ParenGapY});
}

namespace {

// The text measures of one layout, short texts remembered: a layout asks for
// the same operands and signs again and again, and each question costs the
// canvas a look-up or a shaping. The canvas's font does not change during a
// layout, so a text's measures do not either: they are the canvas's own, in its
// style.
class TMemoCanvas : public TForwardingCanvas {
 public:
  // The slots of one thread, kept from layout to layout; a slot filled by an
  // earlier layout counts as empty.
  explicit TMemoCanvas(TCanvas& Real)
      : TForwardingCanvas(Real, TForwardedStyle::Targets), FSlots(Slots()), FLayout(++Layouts()) {}
  std::int32_t TextWidth(const std::string& Text) override {
    TSlot* Slot = SlotOf(Text);
    if (!Slot) return TForwardingCanvas::TextWidth(Text);
    if (!Slot->HasWidth) {
      Slot->Width = TForwardingCanvas::TextWidth(Text);
      Slot->HasWidth = true;
    }
    return Slot->Width;
  }
  std::int32_t TextHeight(const std::string& Text) override {
    TSlot* Slot = SlotOf(Text);
    if (!Slot) return TForwardingCanvas::TextHeight(Text);
    if (!Slot->HasHeight) {
      Slot->Height = TForwardingCanvas::TextHeight(Text);
      Slot->HasHeight = true;
    }
    return Slot->Height;
  }

 private:
  // A slot holds a text of up to MaxBytes bytes as two words, zero beyond its
  // end, which with its size tell it apart from every other text.
  static constexpr std::size_t MaxBytes = 16;
  struct TSlot {
    std::uint64_t Layout = 0;  // the layout the slot belongs to; 0 for none
    std::uint64_t Words[2] = {0, 0};
    std::uint8_t Size = 0;
    bool HasWidth = false;
    bool HasHeight = false;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
  };
  using TSlots = std::array<TSlot, 64>;
  static TSlots& Slots() {
    thread_local TSlots Kept;
    return Kept;
  }
  static std::uint64_t& Layouts() {
    thread_local std::uint64_t Count = 0;
    return Count;
  }
  // The slot that holds Text, emptied for it if another text held it; none for
  // a longer text.
  TSlot* SlotOf(const std::string& Text) {
    const std::size_t Size = Text.size();
    if (Size > MaxBytes) return nullptr;
    std::uint64_t Words[2] = {0, 0};
    for (std::size_t I = 0; I < Size; ++I)
      Words[I / 8] |= std::uint64_t{static_cast<unsigned char>(Text[I])} << (8 * (I % 8));
    const std::uint64_t Hash =
        (Words[0] ^ (Words[1] * 0x9E3779B97F4A7C15u) ^ Size) * 0xFF51AFD7ED558CCDu;
    static_assert(std::tuple_size_v<TSlots> == 64);
    TSlot& Slot = FSlots[Hash >> 58];  // the top six bits
    if (Slot.Layout != FLayout || Slot.Size != Size || Slot.Words[0] != Words[0] ||
        Slot.Words[1] != Words[1]) {
      Slot.Layout = FLayout;
      Slot.HasWidth = Slot.HasHeight = false;
      Slot.Size = static_cast<std::uint8_t>(Size);
      Slot.Words[0] = Words[0];
      Slot.Words[1] = Words[1];
    }
    return &Slot;
  }
  TSlots& FSlots;
  const std::uint64_t FLayout;
};

}  // namespace

TLayoutTree::TLayoutTree(const TNode* Root, TCanvas& Canvas, const TLayoutParams& Params)
    : FParams(Params) {
  FEntries->push_back({Root});
  if (!Root) {
    (*FEntries)[0].Width = (*FEntries)[0].Height = Params.ParenWidth;
    return;
  }
  // Room for every entry at once, since a vector that grows holds its old and
  // its new room together: no more entries than nodes are alive, and the room
  // beyond what the entries fill is never touched, so it takes no memory.
  FEntries->reserve(TNode::LiveNodes() + 1);
  // Numbering breadth first, the entries their own queue: no stack, whatever
  // the depth. Indices, not references, since push_back may move the entries.
  for (std::size_t I = 0; I < FEntries->size(); ++I) {
    const TNode* Node = (*FEntries)[I].Node;
    const TKindBits Kind = KindBitsOf(Node->Kind);
    const TNode* Right = Kind.UsesRight ? Node->Right.get() : nullptr;
    const TNode* Left = Kind.UsesLeft ? Node->Left.get() : nullptr;
    if (Right || Left) (*FEntries)[I].Children = static_cast<std::int32_t>(FEntries->size());
    if (Right) FEntries->push_back({Right});
    if (Left) FEntries->push_back({Left});
  }
  // Children come after their parent, so measuring backwards meets them first.
  bool TextsWide = true;
  TMemoCanvas Memo(Canvas);
  for (std::size_t I = FEntries->size(); I-- > 0;) {
    MeasureEntry((*FEntries)[I], *this, Memo);
    TextsWide = TextsWide && (*FEntries)[I].TextWidth >= 0;
  }
  FMarksWithinWidths = TextsWide && Params.ParenWidth >= 0 && Params.OperatorGap >= 0 &&
                       Params.FractionOverhang >= 0 && Params.ParenGapY >= 0 &&
                       Params.RootGap >= 0 && Params.RootTick >= 0;
}
