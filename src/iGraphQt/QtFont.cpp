/*
 * Converts between TFont and QFont field by field and fills Qt's application-wide substitution
 * table, which ToQFont relies on because it passes the face name through unchanged.
 */
#include "QtFont.h"

#include <QFontInfo>
#include <algorithm>

namespace {
constexpr std::int32_t MaxPixelSize = 16384;
}

QFont ToQFont(const TFont& Font) {
  QFont Result(QString::fromStdString(Font.Name));
  // Qt refuses a pixel size of 0 or less, so a Height of 0 or -12 becomes 1; 20000 becomes 16384.
  Result.setPixelSize(std::clamp(Font.Height, std::int32_t{1}, MaxPixelSize));
  Result.setBold(Font.Bold);
  Result.setItalic(Font.Italic);
  Result.setUnderline(Font.Underline);
  Result.setStrikeOut(Font.StrikeOut);
  Result.setHintingPreference(QFont::PreferFullHinting);
  Result.setKerning(false);
  Result.setStyleStrategy(
      QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  return Result;
}

TFont FromQFont(const QFont& Font, std::uint32_t Color) {
  TFont Result;
  Result.Name = Font.family().toStdString();
  // A font given in points has no pixel size; take the size it is drawn at.
  Result.Height = Font.pixelSize() > 0 ? Font.pixelSize() : QFontInfo(Font).pixelSize();
  // bold() holds for any weight above Medium, so a DemiBold font comes back from ToQFont as plain
  // Bold.
  Result.Bold = Font.bold();
  Result.Italic = Font.italic();
  Result.Underline = Font.underline();
  Result.StrikeOut = Font.strikeOut();
  Result.Color = Color;
  return Result;
}

void InstallFontSubstitutions() {
  const QString Gothic = QStringLiteral("IPAGothic");
  // Qt consults a substitute only when the named family is not installed.
  QFont::insertSubstitution(QString::fromUtf8("\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"), Gothic);
  QFont::insertSubstitution(QString::fromUtf8("\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"),
                            Gothic);
  QFont::insertSubstitution(QStringLiteral("MS Gothic"), Gothic);
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}
