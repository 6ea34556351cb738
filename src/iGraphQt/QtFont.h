#pragma once

#include <QFont>

#include "Canvas.h"

// The QFont that draws TFont: the face, the pixel size exactly (brought into
// 1..16384), full hinting so that every advance is a whole pixel, no kerning so
// that the advances of a text add up, greyscale antialiasing.
QFont ToQFont(const TFont& Font);
// The TFont of a QFont; the colour is not part of a QFont and is given apart.
TFont FromQFont(const QFont& Font, std::uint32_t Color = 0x000000);

// Maps the Windows face names the program uses to installed faces: "ＭＳ ゴシック",
// "ＭＳ Ｐゴシック" and "MS Gothic" to IPAGothic, "Courier New" to Liberation Mono.
// Every program calls it once before it uses a font.
void InstallFontSubstitutions();
