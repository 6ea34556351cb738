#include "QtFont.h"

#include <QFontInfo>
#include <algorithm>

namespace {
constexpr std::int32_t kMaxPixelSize = 16384;
}

QFont ToQFont(const TFont& font) {
  QFont q(QString::fromStdString(font.Name));
  q.setPixelSize(std::clamp(font.Height, std::int32_t{1}, kMaxPixelSize));
  q.setBold(font.Bold);
  q.setItalic(font.Italic);
  q.setUnderline(font.Underline);
  q.setStrikeOut(font.StrikeOut);
  q.setHintingPreference(QFont::PreferFullHinting);
  q.setKerning(false);
  q.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  return q;
}

TFont FromQFont(const QFont& font, std::uint32_t color) {
  TFont t;
  t.Name = font.family().toStdString();
  // A font given in points has no pixel size; take the size it is drawn at.
  t.Height = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
  t.Bold = font.bold();
  t.Italic = font.italic();
  t.Underline = font.underline();
  t.StrikeOut = font.strikeOut();
  t.Color = color;
  return t;
}

void InstallFontSubstitutions() {
  const QString gothic = QStringLiteral("IPAGothic");
  QFont::insertSubstitution(QString::fromUtf8("\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"), gothic);
  QFont::insertSubstitution(QString::fromUtf8("\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"),
                            gothic);
  QFont::insertSubstitution(QStringLiteral("MS Gothic"), gothic);
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}
