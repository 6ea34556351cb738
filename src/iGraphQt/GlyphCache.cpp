/*
 * Remembers, for one font, the advance of a text and, once Shape asks for them, its glyph runs.
 * FItems holds the entries and FSlots is an open-addressed hash table of their indices; Find and
 * Shape both go through Touch, which looks a text up or adds it. FBytes sums the estimated sizes,
 * and when it passes FBudget, Trim drops the entries unused for longest. Adding, trimming and
 * Reset can move or destroy entries, so a returned reference should not be kept across another
 * call.
 */
#include "GlyphCache.h"

#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Refuses control characters and anything with right-to-left or explicit direction controls; Shape
// makes no glyph runs for such texts. An empty text passes.
bool IsPlainText(const QString& Text) {
  for (const QChar Char : Text) {
    if (Char.unicode() < 0x20 || Char.unicode() == 0x7F) return false;
    switch (Char.direction()) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
      case QChar::DirLRE:
      case QChar::DirLRO:
      case QChar::DirLRI:
      case QChar::DirFSI:
      case QChar::DirPDF:
      case QChar::DirPDI:
        return false;
      default:
        break;
    }
  }
  return true;
}

namespace {

// The hash of a text: short texts, which formulas are made of, packed into
// two words and mixed without a call; longer ones by std::hash.
std::size_t HashOf(const std::string& Text) {
  const std::size_t Size = Text.size();
  if (Size > 16) return std::hash<std::string>{}(Text);
  std::uint64_t Words[2] = {0, 0};
  // The first byte goes lowest: "ab" packs to 0x6261.
  for (std::size_t I = 0; I < Size; ++I)
    Words[I / 8] |= std::uint64_t{static_cast<unsigned char>(Text[I])} << (8 * (I % 8));
  // The length is mixed in because a text ending in zero bytes packs to the same words as the
  // shorter text without them.
  std::uint64_t Hash = Words[0] ^ (Words[1] * 0x9E3779B97F4A7C15u) ^ (Size << 56);
  // Both ends of the result need to be well mixed: SlotOf starts probing from the low bits and
  // compares the high 32 as a tag.
  Hash ^= Hash >> 33;
  Hash *= 0xFF51AFD7ED558CCDu;
  Hash ^= Hash >> 33;
  Hash *= 0xC4CEB9FE1A85EC53u;
  Hash ^= Hash >> 33;
  return static_cast<std::size_t>(Hash);
}

}  // namespace

// Entries depend on the font, so a change of font discards them together with the index.
void TGlyphCache::Reset(const QFont& Font) {
  FItems.clear();
  FSlots.clear();
  FLast = 0;
  FBytes = 0;
  FFont = Font;
  FMetrics.emplace(FFont);
}

// High half: the top of the hash. Low half: the item's index plus one, so that item 0 is stored as
// 1 and a slot of 0 means free.
TGlyphCache::TSlot TGlyphCache::SlotFor(std::size_t Hash, std::size_t Item) {
  return (static_cast<TSlot>(Hash >> 32) << 32) | static_cast<TSlot>(Item + 1);
}

// Returns the slot holding Text, or the free slot where it would go. The table size has to be a
// power of two for the mask, and at least one slot has to be free, or a search for an absent text
// would not end.
std::size_t TGlyphCache::SlotOf(const std::string& Text, std::size_t Hash) const {
  const std::size_t Mask = FSlots.size() - 1;
  const TSlot High = static_cast<TSlot>(Hash >> 32) << 32;
  // Probing wraps round: with 16 slots, 15 is followed by 0.
  for (std::size_t At = Hash & Mask;; At = (At + 1) & Mask) {
    const TSlot Slot = FSlots[At];
    if (Slot == 0) return At;
    // The tag is compared first, so that most other texts are passed over without a string
    // comparison.
    if ((Slot & ~TSlot{0xFFFFFFFF}) == High && FItems[(Slot & 0xFFFFFFFF) - 1].Text == Text)
      return At;
  }
}

void TGlyphCache::Reindex() {
  // Keeps the table at most half full: 7 items need 16 slots, 8 need 18 and so get 32.
  std::size_t Size = 16;
  while (Size < 2 * FItems.size() + 2) Size *= 2;
  FSlots.assign(Size, 0);
  for (std::size_t I = 0; I < FItems.size(); ++I)
    FSlots[SlotOf(FItems[I].Text, FItems[I].Hash)] = SlotFor(FItems[I].Hash, I);
}

bool TGlyphCache::Holds(const std::string& Text) const {
  // Looks without touching: the entry's age stays as it was and nothing is added.
  return !FSlots.empty() && FSlots[SlotOf(Text, HashOf(Text))] != 0;
}

