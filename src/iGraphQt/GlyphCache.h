#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QList>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Whether a laid-out line draws Text as QPainter::drawText does, its glyphs one
// after the other from the left: false for control characters (tabs expand
// differently) and for right-to-left or embedding characters.
bool IsPlainText(const QString& Text);

// Texts shaped in one font, kept by least recent use within a memory budget:
// each text's advance, which measuring asks for, and once the text has been
// drawn its glyph runs, so that drawing it again shapes nothing. Shaping with
// Qt costs more than the rest of a render.
class TGlyphCache {
 public:
  struct TShaped {
    std::int32_t Advance = 0;
    bool Shaped = false;  // Runs and Plain are set
    // IsPlainText: whether the runs draw the text exactly as QPainter::drawText
    // does; other texts are drawn with drawText.
    bool Plain = false;
    QList<QGlyphRun> Runs;  // glyph positions relative to the baseline's left end
  };

  explicit TGlyphCache(std::size_t Budget = std::size_t{32} << 20) : FBudget(Budget) {}
  TGlyphCache(const TGlyphCache&) = delete;
  TGlyphCache& operator=(const TGlyphCache&) = delete;

  // Forgets every text; what follows is measured and shaped in `Font`.
  void Reset(const QFont& Font);
  // The text's entry, its advance measured if it is new. Valid until the next
  // call of Find, Shape or Reset.
  TShaped& Find(const std::string& Text);
  // The text's entry with its runs. Valid until the next call of Find, Shape
  // or Reset.
  TShaped& Shape(const std::string& Text);

  bool Holds(const std::string& Text) const;
  std::size_t Bytes() const { return FBytes; }
  std::size_t Count() const { return FItems.size(); }

 private:
  struct TItem {
    std::string Text;
    std::size_t Hash = 0;
    TShaped Shaped;
    std::size_t Bytes = 0;
    std::uint64_t LastUse = 0;
  };
  // A slot of the index: 0 when free, else the item's number plus one in the
  // low half and the high half of its hash in the high half.
  using TSlot = std::uint64_t;

  TItem& Touch(const std::string& Text);
  // The slot that holds Text, or the free slot where it would go.
  std::size_t SlotOf(const std::string& Text, std::size_t Hash) const;
  static TSlot SlotFor(std::size_t Hash, std::size_t Item);
  // Makes the index twice as large as needed for the items, filled afresh.
  void Reindex();
  static std::size_t BytesOf(const TItem& Item);
  // Over the budget, forgets the least recently used texts until a quarter of
  // the budget is free again; `Keep` stays.
  void Trim(const std::string& Keep);

  std::size_t FBudget;
  std::size_t FBytes = 0;
  std::uint64_t FClock = 0;
  QFont FFont;
  std::optional<QFontMetrics> FMetrics;
  // The texts in the order they came (oldest use first after a trim), looked
  // up through an open-addressed index: a line's texts are measured and drawn
  // in about the order they were first met, so looking them up walks the items
  // in order rather than jumping between scattered nodes.
  std::vector<TItem> FItems;
  std::vector<TSlot> FSlots;
  std::size_t FLast = 0;  // the item touched last, looked at first
};
