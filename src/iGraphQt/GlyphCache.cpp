#include "GlyphCache.h"

#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Characters that drawText and a laid-out line place differently.
bool IsPlain(const QString& Text) {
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

}  // namespace

void TGlyphCache::Reset(const QFont& Font) {
  FItems.clear();
  FBytes = 0;
  FFont = Font;
  FMetrics.emplace(FFont);
}

TGlyphCache::TItem& TGlyphCache::Touch(const std::string& Text) {
  if (!FMetrics) Reset(FFont);
  ++FClock;
  const auto [At, New] = FItems.try_emplace(Text);
  TItem& Item = At->second;
  Item.LastUse = FClock;
  if (New) {
    Item.Shaped.Advance = FMetrics->horizontalAdvance(QString::fromStdString(Text));
    Item.Bytes = BytesOf(Text, Item);
    FBytes += Item.Bytes;
    // Erasing other texts leaves this one where it is.
    if (FBytes > FBudget) Trim(Text);
  }
  return Item;
}

TGlyphCache::TShaped& TGlyphCache::Find(const std::string& Text) { return Touch(Text).Shaped; }

TGlyphCache::TShaped& TGlyphCache::Shape(const std::string& Text) {
  TItem& Item = Touch(Text);
  if (Item.Shaped.Shaped) return Item.Shaped;
  const QString String = QString::fromStdString(Text);
  Item.Shaped.Shaped = true;
  Item.Shaped.Plain = IsPlain(String);
  if (Item.Shaped.Plain) {
    QTextLayout Layout(String, FFont);
    QTextOption Option;
    Option.setWrapMode(QTextOption::NoWrap);
    Layout.setTextOption(Option);
    Layout.beginLayout();
    QTextLine Line = Layout.createLine();
    Line.setLineWidth(0);
    Layout.endLayout();
    const qreal Baseline = Line.y() + Line.ascent();
    Item.Shaped.Runs = Line.glyphRuns();
    for (QGlyphRun& Run : Item.Shaped.Runs) {
      QList<QPointF> Positions = Run.positions();
      for (QPointF& Position : Positions) Position.ry() -= Baseline;
      Run.setPositions(Positions);
    }
  }
  FBytes -= Item.Bytes;
  Item.Bytes = BytesOf(Text, Item);
  FBytes += Item.Bytes;
  if (FBytes > FBudget) Trim(Text);
  return Item.Shaped;
}

std::size_t TGlyphCache::BytesOf(const std::string& Text, const TItem& Item) {
  // The table's node with its key and its bucket, the text beyond the
  // string's own buffer, and per run its data and per glyph an index and a
  // position.
  std::size_t Bytes = sizeof(TItems::value_type) + 3 * sizeof(void*);
  if (Text.size() > 15) Bytes += Text.size() + 1;
  for (const QGlyphRun& Run : Item.Shaped.Runs) {
    Bytes += 256 + static_cast<std::size_t>(Run.glyphIndexes().size()) *
                       (sizeof(quint32) + sizeof(QPointF));
  }
  return Bytes;
}

void TGlyphCache::Trim(const std::string& Keep) {
  std::vector<std::pair<std::uint64_t, TItems::iterator>> ByAge;
  ByAge.reserve(FItems.size());
  for (auto At = FItems.begin(); At != FItems.end(); ++At)
    ByAge.emplace_back(At->second.LastUse, At);
  std::sort(ByAge.begin(), ByAge.end(),
            [](const auto& A, const auto& B) { return A.first < B.first; });
  const std::size_t Goal = FBudget - FBudget / 4;
  for (const auto& [Age, At] : ByAge) {
    if (FBytes <= Goal) break;
    if (At->first == Keep) continue;
    FBytes -= At->second.Bytes;
    FItems.erase(At);
  }
}
