#include "GlyphCache.h"

#include <QTextLayout>
#include <QTextOption>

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
  FIndex.clear();
  FItems.clear();
  FBytes = 0;
  FFont = Font;
  FMetrics.emplace(FFont);
}

TGlyphCache::TItems::iterator TGlyphCache::Touch(const std::string& Text) {
  if (!FMetrics) Reset(FFont);
  const auto Found = FIndex.find(Text);
  if (Found != FIndex.end()) {
    if (Found->second != FItems.begin()) FItems.splice(FItems.begin(), FItems, Found->second);
    return Found->second;
  }
  FItems.push_front(TItem{Text, {}, 0});
  TItem& Item = FItems.front();
  Item.Shaped.Advance = FMetrics->horizontalAdvance(QString::fromStdString(Text));
  Item.Bytes = BytesOf(Item);
  FBytes += Item.Bytes;
  FIndex.emplace(Item.Text, FItems.begin());
  Trim();
  return FItems.begin();
}

TGlyphCache::TShaped& TGlyphCache::Find(const std::string& Text) { return Touch(Text)->Shaped; }

TGlyphCache::TShaped& TGlyphCache::Shape(const std::string& Text) {
  TItem& Item = *Touch(Text);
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
  Item.Bytes = BytesOf(Item);
  FBytes += Item.Bytes;
  Trim();
  return Item.Shaped;
}

std::size_t TGlyphCache::BytesOf(const TItem& Item) {
  // The list node, the index's node and bucket, the text beyond the string's
  // own buffer, and per run its data and per glyph an index and a position.
  std::size_t Bytes = sizeof(TItem) + 2 * sizeof(void*) + 4 * sizeof(void*);
  if (Item.Text.capacity() > 15) Bytes += Item.Text.capacity() + 1;
  for (const QGlyphRun& Run : Item.Shaped.Runs) {
    Bytes += 256 + static_cast<std::size_t>(Run.glyphIndexes().size()) *
                       (sizeof(quint32) + sizeof(QPointF));
  }
  return Bytes;
}

void TGlyphCache::Trim() {
  while (FBytes > FBudget && FItems.size() > 1) {
    TItem& Last = FItems.back();
    FIndex.erase(Last.Text);
    FBytes -= Last.Bytes;
    FItems.pop_back();
  }
}