TGlyphCache::TItem& TGlyphCache::Touch(const std::string& Text) {
  if (!FMetrics) Reset(FFont);
  ++FClock;
  // Measuring a text and then drawing it asks for it twice in a row.
  if (FLast < FItems.size() && FItems[FLast].Text == Text) {
    FItems[FLast].LastUse = FClock;
    return FItems[FLast];
  }
  const std::size_t Hash = HashOf(Text);
  // Done before the slot is looked up, since a rebuild moves slots and At would then point to the
  // wrong place.
  if (2 * FItems.size() + 2 > FSlots.size()) Reindex();
  const std::size_t At = SlotOf(Text, Hash);
  if (FSlots[At] != 0) {
    FLast = (FSlots[At] & 0xFFFFFFFF) - 1;
    FItems[FLast].LastUse = FClock;
    return FItems[FLast];
  }
  TItem& Item = FItems.emplace_back();
  FLast = FItems.size() - 1;
  FSlots[At] = SlotFor(Hash, FLast);
  Item.Text = Text;
  Item.Hash = Hash;
  Item.LastUse = FClock;
  Item.Shaped.Advance = FMetrics->horizontalAdvance(QString::fromStdString(Text));
  Item.Bytes = BytesOf(Item);
  FBytes += Item.Bytes;
  // Trim moves the entries to a new vector, which leaves Item dangling; FLast is set again there
  // and leads to the entry.
  if (FBytes > FBudget) {
    Trim(Text);
    return FItems[FLast];
  }
  return Item;
}

TGlyphCache::TShaped& TGlyphCache::Find(const std::string& Text) { return Touch(Text).Shaped; }

TGlyphCache::TShaped& TGlyphCache::Shape(const std::string& Text) {
  TItem& Item = Touch(Text);
  if (Item.Shaped.Shaped) return Item.Shaped;
  const QString String = QString::fromStdString(Text);
  // Set for texts that are not plain too, so that they are not examined again on the next call.
  Item.Shaped.Shaped = true;
  Item.Shaped.Plain = IsPlainText(String);
  if (Item.Shaped.Plain) {
    QTextLayout Layout(String, FFont);
    QTextOption Option;
    Option.setWrapMode(QTextOption::NoWrap);
    Layout.setTextOption(Option);
    Layout.beginLayout();
    QTextLine Line = Layout.createLine();
    // With wrapping off, the width of 0 does not break the text: it stays on this one line.
    Line.setLineWidth(0);
    Layout.endLayout();
    // The layout measures y from its top; subtracting the baseline puts y 0 on it, so a glyph at
    // 12 with a baseline of 12 moves to 0.
    const qreal Baseline = Line.y() + Line.ascent();
    Item.Shaped.Runs = Line.glyphRuns();
    for (QGlyphRun& Run : Item.Shaped.Runs) {
      QList<QPointF> Positions = Run.positions();
      for (QPointF& Position : Positions) Position.ry() -= Baseline;
      Run.setPositions(Positions);
    }
  }
  // The runs have made the entry larger, so its old size is taken out of the total before the new
  // one goes in.
  FBytes -= Item.Bytes;
  Item.Bytes = BytesOf(Item);
  FBytes += Item.Bytes;
  if (FBytes > FBudget) {
    Trim(Text);
    return FItems[FLast].Shaped;
  }
  return Item.Shaped;
}

std::size_t TGlyphCache::BytesOf(const TItem& Item) {
  // The item with its two index slots, the text beyond the string's own
  // buffer, and per run its data and per glyph an index and a position.
  std::size_t Bytes = sizeof(TItem) + 2 * sizeof(TSlot);
  if (Item.Text.size() > 15) Bytes += Item.Text.size() + 1;
  for (const QGlyphRun& Run : Item.Shaped.Runs) {
    Bytes += 256 + static_cast<std::size_t>(Run.glyphIndexes().size()) *
                       (sizeof(quint32) + sizeof(QPointF));
  }
  return Bytes;
}

void TGlyphCache::Trim(const std::string& Keep) {
  std::vector<std::size_t> ByAge(FItems.size());
  for (std::size_t I = 0; I < ByAge.size(); ++I) ByAge[I] = I;
  std::sort(ByAge.begin(), ByAge.end(),
            [this](std::size_t A, std::size_t B) { return FItems[A].LastUse < FItems[B].LastUse; });
  // Goes down to three quarters of the budget, 750 for 1000, so that the next few texts do not
  // trigger another sort.
  const std::size_t Goal = FBudget - FBudget / 4;
  std::vector<TItem> Kept;
  Kept.reserve(FItems.size());
  for (const std::size_t I : ByAge) {
    TItem& Item = FItems[I];
    // Keep stays even if it alone exceeds the goal, because the caller is about to return a
    // reference to it.
    if (FBytes > Goal && Item.Text != Keep) {
      FBytes -= Item.Bytes;
      continue;
    }
    Kept.push_back(std::move(Item));
  }
  FItems = std::move(Kept);
  // Slots store positions in FItems, and these have just changed.
  Reindex();
  // The kept text is the one used last, so it comes last.
  FLast = FItems.size() - 1;
}
